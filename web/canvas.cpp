// WebCanvas: each Canvas call forwarded to its twin in web/canvas.js, with numbers only.
// Style texts go through the intern table below; only drawn text and PNG addresses carry strings.
#include "web/canvas.h"

#include <algorithm>
#include <map>
#include <string>

extern "C" {
int zl_canvas_create(int width, int height);
int zl_canvas_attach(const char* id, int idLength);
void zl_canvas_release(int h);
int zl_canvas_width(int h);
int zl_canvas_height(int h);
void zl_canvas_resize(int h, int width, int height);
// First half of a pair: it returns the length of the encoded text, which zl_canvas_take_encoded
// then copies out. toDataUrl makes the two calls back to back.
int zl_canvas_encode(int h);
void zl_canvas_take_encoded(char* out, int capacity);
// Binds a text to an id. Wherever a function below has an int parameter named text, it expects
// such an id, so this call has to come first.
void zl_canvas_text(int id, const char* text, int length);

void zl_canvas_save(int h);
void zl_canvas_restore(int h);
void zl_canvas_translate(int h, double x, double y);
void zl_canvas_rotate(int h, double radians);
void zl_canvas_scale(int h, double x, double y);
void zl_canvas_set_transform(int h, double a, double b, double c, double d, double e, double f);
void zl_canvas_global_alpha(int h, double alpha);
void zl_canvas_composite(int h, int text);
void zl_canvas_shadow_blur(int h, double blur);
void zl_canvas_shadow_color(int h, int text);

void zl_canvas_fill_style(int h, int text);
void zl_canvas_fill_gradient(int h, int gradient);
void zl_canvas_stroke_style(int h, int text);
void zl_canvas_stroke_gradient(int h, int gradient);
void zl_canvas_line_width(int h, double width);
void zl_canvas_line_cap(int h, int text);
void zl_canvas_line_join(int h, int text);
int zl_canvas_linear_gradient(int h, double x0, double y0, double x1, double y1);
int zl_canvas_radial_gradient(int h, double x0, double y0, double r0, double x1, double y1, double r1);
void zl_canvas_color_stop(int gradient, double offset, int text);
void zl_canvas_release_gradient(int gradient);

void zl_canvas_begin_path(int h);
void zl_canvas_close_path(int h);
void zl_canvas_move_to(int h, double x, double y);
void zl_canvas_line_to(int h, double x, double y);
void zl_canvas_quadratic_curve_to(int h, double cx, double cy, double x, double y);
void zl_canvas_bezier_curve_to(int h, double c1x, double c1y, double c2x, double c2y, double x, double y);
void zl_canvas_arc(int h, double x, double y, double r, double start, double end, int anticlockwise);
void zl_canvas_ellipse(int h, double x, double y, double rx, double ry, double rotation, double start, double end,
                       int anticlockwise);
// The height is named hh because h is already the surface handle.
void zl_canvas_rect(int h, double x, double y, double w, double hh);
void zl_canvas_fill(int h, int evenodd);
void zl_canvas_stroke(int h);

void zl_canvas_fill_rect(int h, double x, double y, double w, double hh);
void zl_canvas_clear_rect(int h, double x, double y, double w, double hh);
void zl_canvas_draw_image(int h, int source, double dx, double dy);
void zl_canvas_draw_image_scaled(int h, int source, double dx, double dy, double dw, double dh);
void zl_canvas_draw_image_part(int h, int source, double sx, double sy, double sw, double sh, double dx, double dy,
                               double dw, double dh);
void zl_canvas_font(int h, int text);
void zl_canvas_text_align(int h, int text);
void zl_canvas_text_baseline(int h, int text);
// The one drawing call that takes characters directly instead of an interned id.
void zl_canvas_fill_text(int h, const char* text, int length, double x, double y);
}

