// The debug handle `zl` (an Emscripten --js-library, published by web/main.cpp in debug mode).
// Every member reads the live game through zl_debug: race, def, save and the like are JSON
// snapshots taken at the moment of reading; functions act on the game at once.

mergeInto(LibraryManager.library, {
  zl_publish_debug__deps: ['$zlText'],
  zl_publish_debug: function () {
    var ask = function (cmd, arg) {
      var given = zlText.give(cmd);
      return JSON.parse(UTF8ToString(_zl_debug(given[0], given[1], arg === undefined ? 0 : Number(arg))));
    };
    var zl = {
      start: function (i) { return ask('start', i); },
      startDaily: function () { return ask('startDaily'); },
      trackDef: function (i) { return ask('trackDef', i); },
      steerInput: function () { return ask('steerInput'); },
      storeRun: function () { return ask('storeRun'); },
      fastForward: function (seconds) { return ask('fastForward', seconds); },
      readRun: function () { return ask('readRun'); },
      botInput: function (skill) { return ask('botInput', skill); },
      Race: function (i) { return ask('Race', i); },
      ordinal: function (n) { return ask('ordinal', n); },
      stored: function (key) { return ask('stored:' + key); },
      restore: function (key) { return ask('restore:' + key); },
    };
    ['race', 'def', 'ghost', 'ui', 'save', 'view', 'art', 'paused', 'ended', 'quality', 'demoQuality', 'dpr'].forEach(function (name) {
      Object.defineProperty(zl, name, { enumerable: true, get: function () { return ask(name); } });
    });
    Object.defineProperty(zl, 'autopilot', {
      enumerable: true,
      get: function () { return ask('autopilot'); },
      set: function (on) { ask('setAutopilot', on ? 1 : 0); },
    });
    window.zl = zl;
  },

  // The seasonal layer's debug handle `qm`, published when the layer runs in debug mode.
  zl_publish_meta_debug__deps: ['$zlText'],
  zl_publish_meta_debug: function () {
    var ask = function (cmd, arg) {
      var given = zlText.give('meta.' + cmd);
      return JSON.parse(UTF8ToString(_zl_debug(given[0], given[1], arg === undefined ? 0 : Number(arg))));
    };
    window.qm = {
      debug: function () { return ask('debug'); },
      setNow: function (day) { return ask('setNow:' + day); },
      points: function (n) { return ask('points', n); },
      gems: function (n) { return ask('gems', n); },
      give: function (n) { return ask('give', n); },
      open: function (view) { return ask('open:' + view); },
    };
  },
});
