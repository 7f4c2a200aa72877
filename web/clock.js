// The Clock port's JavaScript half (an Emscripten --js-library), called from web/clock.cpp.
// Implements: wall and monotonic time, timers by id, one pending requestAnimationFrame at a time.
// The tasks themselves stay in C++; only ids cross.

mergeInto(LibraryManager.library, {
  $zlClock: {
    handles: {},  // timer id -> browser timer handle
    repeat: {},   // timer id -> true for intervals
  },

  zl_clock_now: function () {
    return Date.now();
  },

  zl_clock_monotonic: function () {
    return performance.now();
  },

  zl_clock_start__deps: ['$zlClock'],
  zl_clock_start: function (id, ms, repeat) {
    if (repeat) {
      zlClock.repeat[id] = true;
      zlClock.handles[id] = setInterval(function () { _zl_clock_fire(id); }, ms);
    } else {
      zlClock.handles[id] = setTimeout(function () {
        delete zlClock.handles[id];
        _zl_clock_fire(id);
      }, ms);
    }
  },

  zl_clock_stop__deps: ['$zlClock'],
  zl_clock_stop: function (id) {
    var handle = zlClock.handles[id];
    if (handle === undefined) return;
    if (zlClock.repeat[id]) clearInterval(handle);
    else clearTimeout(handle);
    delete zlClock.handles[id];
    delete zlClock.repeat[id];
  },

  zl_clock_request_frame: function () {
    requestAnimationFrame(function (t) { _zl_clock_frame(t); });
  },
});
