// The recording canvas: each call kept as a DrawCall; surfaces made from one canvas share serials.
#include "tests/support/recording_canvas.h"

#include <algorithm>

namespace zl::test {

// Keeps canvas calls as a list on the surface they were made on, without drawing anything. A
// canvas made directly starts a new shared state and has serial 0; surfaces made from it, or from
// one another, join that state and take serials 1, 2 and so on. The shared state finds living
// surfaces by serial and keeps calls of encoded and page surfaces after those are destroyed. To
// follow an image, a test takes the serial from a drawImage call and passes it to surface().
RecordingCanvas::RecordingCanvas(int width, int height) : RecordingCanvas(width, height, std::make_shared<Shared>()) {}

// shared_ is declared before serial_, so it is already set when the serial is taken from its
// counter.
RecordingCanvas::RecordingCanvas(int width, int height, std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)), serial_(shared_->nextSerial++), width_(width), height_(height) {
    // A plain pointer that owns nothing; the destructor takes it out again, so surface() does not
    // return a dead canvas.
    shared_->live[serial_] = this;
}

// The text is copied because the caller's view may not outlive the call.
void RecordingCanvas::record(std::string op, std::vector<double> args, std::string_view text, int image) {
    calls.push_back({std::move(op), std::move(args), std::string(text), image});
}

std::vector<DrawCall> RecordingCanvas::named(std::string_view op) const {
    std::vector<DrawCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const DrawCall& c) { return c.op == op; });
    return out;
}

void RecordingCanvas::resize(int width, int height) {
    width_ = width;
    height_ = height;
    record("resize", {double(width), double(height)});
}

std::unique_ptr<Canvas> RecordingCanvas::createSurface(int width, int height) {
    // Uses new because this constructor is private and std::make_unique could not reach it.
    auto surface = std::unique_ptr<RecordingCanvas>(new RecordingCanvas(width, height, shared_));
    // Recorded on the canvas that was asked, with the new surface's serial as the image, which
    // links the two lists of calls.
    record("createSurface", {double(width), double(height)}, {}, surface->serial());
    return surface;
}

std::unique_ptr<Canvas> RecordingCanvas::pageSurface(std::string_view id) {
    auto surface = std::unique_ptr<RecordingCanvas>(new RecordingCanvas(300, 150, shared_));
    record("pageSurface", {}, id, surface->serial());
    surface->pageId_ = std::string(id);
    return surface;
}

// A page surface hands over its calls here, so page() shows them once the surface is destroyed.
// Several surfaces for one id are joined in the order they are destroyed, not the order they drew.
RecordingCanvas::~RecordingCanvas() {
    shared_->live.erase(serial_);
    if (pageId_.empty()) return;
    auto& kept = shared_->pages[pageId_];
    kept.insert(kept.end(), calls.begin(), calls.end());
}

std::vector<DrawCall> RecordingCanvas::page(std::string_view id) const {
    auto it = shared_->pages.find(id);
    return it == shared_->pages.end() ? std::vector<DrawCall>{} : it->second;
}

const RecordingCanvas* RecordingCanvas::surface(int serial) const {
    auto found = shared_->live.find(serial);
    return found == shared_->live.end() ? nullptr : found->second;
}

// The address holds no picture; it is a key made from the serial, such as one ending in surface3
// for serial 3. The calls are copied as they stand, so later drawing is left out until the surface
// is encoded again, which replaces the earlier copy.
std::string RecordingCanvas::toDataUrl() {
    std::string url = "data:image/png;base64,surface" + std::to_string(serial_);
    shared_->encoded[url] = calls;
    return url;
}

std::vector<DrawCall> RecordingCanvas::encoded(std::string_view dataUrl) const {
    auto found = shared_->encoded.find(dataUrl);
    return found == shared_->encoded.end() ? std::vector<DrawCall>{} : found->second;
}

// No state stack is kept: save and restore are entries in the list, and a test that needs the
// state in force at some point must work it out from the calls before it.
void RecordingCanvas::save() { record("save"); }
void RecordingCanvas::restore() { record("restore"); }
void RecordingCanvas::translate(double x, double y) { record("translate", {x, y}); }
void RecordingCanvas::rotate(double radians) { record("rotate", {radians}); }
void RecordingCanvas::scale(double x, double y) { record("scale", {x, y}); }
void RecordingCanvas::setTransform(double a, double b, double c, double d, double e, double f) {
    record("setTransform", {a, b, c, d, e, f});
}
void RecordingCanvas::setGlobalAlpha(double alpha) { record("setGlobalAlpha", {alpha}); }
void RecordingCanvas::setCompositeOperation(std::string_view op) { record("setCompositeOperation", {}, op); }
void RecordingCanvas::setShadowBlur(double blur) { record("setShadowBlur", {blur}); }
void RecordingCanvas::setShadowColor(std::string_view color) { record("setShadowColor", {}, color); }

