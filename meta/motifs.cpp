// The motifs' shapes in drawing order, and the item tile. Every coordinate of a motif is a
// multiple of its size s around its centre; y grows downward, angles turn clockwise.
#include "meta/motifs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/canvas_paths.h"

namespace zl {

namespace {

// The painters below share one signature and are reached through the motifs table. paintMotif
// looks the name up, moves the origin to the motif's centre and sets round caps and joins; the
// painter then draws around (0, 0) and may leave rotation, colours and line width changed, since
// paintMotif restores the state afterwards.
constexpr double pi = std::numbers::pi;

// Thin motifs stay visible when they are drawn small.
void lineWidth(Canvas& c, double width) { c.setLineWidth(std::max(1.0, width)); }

// Adds a separate piece to the current path without beginning or stroking it, so several segments
// can share one stroke; the caller begins the path.
void segment(Canvas& c, double x0, double y0, double x1, double y1) {
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
}

// `count` rays around the centre from radius r0 to r1, the first one pointing right.
void rays(Canvas& c, int count, double r0, double r1) {
    for (int k = 0; k < count; ++k) {
        // With 12 rays the step is 30 degrees, so k = 3 gives pi / 2, which points straight down
        // because y grows downward.
        double a = k * 2 * pi / count;
        c.beginPath();
        segment(c, std::cos(a) * r0, std::sin(a) * r0, std::cos(a) * r1, std::sin(a) * r1);
        c.stroke();
    }
}

void snowflake(Canvas& c, double s, std::string_view colour, std::string_view, double) {
    c.setStrokeStyle(colour);
    lineWidth(c, 0.14 * s);
    for (int arm = 0; arm < 6; ++arm) {
        // The turns add up: each arm is drawn with the same upward coordinates, and after six
        // turns of 60 degrees the axes are back where they began.
        c.rotate(pi / 3);
        c.beginPath();
        segment(c, 0, 0, 0, -s);
        segment(c, 0, -0.55 * s, -0.28 * s, -0.8 * s);
        segment(c, 0, -0.55 * s, 0.28 * s, -0.8 * s);
        c.stroke();
    }
}

void firework(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setStrokeStyle(colour);
    lineWidth(c, 0.1 * s);
    rays(c, 12, 0.3 * s, 0.85 * s);
    c.setFillStyle(colour2);
    for (int k = 0; k < 12; ++k) {
        // 0.26 radians is about 15 degrees, half the 30 degree step, so the dots sit between the
        // rays. They reach 1.09 * s, slightly past the nominal size.
        double a = k * pi / 6 + 0.26;
        circle(c, std::cos(a) * s, std::sin(a) * s, 0.09 * s);
        c.fill();
    }
}

// Filled by the even-odd rule, the two circles leave a broad crescent and, where the second
// circle reaches past the first, a thin rim.
void crescent(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setFillStyle(colour);
    c.beginPath();
    c.arc(0, 0, 0.8 * s, 0, 2 * pi);
    // The arc is joined to the first circle by a straight line, and the fill closes the path back
    // along that same line, so the join encloses no area.
    c.arc(0.35 * s, -0.18 * s, 0.66 * s, 0, 2 * pi, true);
    c.fill(FillRule::evenodd);
    c.setFillStyle(colour2);
    starPath(c, 0.55 * s, -0.45 * s, 0.26 * s);
    c.fill();
}

void lantern(Canvas& c, double s, std::string_view colour, std::string_view colour2, double opacity) {
    c.setFillStyle(colour2);
    // The global alpha is replaced, not multiplied, so the halo has to work in the caller's
    // opacity itself: at 0.18 it is drawn at 0.063. The rest of the lantern needs the full opacity
    // set again below.
    c.setGlobalAlpha(0.35 * opacity);
    circle(c, 0, 0.1 * s, 0.95 * s);  // the halo
    c.fill();
    c.setGlobalAlpha(opacity);
    c.setStrokeStyle(colour);
    lineWidth(c, 0.08 * s);
    c.beginPath();
    segment(c, 0, -s, 0, -0.75 * s);
    c.stroke();
    c.setFillStyle(colour);
    c.beginPath();
    c.moveTo(-0.3 * s, -0.75 * s);
    c.lineTo(0.3 * s, -0.75 * s);
    c.lineTo(0.42 * s, -0.55 * s);
    c.lineTo(-0.42 * s, -0.55 * s);
    c.closePath();
    c.fill();
    ellipse(c, 0, 0.05 * s, 0.42 * s, 0.58 * s);
    c.fill();
    c.setFillStyle(colour2);
    // Painted over the body, this smaller ellipse leaves a ring of the first colour around the
    // light.
    ellipse(c, 0, 0.05 * s, 0.2 * s, 0.36 * s);
    c.fill();
    c.setFillStyle(colour);
    c.fillRect(-0.3 * s, 0.6 * s, 0.6 * s, 0.12 * s);
}

void blossom(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setFillStyle(colour);
    for (int petal = 0; petal < 5; ++petal) {
        // Five turns of 72 degrees make a full circle. Each petal runs from 0.02 * s to 0.98 * s
        // from the centre, and the disc drawn last covers the place where they meet.
        c.rotate(2 * pi / 5);
        ellipse(c, 0, -0.5 * s, 0.32 * s, 0.48 * s);
        c.fill();
    }
    c.setFillStyle(colour2);
    circle(c, 0, 0, 0.22 * s);
    c.fill();
}

void sun(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setStrokeStyle(colour2);
    lineWidth(c, 0.12 * s);
    // The rays start at 0.62 * s, clear of the disc's edge at 0.48 * s, which leaves a gap between
    // them.
    rays(c, 10, 0.62 * s, 0.95 * s);
    c.setFillStyle(colour);
    circle(c, 0, 0, 0.48 * s);
    c.fill();
}

void leaf(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setFillStyle(colour);
    c.beginPath();
    c.moveTo(0, -s);
    // The right edge runs down from the tip and the next curve mirrors it back up.
    c.bezierCurveTo(0.9 * s, -0.5 * s, 0.7 * s, 0.5 * s, 0, 0.8 * s);
    c.bezierCurveTo(-0.7 * s, 0.5 * s, -0.9 * s, -0.5 * s, 0, -s);
    c.fill();
    c.setStrokeStyle(colour2);
    lineWidth(c, 0.08 * s);
    c.beginPath();
    // The midrib runs on to s while the blade ends at 0.8 * s; the part that sticks out is the
    // stalk.
    segment(c, 0, -0.8 * s, 0, s);
    segment(c, 0, -0.1 * s, 0.35 * s, -0.4 * s);
    segment(c, 0, 0.25 * s, -0.35 * s, -0.05 * s);
    c.stroke();
}

void pumpkin(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setFillStyle(colour);
    for (double x : {-0.42, 0.42, 0.0}) {  // the middle lobe last, in front
        ellipse(c, x * s, 0.1 * s, 0.48 * s, 0.68 * s);
        c.fill();
    }
    // Translucent black darkens whatever body colour is given, so the ribs need no colour of their
    // own.
    c.setStrokeStyle("rgba(0,0,0,.25)");
    lineWidth(c, 0.06 * s);
    for (double x : {-0.22, 0.22}) {
        ellipse(c, x * s, 0.1 * s, 0.2 * s, 0.62 * s);
        c.stroke();
    }
    c.setFillStyle("#3a6b2a");
    c.fillRect(-0.08 * s, -0.78 * s, 0.16 * s, 0.24 * s);
    c.setFillStyle(colour2);
    for (double x : {-0.3, 0.3}) {
        // With three tips and inner 0.5 the notches fall exactly on the middle of a triangle's
        // sides, so each eye is a plain triangle pointing up.
        starPath(c, x * s, 0, 0.14 * s, 3, 0.5);
        c.fill();
    }
    c.beginPath();
    c.moveTo(-0.4 * s, 0.32 * s);
    // The mouth lies between two curves with the same ends. A quadratic curve passes halfway to
    // its control point, so the lower one dips to 0.47 * s and the upper one to 0.39 * s.
    c.quadraticCurveTo(0, 0.62 * s, 0.4 * s, 0.32 * s);
    c.quadraticCurveTo(0, 0.46 * s, -0.4 * s, 0.32 * s);
    c.fill();
}

void star(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setFillStyle(colour);
    starPath(c, 0, 0, s);
    c.fill();
    c.setFillStyle(colour2);
    starPath(c, 0, 0, 0.4 * s);
    c.fill();
}

void heart(Canvas& c, double s, std::string_view colour, std::string_view, double) {
    c.setFillStyle(colour);
    c.beginPath();
    c.moveTo(0, 0.85 * s);
    // The left half goes from the bottom point up to the notch at -0.35 * s, and the next curve
    // mirrors it back. The control points lie outside the shape, which is only about 0.69 * s wide
    // on each side.
    c.bezierCurveTo(-1.2 * s, 0, -0.6 * s, -0.95 * s, 0, -0.35 * s);
    c.bezierCurveTo(0.6 * s, -0.95 * s, 1.2 * s, 0, 0, 0.85 * s);
    c.fill();
}

void gift(Canvas& c, double s, std::string_view colour, std::string_view colour2, double) {
    c.setFillStyle(colour);
    c.fillRect(-0.75 * s, -0.35 * s, 1.5 * s, 1.1 * s);
    c.setFillStyle(colour2);
    c.fillRect(-0.12 * s, -0.35 * s, 0.24 * s, 1.1 * s);
    c.fillRect(-0.75 * s, -0.05 * s, 1.5 * s, 0.22 * s);
    c.beginPath();  // the bow: two loops in one path
    // The tilts of -0.5 and 0.5 radians, about 29 degrees, raise the loops' inner ends and let the
    // outer ends droop.
    c.ellipse(-0.25 * s, -0.5 * s, 0.25 * s, 0.15 * s, -0.5, 0, 2 * pi);
    c.ellipse(0.25 * s, -0.5 * s, 0.25 * s, 0.15 * s, 0.5, 0, 2 * pi);
    c.fill();
}

void bat(Canvas& c, double s, std::string_view colour, std::string_view, double) {
    struct Curve {
        double cx, cy, x, y;  // control point, end point
    };
    // In multiples of s, from the top of the head out to the left wing tip, along the scalloped
    // lower edge and back over the right wing. The last curve ends at the starting point, so the
    // path needs no closing line.
    static constexpr std::array<Curve, 7> outline{{
        {-0.4, -0.6, -1, -0.3},
        {-0.75, -0.1, -0.8, 0.2},
        {-0.5, 0, -0.3, 0.25},
        {0, 0.1, 0.3, 0.25},
        {0.5, 0, 0.8, 0.2},
        {0.75, -0.1, 1, -0.3},
        {0.4, -0.6, 0, -0.2},
    }};
    c.setFillStyle(colour);
    c.beginPath();
    c.moveTo(0, -0.2 * s);
    for (const Curve& q : outline) c.quadraticCurveTo(q.cx * s, q.cy * s, q.x * s, q.y * s);
    c.fill();
}

void confetti(Canvas& c, double s, std::string_view colour, std::string_view, double) {
    c.setFillStyle(colour);
    c.fillRect(-0.5 * s, -0.25 * s, s, 0.5 * s);
}

using MotifDrawing = void (*)(Canvas&, double s, std::string_view colour, std::string_view colour2, double opacity);

struct MotifEntry {
    std::string_view name;
    MotifDrawing draw;
};

// The size must match the entries: a larger one would leave an entry with an empty name and a null
// drawing.
constexpr std::array<MotifEntry, 13> motifs{{
    {"snowflake", snowflake},
    {"firework", firework},
    {"crescent", crescent},
    {"lantern", lantern},
    {"blossom", blossom},
    {"sun", sun},
    {"leaf", leaf},
    {"pumpkin", pumpkin},
    {"star", star},
    {"heart", heart},
    {"gift", gift},
    {"bat", bat},
    {"confetti", confetti},
}};

// The match is exact, including case. nullptr marks an unknown name, which isMotif and paintMotif
// both test for.
MotifDrawing drawingOf(std::string_view motif) {
    for (const MotifEntry& m : motifs)
        if (m.name == motif) return m.draw;
    return nullptr;
}

// A rectangle with round corners of radius r (at most half its shorter side), as a new path.
void roundedRect(Canvas& c, double x, double y, double w, double h, double r) {
    // The inner max keeps the upper bound from going below zero, which std::clamp does not allow:
    // a tile 3 wide gives an inset border of width -1, and the radius becomes 0.
    r = std::clamp(r, 0.0, std::max(0.0, std::min(w, h) / 2));
    c.beginPath();
    c.moveTo(x + r, y);
    c.lineTo(x + w - r, y);
    c.arc(x + w - r, y + r, r, -pi / 2, 0);
    c.lineTo(x + w, y + h - r);
    c.arc(x + w - r, y + h - r, r, 0, pi / 2);
    c.lineTo(x + r, y + h);
    c.arc(x + r, y + h - r, r, pi / 2, pi);
    c.lineTo(x, y + r);
    c.arc(x + r, y + r, r, pi, 3 * pi / 2);
    c.closePath();
}

}  // namespace

void starPath(Canvas& ctx, double cx, double cy, double r, int points, double inner) {
    ctx.beginPath();
    for (int o = 0; o < 2 * points; ++o) {
        // Tips and notches alternate, even steps on r and odd ones on r * inner. Five points make
        // ten corners 36 degrees apart, starting at -90 degrees, straight up.
        double angle = -pi / 2 + o * pi / points;
        double radius = o % 2 == 0 ? r : r * inner;
        double x = cx + std::cos(angle) * radius, y = cy + std::sin(angle) * radius;
        if (o == 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
    }
    ctx.closePath();
}

bool isMotif(std::string_view motif) { return drawingOf(motif) != nullptr; }

void paintMotif(Canvas& ctx, std::string_view motif, double x, double y, double size, std::string_view colour,
                std::string_view colour2, double opacity) {
    MotifDrawing draw = drawingOf(motif);
    if (!draw) return;
    ctx.save();
    ctx.translate(x, y);
    ctx.setLineCap("round");
    ctx.setLineJoin("round");
    draw(ctx, size, colour, colour2, opacity);
    ctx.restore();
}

void paintItemTile(Canvas& ctx, double w, double h, const Palette& palette, std::string_view motif,
                   std::string_view style) {
    double side = std::min(w, h);
    roundedRect(ctx, 0, 0, w, h, side * 0.16);
    Gradient background = ctx.createLinearGradient(0, 0, w, h);
    ctx.addColorStop(background, 0, palette.base);
    ctx.addColorStop(background, 1, palette.deep);
    ctx.setFillStyle(background);
    ctx.fill();
    // Released only after the fill that uses it; the painters called below set their own fill
    // style before they fill.
    ctx.releaseGradient(background);

    if (style == "deluxe" || style == "supporter") {
        roundedRect(ctx, 2, 2, w - 4, h - 4, side * 0.14);
        ctx.setStrokeStyle(tileGold);
        // The line is centred on a path 2 inside the edge, so at w = 80 it is 4 wide and just
        // reaches the tile's edge.
        ctx.setLineWidth(std::max(2.0, 0.05 * w));
        ctx.stroke();
    }

    // Six faint copies spread by a fixed scatter; the first sits on the corner and spills over it.
    constexpr double scatterOpacity = 0.18;
    ctx.setGlobalAlpha(scatterOpacity);
    // The remainders spread the copies: a = 1 lands at (0.37 w, 0.61 h) and a = 3 at (0.11 w, 0.83
    // h).
    for (int a = 0; a < 6; ++a)
        paintMotif(ctx, motif, (a * 37 % 100) / 100.0 * w, (a * 61 % 100) / 100.0 * h, 0.12 * w, palette.light,
                   palette.light, scatterOpacity);
    // The large motif is drawn with paintMotif's default opacity of 1, so the global alpha has to
    // match. The tile leaves it at 1, whatever the caller had set.
    ctx.setGlobalAlpha(1);
    paintMotif(ctx, motif, w / 2, h / 2, side * 0.3, palette.light, palette.accent);
}

}  // namespace zl
