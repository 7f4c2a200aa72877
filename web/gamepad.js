// The Gamepad port's JavaScript half (an Emscripten --js-library), called from web/gamepad.cpp.
// Implements: reading the first connected pad (one in the standard layout first) through
// navigator.getGamepads. A page without the Gamepad API, or one that refuses it, has no pad.

mergeInto(LibraryManager.library, {
  // values: stick x, right trigger, then A, B, Start, d-pad up, down, left, right (0 or 1).
  zl_pad_read: function (values) {
    var pads;
    try {
      pads = navigator.getGamepads ? Array.prototype.slice.call(navigator.getGamepads() || []) : [];
    } catch (e) {
      return 0;  // a page whose policy forbids gamepads
    }
    pads = pads.filter(function (p) { return p && p.connected; });
    var pad = pads.find(function (p) { return p.mapping === 'standard'; }) || pads[0];
    if (!pad) return 0;
    var button = function (i) {
      var b = pad.buttons && pad.buttons[i];
      if (!b) return 0;
      return typeof b === 'object' ? (b.pressed ? 1 : Number(b.value) || 0) : Number(b) || 0;
    };
    var trigger = pad.buttons && pad.buttons[7];
    var pulled = trigger && typeof trigger === 'object' ? Number(trigger.value) || (trigger.pressed ? 1 : 0) : button(7);
    var stick = pad.axes && Number(pad.axes[0]);
    var out = [isFinite(stick) ? stick : 0, pulled, button(0), button(1), button(9), button(12), button(13),
               button(14), button(15)];
    for (var i = 0; i < out.length; i++) HEAPF64[(values >> 3) + i] = out[i];
    return 1;
  },
});
