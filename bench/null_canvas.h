// A Canvas that draws nothing and keeps nothing: what a frame costs before the browser draws.
#pragma once

#include <memory>
#include <string>

#include "platform/canvas.h"

namespace zl::bench {

// Stands in for a real canvas so that a benchmark times the caller's own work. The drawing, path,
// style and text calls have empty bodies, and the size is the one thing an instance stores.
// Surfaces made from it are NullCanvas objects too, so drawing to an offscreen surface and copying
// it back costs no pixel work either.
class NullCanvas final : public Canvas {
public:
    // With no arguments the canvas is 0 x 0 and stays so until resize; one argument sets the width
    // and leaves the height 0.
    NullCanvas(int width = 0, int height = 0) : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    // A later width() or height() returns exactly these numbers, with no clamping or rounding.
    void resize(int width, int height) override {
        width_ = width;
        height_ = height;
    }
    // Each call makes one heap allocation, which the caller owns and which counts towards the time
    // of the code under test.
    std::unique_ptr<Canvas> createSurface(int width, int height) override {
        return std::make_unique<NullCanvas>(width, height);
    }
    // The name is ignored, so two calls with the same name give two separate objects. 300 x 150 is
    // the default size of an HTML canvas element.
    std::unique_ptr<Canvas> pageSurface(std::string_view) override { return std::make_unique<NullCanvas>(300, 150); }
    // The result is an empty string, not a valid data URL, so callers can't decode it.
    std::string toDataUrl() override { return {}; }

    // No state stack is kept, so an unbalanced save or restore goes unnoticed here.
    void save() override {}
    void restore() override {}
    void translate(double, double) override {}
    void rotate(double) override {}
    void scale(double, double) override {}
    void setTransform(double, double, double, double, double, double) override {}
    void setGlobalAlpha(double) override {}
    void setCompositeOperation(std::string_view) override {}
    void setShadowBlur(double) override {}
    void setShadowColor(std::string_view) override {}

    void setFillStyle(std::string_view) override {}
    void setFillStyle(Gradient) override {}
    void setStrokeStyle(std::string_view) override {}
    void setStrokeStyle(Gradient) override {}
    void setLineWidth(double) override {}
    void setLineCap(std::string_view) override {}
    void setLineJoin(std::string_view) override {}
    // Every gradient is the same value-initialized Gradient, so results can't be told apart;
    // addColorStop and releaseGradient ignore theirs.
    Gradient createLinearGradient(double, double, double, double) override { return {}; }
    Gradient createRadialGradient(double, double, double, double, double, double) override { return {}; }
    void addColorStop(Gradient, double, std::string_view) override {}
    void releaseGradient(Gradient) override {}

    void beginPath() override {}
    void closePath() override {}
    void moveTo(double, double) override {}
    void lineTo(double, double) override {}
    void quadraticCurveTo(double, double, double, double) override {}
    void bezierCurveTo(double, double, double, double, double, double) override {}
    void arc(double, double, double, double, double, bool) override {}
    void ellipse(double, double, double, double, double, double, double, bool) override {}
    void rect(double, double, double, double) override {}
    // No path is stored, so the cost here doesn't grow with the number of segments added before.
    void fill(FillRule) override {}
    void stroke() override {}

    void fillRect(double, double, double, double) override {}
    void clearRect(double, double, double, double) override {}
    // The source canvas is never read, so its size has no effect on the time.
    void drawImage(const Canvas&, double, double) override {}
    void drawImage(const Canvas&, double, double, double, double) override {}
    void drawImage(const Canvas&, double, double, double, double, double, double, double, double) override {}
    void setFont(std::string_view) override {}
    void setTextAlign(std::string_view) override {}
    void setTextBaseline(std::string_view) override {}
    void fillText(std::string_view, double, double) override {}

private:
    int width_, height_;
};

}  // namespace zl::bench
