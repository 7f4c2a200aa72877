// WebCanvas: the Canvas port in the browser, over HTML canvas 2D contexts (see web/canvas.js).
// Implements every Canvas call. Surfaces are canvases in JavaScript referenced by integer handles:
// handle 0 is the page's visible <canvas id="game">, found on first use; other canvases of the
// page are taken by id; off-screen surfaces are detached canvas elements (not OffscreenCanvas,
// which cannot encode a PNG synchronously), freed when their WebCanvas is destroyed. Colour and style texts are interned: each distinct text
// crosses into JavaScript once and is named by a number after that; gradients are numbers too.
// Not implemented: reading pixels back, text measuring, shadow offsets.
#pragma once

#include "platform/canvas.h"

namespace zl {

class WebCanvas final : public Canvas {
public:
    WebCanvas();  // the visible surface, handle 0; it lives as long as the page
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    int handle() const { return handle_; }

    int width() const override;
    int height() const override;
    void resize(int width, int height) override;
    std::unique_ptr<Canvas> createSurface(int width, int height) override;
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
    explicit WebCanvas(int handle) : handle_(handle) {}
    int handle_ = 0;
};

}  // namespace zl