namespace zl {

namespace {

// The id of a style text, registering it with JavaScript the first time it is seen. The table
// mirrors the one in web/canvas.js, so there is one per page, shared by every surface.
// Past maxTexts distinct texts (a caller formatting ever-new colours) the table stops growing:
// such texts are sent each time through the spare id 0 instead.
int textId(std::string_view text) {
    // Bounds the memory held by the table, since entries are never removed.
    constexpr std::size_t maxTexts = 4096;
    // std::less<> lets find compare a string_view directly, so a hit builds no std::string. The
    // keys are own copies, so the caller's view may end after the call.
    static std::map<std::string, int, std::less<>> ids;
    auto found = ids.find(text);
    // The usual path: a known text costs one map lookup and no string crosses into JavaScript.
    if (found != ids.end()) return found->second;
    int id = 0;
    if (ids.size() < maxTexts) {
        // Nothing is erased, so size plus one is always a fresh number. The first text gets 1, the
        // 4096th gets 4096, and the next new one finds the table full and keeps id 0.
        id = int(ids.size()) + 1;
        ids.emplace(text, id);
    }
    // Runs once for a text that got its own id, but on every use for one that shares id 0. A
    // string_view need not end in a terminator, so the length goes along.
    zl_canvas_text(id, text.data(), int(text.size()));
    // Id 0 means only the latest overflow text, so the result must be used before textId runs
    // again. The callers below keep to this by passing it straight into a call that takes a single
    // text; a call taking two would break once the table is full.
    return id;
}

// Browsers refuse surfaces beyond a few tens of thousands of pixels a side.
int surfaceSide(int pixels) { return std::clamp(pixels, 0, 16384); }

// The cast is unchecked: every image given to drawImage must really be a WebCanvas, as another
// Canvas implementation would be undefined behaviour here.
int handleOf(const Canvas& image) { return static_cast<const WebCanvas&>(image).handle(); }

}  // namespace

WebCanvas::WebCanvas() : handle_(0) {}

WebCanvas::~WebCanvas() {
    // The visible surface has handle 0 and is never released. Any other handle is given back
    // exactly once, which is why the class cannot be copied.
    if (handle_ != 0) zl_canvas_release(handle_);
}

// The size is asked of the page each time and not cached, so resize has no C++ copy to keep in
// step.
int WebCanvas::width() const { return zl_canvas_width(handle_); }
int WebCanvas::height() const { return zl_canvas_height(handle_); }
// Both sides are clamped separately, so an oversized request can change shape: 20000 by 100
// becomes 16384 by 100, and a negative side becomes 0. Resizing an HTML canvas also clears it and
// resets its drawing state.
void WebCanvas::resize(int width, int height) { zl_canvas_resize(handle_, surfaceSide(width), surfaceSide(height)); }

std::unique_ptr<Canvas> WebCanvas::createSurface(int width, int height) {
    // The new surface does not depend on this one: only the returned object holds the handle, and
    // its destructor releases it. The private constructor rules out std::make_unique.
    return std::unique_ptr<Canvas>(new WebCanvas(zl_canvas_create(surfaceSide(width), surfaceSide(height))));
}

std::unique_ptr<Canvas> WebCanvas::pageSurface(std::string_view id) {
    // The returned object owns this handle too, so destroying it calls zl_canvas_release unless
    // the handle is 0.
    return std::unique_ptr<Canvas>(new WebCanvas(zl_canvas_attach(id.data(), int(id.size()))));
}

std::string WebCanvas::toDataUrl() {
    int length = zl_canvas_encode(handle_);
    // A zero or negative length gives an empty string, which is how callers see that encoding
    // failed. Otherwise the string is sized first so the glue can write straight into it.
    std::string url(std::size_t(std::max(length, 0)), '\0');
    // The copy ends with a terminator, which lands on the string's own.
    if (length > 0) zl_canvas_take_encoded(url.data(), length + 1);
    return url;
}

void WebCanvas::save() { zl_canvas_save(handle_); }
void WebCanvas::restore() { zl_canvas_restore(handle_); }
void WebCanvas::translate(double x, double y) { zl_canvas_translate(handle_, x, y); }
void WebCanvas::rotate(double radians) { zl_canvas_rotate(handle_, radians); }
void WebCanvas::scale(double x, double y) { zl_canvas_scale(handle_, x, y); }
// Replaces the current matrix, where translate, rotate and scale multiply into it. A point maps to
// (a*x + c*y + e, b*x + d*y + f): with 2, 0, 0, 2, 10, 5 the point (3, 4) lands on (16, 13).
void WebCanvas::setTransform(double a, double b, double c, double d, double e, double f) {
    zl_canvas_set_transform(handle_, a, b, c, d, e, f);
}
void WebCanvas::setGlobalAlpha(double alpha) { zl_canvas_global_alpha(handle_, alpha); }
// The operation name is interned like a colour, as are the caps, joins, fonts and alignments
// below, so all of them share the 4096 entries.
void WebCanvas::setCompositeOperation(std::string_view op) { zl_canvas_composite(handle_, textId(op)); }
void WebCanvas::setShadowBlur(double blur) { zl_canvas_shadow_blur(handle_, blur); }
void WebCanvas::setShadowColor(std::string_view color) { zl_canvas_shadow_color(handle_, textId(color)); }

void WebCanvas::setFillStyle(std::string_view color) { zl_canvas_fill_style(handle_, textId(color)); }
// A gradient is already a number, so this overload skips the intern table.
void WebCanvas::setFillStyle(Gradient gradient) { zl_canvas_fill_gradient(handle_, gradient.id); }
void WebCanvas::setStrokeStyle(std::string_view color) { zl_canvas_stroke_style(handle_, textId(color)); }
void WebCanvas::setStrokeStyle(Gradient gradient) { zl_canvas_stroke_gradient(handle_, gradient.id); }
void WebCanvas::setLineWidth(double width) { zl_canvas_line_width(handle_, width); }
void WebCanvas::setLineCap(std::string_view cap) { zl_canvas_line_cap(handle_, textId(cap)); }
void WebCanvas::setLineJoin(std::string_view join) { zl_canvas_line_join(handle_, textId(join)); }
// The returned id must go back through releaseGradient. The WebCanvas destructor releases only the
// surface handle, so a gradient made for each frame and not released would pile up.
Gradient WebCanvas::createLinearGradient(double x0, double y0, double x1, double y1) {
    return {zl_canvas_linear_gradient(handle_, x0, y0, x1, y1)};
}
Gradient WebCanvas::createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1) {
    return {zl_canvas_radial_gradient(handle_, x0, y0, r0, x1, y1, r1)};
}
// Only the gradient's id is sent, so this surface's handle plays no part and the stop can be added
// through any WebCanvas.
void WebCanvas::addColorStop(Gradient gradient, double offset, std::string_view color) {
    zl_canvas_color_stop(gradient.id, offset, textId(color));
}
void WebCanvas::releaseGradient(Gradient gradient) { zl_canvas_release_gradient(gradient.id); }

