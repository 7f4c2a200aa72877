// The Canvas port: the 2D drawing subset the game uses, shaped like the browser's
// CanvasRenderingContext2D so that drawing code reads 1:1 with it.
// A Canvas is one surface: the visible one, an off-screen one made by createSurface, or another
// <canvas> element of the page taken by pageSurface.
// Colours and style texts are plain CSS texts; implementations intern them.
// Gradients are handles owned by the canvas that made them; release them when done.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zl {

struct Gradient {
    int id = 0;
};

enum class FillRule { nonzero, evenodd };

class Canvas {
public:
    virtual ~Canvas() = default;

    // Surfaces
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void resize(int width, int height) = 0;  // clears the surface, resets its state
    virtual std::unique_ptr<Canvas> createSurface(int width, int height) = 0;  // transparent
    // The page's <canvas> element with this id, transparent; drawing on it shows on screen.
    // Without such an element the surface is a detached one that nobody sees.
    virtual std::unique_ptr<Canvas> pageSurface(std::string_view id) = 0;
    virtual std::string toDataUrl() = 0;  // the surface encoded as a PNG data: address

    // State
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double x, double y) = 0;
    virtual void rotate(double radians) = 0;
    virtual void scale(double x, double y) = 0;
    virtual void setTransform(double a, double b, double c, double d, double e, double f) = 0;
    virtual void setGlobalAlpha(double alpha) = 0;
    virtual void setCompositeOperation(std::string_view op) = 0;  // "source-over", "source-atop", "lighter"
    virtual void setShadowBlur(double blur) = 0;
    virtual void setShadowColor(std::string_view color) = 0;

    // Styles
    virtual void setFillStyle(std::string_view color) = 0;
    virtual void setFillStyle(Gradient gradient) = 0;
    virtual void setStrokeStyle(std::string_view color) = 0;
    virtual void setStrokeStyle(Gradient gradient) = 0;
    virtual void setLineWidth(double width) = 0;
    virtual void setLineCap(std::string_view cap) = 0;    // "butt", "round", "square"
    virtual void setLineJoin(std::string_view join) = 0;  // "miter", "round", "bevel"
    virtual Gradient createLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual Gradient createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1) = 0;
    virtual void addColorStop(Gradient gradient, double offset, std::string_view color) = 0;
    virtual void releaseGradient(Gradient gradient) = 0;

    // Paths
    virtual void beginPath() = 0;
    virtual void closePath() = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void quadraticCurveTo(double cx, double cy, double x, double y) = 0;
    virtual void bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
    virtual void arc(double x, double y, double r, double start, double end, bool anticlockwise = false) = 0;
    virtual void ellipse(double x, double y, double rx, double ry, double rotation, double start, double end,
                         bool anticlockwise = false) = 0;
    virtual void rect(double x, double y, double w, double h) = 0;
    virtual void fill(FillRule rule = FillRule::nonzero) = 0;
    virtual void stroke() = 0;

    // Rectangles, images, text
    virtual void fillRect(double x, double y, double w, double h) = 0;
    virtual void clearRect(double x, double y, double w, double h) = 0;
    virtual void drawImage(const Canvas& image, double dx, double dy) = 0;
    virtual void drawImage(const Canvas& image, double dx, double dy, double dw, double dh) = 0;
    virtual void drawImage(const Canvas& image, double sx, double sy, double sw, double sh, double dx, double dy,
                           double dw, double dh) = 0;
    virtual void setFont(std::string_view font) = 0;
    virtual void setTextAlign(std::string_view align) = 0;
    virtual void setTextBaseline(std::string_view baseline) = 0;  // "alphabetic", "middle", "top", ...
    virtual void fillText(std::string_view text, double x, double y) = 0;
};

}  // namespace zl
