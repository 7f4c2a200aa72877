// The Window port's JavaScript half (an Emscripten --js-library), called from web/input.cpp.
// Implements: window size and pixel ratio, the query text, the locale's number format, pointer
// capture on <canvas id="game">, and the listeners that forward events to the game: pointers on
// the drawing surface; keys, focus loss, resize, page hide and another page's stored changes on the
// window; visibility on the document; and window-wide capture-phase gestures that let audio start.

mergeInto(LibraryManager.library, {
  zl_window_width: function () {
    return window.innerWidth;
  },

  zl_window_height: function () {
    return window.innerHeight;
  },

  zl_window_dpr: function () {
    return window.devicePixelRatio || 0;
  },

  zl_window_query__deps: ['$zlText'],
  zl_window_query: function (lengthPtr) {
    var given = zlText.give(location.search || '');
    HEAP32[lengthPtr >> 2] = given[1];
    return given[0];
  },

  // One number format for the page: making one costs far more than using it.
  $zlNumberFormat: { format: null },
  zl_window_locale_number__deps: ['$zlText', '$zlNumberFormat'],
  zl_window_locale_number: function (n, lengthPtr) {
    var text;
    try {
      if (!zlNumberFormat.format) {
        var early = Module['early'];  // made by the page's boot while the module loaded
        zlNumberFormat.format = (early && early.numberFormat) || new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 });
      }
      text = zlNumberFormat.format.format(n);
    } catch (e) {
      text = String(Math.round(n));  // no locale support: plain digits
    }
    var given = zlText.give(text);
    HEAP32[lengthPtr >> 2] = given[1];
    return given[0];
  },

  zl_window_capture: function (pointerId) {
    try {
      document.getElementById('game').setPointerCapture(pointerId);
    } catch (e) {
      // a pointer that is already gone cannot be captured; steering works without it
    }
  },

  // The phone's vibration and the pads' rumble, where the browser offers them.
  zl_window_vibrate: function (ms, strength) {
    try {
      if (navigator.vibrate) navigator.vibrate(ms);
    } catch (e) {}
    try {
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      for (var i = 0; i < pads.length; i++) {
        var actuator = pads[i] && pads[i].vibrationActuator;
        if (!actuator || !actuator.playEffect) continue;
        var done = actuator.playEffect('dual-rumble', { duration: ms, strongMagnitude: strength, weakMagnitude: strength });
        if (done && done.catch) done.catch(function () {});
      }
    } catch (e) {}
  },

  zl_window_can_fullscreen: function () {
    return document.fullscreenEnabled && document.documentElement.requestFullscreen ? 1 : 0;
  },

  zl_window_is_fullscreen: function () {
    return document.fullscreenElement ? 1 : 0;
  },

  zl_window_set_fullscreen: function (on) {
    try {
      var done = on ? document.documentElement.requestFullscreen()
                    : document.fullscreenElement ? document.exitFullscreen() : null;
      if (done && done.catch) done.catch(function () {});
    } catch (e) {}
  },

  zl_window_listen__deps: ['$zlText'],
  zl_window_listen: function () {
    var surface = document.getElementById('game');
    var phases = { pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3 };
    if (surface) {
      Object.keys(phases).forEach(function (type) {
        surface.addEventListener(type, function (ev) {
          _zl_input_pointer(phases[type], ev.pointerId, ev.clientX);
        });
      });
    }
    var key = function (down) {
      return function (ev) {
        var name = zlText.give(ev.key || ''), code = zlText.give(ev.code || '');
        if (_zl_input_key(down, name[0], name[1], code[0], code[1])) ev.preventDefault();
      };
    };
    window.addEventListener('keydown', key(1));
    window.addEventListener('keyup', key(0));
    window.addEventListener('blur', function () { _zl_input_blur(); });
    window.addEventListener('resize', function () { _zl_input_resize(); });
    window.addEventListener('pagehide', function () { _zl_input_pagehide(); });
    // Another page of this origin changed a stored key (null: the whole storage was cleared).
    window.addEventListener('storage', function (ev) {
      if (ev.key === null) return;
      var name = zlText.give(ev.key);
      _zl_input_stored(name[0], name[1]);
    });
    document.addEventListener('visibilitychange', function () {
      _zl_input_visibility(document.visibilityState === 'hidden' ? 1 : 0);
    });
    ['pointerdown', 'keydown', 'touchend'].forEach(function (type) {
      window.addEventListener(type, function () { _zl_input_gesture(); }, { capture: true, passive: true });
    });
  },
});
