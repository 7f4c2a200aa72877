// The Canvas port's JavaScript half (an Emscripten --js-library), called from web/canvas.cpp.
// Implements: surfaces by integer handle (0: the page's <canvas id="game">, found on first use;
// others: canvases of the page taken by id, or detached canvas elements), the 2D context calls
// of the port, interned style texts (id -> text) and gradients by id, PNG encoding through toDataURL.
// Not implemented: OffscreenCanvas, reading pixels back, text measuring.
// Never throws into the game: calls that a browser would refuse (an empty source image,
// a negative radius, an unreadable colour stop) are skipped or clamped.

var zlCanvasLibrary = {
  $zlCanvas: {
    canvases: [],  // handle -> canvas element
    contexts: [],  // handle -> its 2D context
    freeHandles: [],
    inPage: [],    // handle -> true for a canvas of the page, which releasing leaves as it is
    texts: [],     // text id -> style text
    gradients: [null],  // gradient id -> CanvasGradient; id 0 is no gradient
    freeGradients: [],
    encoded: '',   // the last PNG address, waiting to be copied out
    scratch: null,  // the context that calls on an unknown handle go to, harmlessly
    ctx: function(h) {
      var c = zlCanvas.contexts[h];
      if (c) return c;
      if (h === 0) {
        var canvas = document.getElementById('game') || document.createElement('canvas');
        zlCanvas.canvases[0] = canvas;
        // Opaque: the road and sky cover every pixel, and the browser composites it faster.
        return zlCanvas.contexts[0] = canvas.getContext('2d', {alpha: false});
      }
      if (!zlCanvas.scratch) zlCanvas.scratch = document.createElement('canvas').getContext('2d');
      return zlCanvas.scratch;
    },
    canvas: function(h) {
      zlCanvas.ctx(h);
      return zlCanvas.canvases[h] || null;
    },
    // A canvas that drawImage accepts: an empty one would make the browser throw.
    drawable: function(h) {
      var canvas = zlCanvas.canvas(h);
      return canvas && canvas.width > 0 && canvas.height > 0 ? canvas : null;
    },
    // A new handle for the canvas and its (transparent) context.
    keep: function(canvas, inPage) {
      var h = zlCanvas.freeHandles.length ? zlCanvas.freeHandles.pop() : Math.max(1, zlCanvas.canvases.length);
      zlCanvas.canvases[h] = canvas;
      // A canvas of the page other than the game's is drawn now and then (a picture once, the
      // particles a few times a second): desynchronized, a frame that leaves it alone costs the
      // browser no copy of its pixels.
      zlCanvas.contexts[h] = canvas.getContext('2d', inPage ? {desynchronized: true} : undefined);
      zlCanvas.inPage[h] = inPage;
      return h;
    },
    keepGradient: function(gradient) {
      var g = zlCanvas.freeGradients.length ? zlCanvas.freeGradients.pop() : zlCanvas.gradients.length;
      zlCanvas.gradients[g] = gradient;
      return g;
    },
  },

  zl_canvas_create: function(width, height) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return zlCanvas.keep(canvas, false);
  },
  zl_canvas_attach: function(id, idLength) {
    var canvas = document.getElementById(UTF8ToString(id, idLength));
    if (canvas instanceof HTMLCanvasElement) return zlCanvas.keep(canvas, true);
    return zlCanvas.keep(document.createElement('canvas'), false);  // drawn on, never seen
  },
  zl_canvas_release: function(h) {
    var canvas = zlCanvas.canvases[h];
    if (!canvas || h === 0) return;
    if (!zlCanvas.inPage[h]) {
      canvas.width = 0;  // gives the pixels back now rather than at garbage collection
      canvas.height = 0;
    }
    zlCanvas.inPage[h] = false;
    zlCanvas.canvases[h] = null;
    zlCanvas.contexts[h] = null;
    zlCanvas.freeHandles.push(h);
  },
  zl_canvas_width: function(h) { var c = zlCanvas.canvas(h); return c ? c.width : 0; },
  zl_canvas_height: function(h) { var c = zlCanvas.canvas(h); return c ? c.height : 0; },
  zl_canvas_resize: function(h, width, height) {
    var c = zlCanvas.canvas(h);
    if (!c) return;
    c.width = width;
    c.height = height;
  },
  zl_canvas_encode: function(h) {
    var c = zlCanvas.canvas(h);
    zlCanvas.encoded = c ? c.toDataURL('image/png') : '';
    return zlCanvas.encoded.length;  // a data: address is ASCII, one byte a character
  },
  zl_canvas_take_encoded: function(out, capacity) {
    stringToUTF8(zlCanvas.encoded, out, capacity);
    zlCanvas.encoded = '';
  },
  zl_canvas_text: function(id, text, length) { zlCanvas.texts[id] = UTF8ToString(text, length); },

  // State
  zl_canvas_save: function(h) { zlCanvas.ctx(h).save(); },
  zl_canvas_restore: function(h) { zlCanvas.ctx(h).restore(); },
  zl_canvas_translate: function(h, x, y) { zlCanvas.ctx(h).translate(x, y); },
  zl_canvas_rotate: function(h, radians) { zlCanvas.ctx(h).rotate(radians); },
  zl_canvas_scale: function(h, x, y) { zlCanvas.ctx(h).scale(x, y); },
  zl_canvas_set_transform: function(h, a, b, c, d, e, f) { zlCanvas.ctx(h).setTransform(a, b, c, d, e, f); },
  zl_canvas_global_alpha: function(h, alpha) { zlCanvas.ctx(h).globalAlpha = alpha; },
  zl_canvas_composite: function(h, text) { zlCanvas.ctx(h).globalCompositeOperation = zlCanvas.texts[text]; },
  zl_canvas_shadow_blur: function(h, blur) { zlCanvas.ctx(h).shadowBlur = blur; },
  zl_canvas_shadow_color: function(h, text) { zlCanvas.ctx(h).shadowColor = zlCanvas.texts[text]; },

  // Styles (a text the browser cannot read leaves the style as it was)
  zl_canvas_fill_style: function(h, text) { zlCanvas.ctx(h).fillStyle = zlCanvas.texts[text]; },
  zl_canvas_fill_gradient: function(h, g) { var v = zlCanvas.gradients[g]; if (v) zlCanvas.ctx(h).fillStyle = v; },
  zl_canvas_stroke_style: function(h, text) { zlCanvas.ctx(h).strokeStyle = zlCanvas.texts[text]; },
  zl_canvas_stroke_gradient: function(h, g) { var v = zlCanvas.gradients[g]; if (v) zlCanvas.ctx(h).strokeStyle = v; },
  zl_canvas_line_width: function(h, width) { zlCanvas.ctx(h).lineWidth = width; },
  zl_canvas_line_cap: function(h, text) { zlCanvas.ctx(h).lineCap = zlCanvas.texts[text]; },
  zl_canvas_line_join: function(h, text) { zlCanvas.ctx(h).lineJoin = zlCanvas.texts[text]; },
  zl_canvas_linear_gradient: function(h, x0, y0, x1, y1) {
    return zlCanvas.keepGradient(zlCanvas.ctx(h).createLinearGradient(x0, y0, x1, y1));
  },
  zl_canvas_radial_gradient: function(h, x0, y0, r0, x1, y1, r1) {
    return zlCanvas.keepGradient(zlCanvas.ctx(h).createRadialGradient(x0, y0, Math.max(0, r0), x1, y1, Math.max(0, r1)));
  },
  zl_canvas_color_stop: function(g, offset, text) {
    var gradient = zlCanvas.gradients[g];
    if (!gradient) return;
    try {
      gradient.addColorStop(Math.min(1, Math.max(0, offset)), zlCanvas.texts[text]);
    } catch (e) {
      // an unreadable colour: the stop is left out
    }
  },
  zl_canvas_release_gradient: function(g) {
    if (g <= 0 || !zlCanvas.gradients[g]) return;
    zlCanvas.gradients[g] = null;
    zlCanvas.freeGradients.push(g);
  },

  // Paths
  zl_canvas_begin_path: function(h) { zlCanvas.ctx(h).beginPath(); },
  zl_canvas_close_path: function(h) { zlCanvas.ctx(h).closePath(); },
  zl_canvas_move_to: function(h, x, y) { zlCanvas.ctx(h).moveTo(x, y); },
  zl_canvas_line_to: function(h, x, y) { zlCanvas.ctx(h).lineTo(x, y); },
  zl_canvas_quadratic_curve_to: function(h, cx, cy, x, y) { zlCanvas.ctx(h).quadraticCurveTo(cx, cy, x, y); },
  zl_canvas_bezier_curve_to: function(h, c1x, c1y, c2x, c2y, x, y) {
    zlCanvas.ctx(h).bezierCurveTo(c1x, c1y, c2x, c2y, x, y);
  },
  zl_canvas_arc: function(h, x, y, r, start, end, anticlockwise) {
    zlCanvas.ctx(h).arc(x, y, Math.max(0, r), start, end, !!anticlockwise);
  },
  zl_canvas_ellipse: function(h, x, y, rx, ry, rotation, start, end, anticlockwise) {
    zlCanvas.ctx(h).ellipse(x, y, Math.max(0, rx), Math.max(0, ry), rotation, start, end, !!anticlockwise);
  },
  zl_canvas_rect: function(h, x, y, w, hh) { zlCanvas.ctx(h).rect(x, y, w, hh); },
  zl_canvas_fill: function(h, evenodd) { zlCanvas.ctx(h).fill(evenodd ? 'evenodd' : 'nonzero'); },
  zl_canvas_stroke: function(h) { zlCanvas.ctx(h).stroke(); },

  // Rectangles, images, text
  zl_canvas_fill_rect: function(h, x, y, w, hh) { zlCanvas.ctx(h).fillRect(x, y, w, hh); },
  zl_canvas_clear_rect: function(h, x, y, w, hh) { zlCanvas.ctx(h).clearRect(x, y, w, hh); },
  zl_canvas_draw_image: function(h, source, dx, dy) {
    var image = zlCanvas.drawable(source);
    if (image) zlCanvas.ctx(h).drawImage(image, dx, dy);
  },
  zl_canvas_draw_image_scaled: function(h, source, dx, dy, dw, dh) {
    var image = zlCanvas.drawable(source);
    if (image) zlCanvas.ctx(h).drawImage(image, dx, dy, dw, dh);
  },
  zl_canvas_draw_image_part: function(h, source, sx, sy, sw, sh, dx, dy, dw, dh) {
    var image = zlCanvas.drawable(source);
    if (image) zlCanvas.ctx(h).drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh);
  },
  zl_canvas_font: function(h, text) { zlCanvas.ctx(h).font = zlCanvas.texts[text]; },
  zl_canvas_text_align: function(h, text) { zlCanvas.ctx(h).textAlign = zlCanvas.texts[text]; },
  zl_canvas_text_baseline: function(h, text) { zlCanvas.ctx(h).textBaseline = zlCanvas.texts[text]; },
  zl_canvas_fill_text: function(h, text, length, x, y) { zlCanvas.ctx(h).fillText(UTF8ToString(text, length), x, y); },
};

Object.keys(zlCanvasLibrary).forEach(function(name) {
  if (name.charAt(0) !== '$') zlCanvasLibrary[name + '__deps'] = ['$zlCanvas'];
});
mergeInto(LibraryManager.library, zlCanvasLibrary);
