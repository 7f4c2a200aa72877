// The page's facts and bridges (an Emscripten --js-library), called from web/page.cpp.
// Implements: the page's location, navigator.webdriver, the desktop host's bridge (window.zlHost)
// and the Android shell's (window.zlNative), calls of native operations, page-global values, and
// the desktop updater's binding module (imported from Module.updaterModule, its update kept here
// between check and install). Promises answer through _zl_page_answer, always later.
// Not implemented: the updater's separate download, install and close.

mergeInto(LibraryManager.library, {
  $zlPage__deps: ['$zlText'],
  $zlPage: {
    update: null,  // the desktop updater's last offered update
    // A refusal's text: its message, or the refusal itself when it has none.
    message: function (e) {
      return e && e.message ? String(e.message) : String(e);
    },
    // Answers request once promise-or-call settles: 1 and the value's JSON, or 0 and the message.
    settle: function (request, call) {
      var promise;
      try {
        promise = Promise.resolve(call());
      } catch (e) {
        promise = Promise.reject(e);
      }
      promise.then(function (value) {
        var text;
        try {
          text = zlText.json(value === undefined ? null : value);
        } catch (e) {
          text = 'null';  // a value JSON cannot hold (cycles): resolved, with nothing readable
        }
        var t = zlText.give(text === undefined ? 'null' : text);
        _zl_page_answer(request, 1, t[0], t[1]);
      }, function (e) {
        var t = zlText.give(zlPage.message(e));
        _zl_page_answer(request, 0, t[0], t[1]);
      });
    },
    give: function (value, textPtr, lengthPtr) {
      var given = zlText.give(zlText.json(value));
      HEAP32[textPtr >> 2] = given[0];
      HEAP32[lengthPtr >> 2] = given[1];
    },
  },

  zl_page_location__deps: ['$zlPage'],
  zl_page_location: function (textPtr, lengthPtr) {
    var at = window.location;
    zlPage.give({ protocol: at.protocol, hostname: at.hostname, port: at.port, search: at.search }, textPtr, lengthPtr);
  },

  zl_page_automated: function () {
    return navigator.webdriver ? 1 : 0;
  },

  zl_page_host_bridge: function () {
    return window.zlHost ? 1 : 0;
  },

  zl_page_native_bridge__deps: ['$zlPage'],
  zl_page_native_bridge: function (textPtr, lengthPtr) {
    var bridge = window.zlNative;
    var info = { present: !!bridge };
    if (bridge) {
      info.isNative = bridge.isNative === true;
      info.canCall = typeof bridge.call === 'function';
      if (Array.isArray(bridge.modules)) info.modules = bridge.modules.map(String);
    }
    zlPage.give(info, textPtr, lengthPtr);
  },

  zl_page_call_native__deps: ['$zlPage', '$zlText'],
  zl_page_call_native: function (request, module, moduleLength, operation, operationLength, args, argsLength) {
    var name = zlText.read(module, moduleLength), op = zlText.read(operation, operationLength);
    var record = JSON.parse(zlText.read(args, argsLength));
    zlPage.settle(request, function () { return window.zlNative.call(name, op, record); });
  },

  zl_page_set_global__deps: ['$zlText'],
  zl_page_set_global: function (name, nameLength, value, valueLength) {
    window[zlText.read(name, nameLength)] = zlText.read(value, valueLength);
  },

  zl_updater_check__deps: ['$zlPage'],
  zl_updater_check: function (request) {
    zlPage.settle(request, function () {
      return import(Module['updaterModule']).then(function (binding) { return binding.check(); })
        .then(function (update) {
          zlPage.update = update;
          return update ? { version: update.version } : null;
        });
    });
  },

  zl_updater_install__deps: ['$zlPage'],
  zl_updater_install: function (request) {
    zlPage.settle(request, function () {
      if (!zlPage.update) throw new Error('no update to install');
      return zlPage.update.downloadAndInstall();
    });
  },
});