void RecordingCanvas::setFillStyle(std::string_view color) { record("setFillStyle", {}, color); }
// Gradients get their own op name, so named("setFillStyle") returns colours alone and the gradient
// id is the one argument here.
void RecordingCanvas::setFillStyle(Gradient gradient) { record("setFillGradient", {double(gradient.id)}); }
void RecordingCanvas::setStrokeStyle(std::string_view color) { record("setStrokeStyle", {}, color); }
void RecordingCanvas::setStrokeStyle(Gradient gradient) { record("setStrokeGradient", {double(gradient.id)}); }
void RecordingCanvas::setLineWidth(double width) { record("setLineWidth", {width}); }
void RecordingCanvas::setLineCap(std::string_view cap) { record("setLineCap", {}, cap); }
void RecordingCanvas::setLineJoin(std::string_view join) { record("setLineJoin", {}, join); }
// Ids come from the shared counter, starting at 1, so gradients of related surfaces do not clash.
// The id is put before the coordinates in the arguments: a first gradient from (0, 0) to (0, 10)
// is recorded as 1, 0, 0, 0, 10.
Gradient RecordingCanvas::createLinearGradient(double x0, double y0, double x1, double y1) {
    Gradient g{shared_->nextGradient++};
    record("createLinearGradient", {double(g.id), x0, y0, x1, y1});
    return g;
}
Gradient RecordingCanvas::createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1) {
    Gradient g{shared_->nextGradient++};
    record("createRadialGradient", {double(g.id), x0, y0, r0, x1, y1, r1});
    return g;
}
void RecordingCanvas::addColorStop(Gradient gradient, double offset, std::string_view color) {
    record("addColorStop", {double(gradient.id), offset}, color);
}
// The id is not handed out again, so a test can match each release to its creation.
void RecordingCanvas::releaseGradient(Gradient gradient) { record("releaseGradient", {double(gradient.id)}); }

void RecordingCanvas::beginPath() { record("beginPath"); }
void RecordingCanvas::closePath() { record("closePath"); }
void RecordingCanvas::moveTo(double x, double y) { record("moveTo", {x, y}); }
void RecordingCanvas::lineTo(double x, double y) { record("lineTo", {x, y}); }
void RecordingCanvas::quadraticCurveTo(double cx, double cy, double x, double y) {
    record("quadraticCurveTo", {cx, cy, x, y});
}
void RecordingCanvas::bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    record("bezierCurveTo", {c1x, c1y, c2x, c2y, x, y});
}
void RecordingCanvas::arc(double x, double y, double r, double start, double end, bool anticlockwise) {
    // Arguments are all doubles, so the direction is stored as 1 or 0 in last place.
    record("arc", {x, y, r, start, end, anticlockwise ? 1.0 : 0.0});
}
void RecordingCanvas::ellipse(double x, double y, double rx, double ry, double rotation, double start, double end,
                              bool anticlockwise) {
    record("ellipse", {x, y, rx, ry, rotation, start, end, anticlockwise ? 1.0 : 0.0});
}
void RecordingCanvas::rect(double x, double y, double w, double h) { record("rect", {x, y, w, h}); }
void RecordingCanvas::fill(FillRule rule) { record("fill", {}, rule == FillRule::evenodd ? "evenodd" : "nonzero"); }
void RecordingCanvas::stroke() { record("stroke"); }

void RecordingCanvas::fillRect(double x, double y, double w, double h) { record("fillRect", {x, y, w, h}); }
void RecordingCanvas::clearRect(double x, double y, double w, double h) { record("clearRect", {x, y, w, h}); }
// The cast is unchecked, so the image must itself be a RecordingCanvas. The three overloads share
// one op name and are told apart by having 2, 4 or 8 arguments.
void RecordingCanvas::drawImage(const Canvas& image, double dx, double dy) {
    record("drawImage", {dx, dy}, {}, static_cast<const RecordingCanvas&>(image).serial());
}
void RecordingCanvas::drawImage(const Canvas& image, double dx, double dy, double dw, double dh) {
    record("drawImage", {dx, dy, dw, dh}, {}, static_cast<const RecordingCanvas&>(image).serial());
}
void RecordingCanvas::drawImage(const Canvas& image, double sx, double sy, double sw, double sh, double dx, double dy,
                                double dw, double dh) {
    record("drawImage", {sx, sy, sw, sh, dx, dy, dw, dh}, {}, static_cast<const RecordingCanvas&>(image).serial());
}
void RecordingCanvas::setFont(std::string_view font) { record("setFont", {}, font); }
void RecordingCanvas::setTextAlign(std::string_view align) { record("setTextAlign", {}, align); }
void RecordingCanvas::setTextBaseline(std::string_view baseline) { record("setTextBaseline", {}, baseline); }
void RecordingCanvas::fillText(std::string_view text, double x, double y) { record("fillText", {x, y}, text); }

}  // namespace zl::test