void WebCanvas::beginPath() { zl_canvas_begin_path(handle_); }
void WebCanvas::closePath() { zl_canvas_close_path(handle_); }
void WebCanvas::moveTo(double x, double y) { zl_canvas_move_to(handle_, x, y); }
void WebCanvas::lineTo(double x, double y) { zl_canvas_line_to(handle_, x, y); }
void WebCanvas::quadraticCurveTo(double cx, double cy, double x, double y) {
    zl_canvas_quadratic_curve_to(handle_, cx, cy, x, y);
}
void WebCanvas::bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    zl_canvas_bezier_curve_to(handle_, c1x, c1y, c2x, c2y, x, y);
}
void WebCanvas::arc(double x, double y, double r, double start, double end, bool anticlockwise) {
    // Angles are in radians, and the bool converts to 0 or 1 for the int parameter.
    zl_canvas_arc(handle_, x, y, r, start, end, anticlockwise);
}
void WebCanvas::ellipse(double x, double y, double rx, double ry, double rotation, double start, double end,
                        bool anticlockwise) {
    zl_canvas_ellipse(handle_, x, y, rx, ry, rotation, start, end, anticlockwise);
}
void WebCanvas::rect(double x, double y, double w, double h) { zl_canvas_rect(handle_, x, y, w, h); }
// The comparison yields 1 for evenodd and 0 for any other rule.
void WebCanvas::fill(FillRule rule) { zl_canvas_fill(handle_, rule == FillRule::evenodd); }
void WebCanvas::stroke() { zl_canvas_stroke(handle_); }

void WebCanvas::fillRect(double x, double y, double w, double h) { zl_canvas_fill_rect(handle_, x, y, w, h); }
void WebCanvas::clearRect(double x, double y, double w, double h) { zl_canvas_clear_rect(handle_, x, y, w, h); }
void WebCanvas::drawImage(const Canvas& image, double dx, double dy) {
    zl_canvas_draw_image(handle_, handleOf(image), dx, dy);
}
void WebCanvas::drawImage(const Canvas& image, double dx, double dy, double dw, double dh) {
    zl_canvas_draw_image_scaled(handle_, handleOf(image), dx, dy, dw, dh);
}
// The source rectangle comes first, then the destination. With 64, 0, 32, 32, 10, 10, 64, 64 the
// 32-pixel tile at x 64 is drawn at (10, 10) at twice its size.
void WebCanvas::drawImage(const Canvas& image, double sx, double sy, double sw, double sh, double dx, double dy,
                          double dw, double dh) {
    zl_canvas_draw_image_part(handle_, handleOf(image), sx, sy, sw, sh, dx, dy, dw, dh);
}
// The whole font text is one key, so each size of the same face takes its own entry in the intern
// table.
void WebCanvas::setFont(std::string_view font) { zl_canvas_font(handle_, textId(font)); }
void WebCanvas::setTextAlign(std::string_view align) { zl_canvas_text_align(handle_, textId(align)); }
void WebCanvas::setTextBaseline(std::string_view baseline) { zl_canvas_text_baseline(handle_, textId(baseline)); }
// Drawn text bypasses textId on purpose: changing strings such as counters would soon use up the
// table.
void WebCanvas::fillText(std::string_view text, double x, double y) {
    zl_canvas_fill_text(handle_, text.data(), int(text.size()), x, y);
}

}  // namespace zl
