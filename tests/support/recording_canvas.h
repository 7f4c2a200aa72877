// A Canvas that records every call, for tests of the renderer and the art.
// Each surface gets a serial number; drawImage records the source surface's serial.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace zl::test {

struct DrawCall {
    std::string op;            // the method name, e.g. "fillRect", "setFillStyle"
    std::vector<double> args;  // numeric arguments in order (gradient ids included)
    std::string text;          // the text argument (colour, font, operation, text) if any
    int image = -1;            // drawImage: the source surface's serial
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(int width = 560, int height = 900);
    RecordingCanvas(const RecordingCanvas&) = delete;  // surfaces know each other by serial
    RecordingCanvas& operator=(const RecordingCanvas&) = delete;

    int serial() const { return serial_; }
    std::vector<DrawCall> calls;
    void clear() { calls.clear(); }
    // Calls with this op, in order.
    std::vector<DrawCall> named(std::string_view op) const;
    // The calls drawn on the surface that toDataUrl encoded as this address (empty if none),
    // kept after that surface is gone.
    std::vector<DrawCall> encoded(std::string_view dataUrl) const;
    // Every call drawn on the page's surface with this id, by any pageSurface taken for it so
    // far, kept after those surfaces are gone.
    std::vector<DrawCall> page(std::string_view id) const;
    // The surface with this serial made from the same canvas, while it lives (else none).
    const RecordingCanvas* surface(int serial) const;
    ~RecordingCanvas() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    void resize(int width, int height) override;
    std::unique_ptr<Canvas> createSurface(int width, int height) override;
    // A new recording surface of the browser's default canvas size, 300 x 150.
    std::unique_ptr<Canvas> pageSurface(std::string_view id) override;
    std::string toDataUrl() override;

    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void rotate(double radians) override;
    void scale(double x, double y) override;
    void setTransform(double a, double b, double c, double d, double e, double f) override;
    void setGlobalAlpha(double alpha) override;
    void setCompositeOperation(std::string_view op) override;
    void setShadowBlur(double blur) override;
    void setShadowColor(std::string_view color) override;

    void setFillStyle(std::string_view color) override;
    void setFillStyle(Gradient gradient) override;
    void setStrokeStyle(std::string_view color) override;
    void setStrokeStyle(Gradient gradient) override;
    void setLineWidth(double width) override;
    void setLineCap(std::string_view cap) override;
    void setLineJoin(std::string_view join) override;
    Gradient createLinearGradient(double x0, double y0, double x1, double y1) override;
    Gradient createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1) override;
    void addColorStop(Gradient gradient, double offset, std::string_view color) override;
    void releaseGradient(Gradient gradient) override;

    void beginPath() override;
    void closePath() override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void quadraticCurveTo(double cx, double cy, double x, double y) override;
    void bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override;
    void arc(double x, double y, double r, double start, double end, bool anticlockwise) override;
    void ellipse(double x, double y, double rx, double ry, double rotation, double start, double end,
                 bool anticlockwise) override;
    void rect(double x, double y, double w, double h) override;
    void fill(FillRule rule) override;
    void stroke() override;

    void fillRect(double x, double y, double w, double h) override;
    void clearRect(double x, double y, double w, double h) override;
    void drawImage(const Canvas& image, double dx, double dy) override;
    void drawImage(const Canvas& image, double dx, double dy, double dw, double dh) override;
    void drawImage(const Canvas& image, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                   double dh) override;
    void setFont(std::string_view font) override;
    void setTextAlign(std::string_view align) override;
    void setTextBaseline(std::string_view baseline) override;
    void fillText(std::string_view text, double x, double y) override;

private:
    struct Shared {
        int nextSerial = 0;
        int nextGradient = 1;
        std::map<std::string, std::vector<DrawCall>, std::less<>> encoded;
        std::map<std::string, std::vector<DrawCall>, std::less<>> pages;
        std::map<int, const RecordingCanvas*> live;
    };
    RecordingCanvas(int width, int height, std::shared_ptr<Shared> shared);
    void record(std::string op, std::vector<double> args = {}, std::string_view text = {}, int image = -1);

    std::shared_ptr<Shared> shared_;
    int serial_ = 0;
    std::string pageId_;  // the page's surface this one stands for; empty for others
    int width_ = 0;
    int height_ = 0;
};

}  // namespace zl::test
