// The local-time port's JavaScript half (an Emscripten --js-library), called from
// web/local_time.cpp. Implements: the local calendar fields of an instant and the instant of a
// local date and hour, both through Date in the page's time zone; the reduced-motion preference.
// Instants outside Date's range read as the epoch.

mergeInto(LibraryManager.library, {
  zl_local_fields: function (epochMs, out) {
    var d = new Date(epochMs);
    if (isNaN(d.getTime())) d = new Date(0);
    HEAP32[out >> 2] = d.getFullYear();
    HEAP32[(out >> 2) + 1] = d.getMonth() + 1;
    HEAP32[(out >> 2) + 2] = d.getDate();
    HEAP32[(out >> 2) + 3] = d.getHours();
  },

  zl_local_instant: function (year, month, day, hour) {
    // setFullYear, because the Date constructor reads the years 0 to 99 as 1900 to 1999.
    var d = new Date(2000, 0, 1);
    d.setFullYear(year, month - 1, day);
    d.setHours(hour, 0, 0, 0);
    var t = d.getTime();
    return isNaN(t) ? 0 : t;
  },

  zl_reduced_motion: function () {
    try {
      return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
});
