// The debug handles `zl` and `qm` (an Emscripten --js-library, published by web/main.cpp in debug
// mode), built from the command lists web/main.cpp answers with. Every member reads the live game
// through zl_debug: race, def, save and the like are JSON snapshots taken at the moment of reading;
// functions act on the game at once.

mergeInto(LibraryManager.library, {
  // A handle over the commands of one list of web/main.cpp (prefix: how the game names them).
  $zlHandle__deps: ['$zlText'],
  $zlHandle: function (list, prefix) {
    var askGame = function (cmd, arg) {
      var given = zlText.give(cmd);
      return JSON.parse(UTF8ToString(_zl_debug(given[0], given[1], arg === undefined ? 0 : Number(arg))));
    };
    var ask = function (cmd, arg) { return askGame(prefix + cmd, arg); };
    var handle = {};
    askGame('commands')[list].forEach(function (c) {
      var name = c[0], shape = c[1];
      if (shape === 'call') handle[name] = function (arg) { return ask(name, arg); };
      else if (shape === 'keyed') handle[name] = function (key) { return ask(name + ':' + key); };
      else {
        var property = { enumerable: true, get: function () { return ask(name); } };
        if (shape === 'toggle') property.set = function (on) { ask(name + '=', on ? 1 : 0); };
        Object.defineProperty(handle, name, property);
      }
    });
    return handle;
  },

  zl_publish_debug__deps: ['$zlHandle'],
  zl_publish_debug: function () {
    window.zl = zlHandle('zl', '');
  },

  // The seasonal layer's debug handle `qm`, published when the layer runs in debug mode.
  zl_publish_meta_debug__deps: ['$zlHandle'],
  zl_publish_meta_debug: function () {
    window.qm = zlHandle('qm', 'meta.');
  },
});
