// The procedural art: each image's shapes, gradients and colours in drawing order.
// Coordinates are relative to each image's origin; y grows downward, angles clockwise.
#include "render/art.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "platform/canvas_paths.h"
#include "race/catalogue.h"
#include "render/colour.h"

namespace zl {

namespace {

// Paints the game's pictures from paths, gradients and flat colours, and turns some of them into
// encoded menu icons. Each draw function makes its own surface through the factory canvas, paints
// it from back to front and hands the image to its caller, so later shapes hide the edges and
// roots of earlier ones. The small helpers at the top share the canvas's current path, fill,
// stroke and shadow state, which is why a shape is traced first and then filled and stroked.
// Finished images are kept in the caller's SpriteSet and Icons, where an empty slot means that the
// picture has still to be drawn.
constexpr double pi = std::numbers::pi;
constexpr std::string_view gameName = "zephlark";
constexpr std::string_view shipOutline = "#141a2e";

struct Point {
    double x, y;
};

struct Circle {
    double x, y, r;
};

// Owns its text, so a string just returned by shade() can be stored as a stop directly.
struct Stop {
    double offset;
    std::string color;
};

// The seeded source of the cloud banks: s := s * 16807 mod (2^31 - 1), returning s / (2^31 - 1).
struct ParkMiller {
    double state;
    explicit ParkMiller(std::uint32_t seed) : state(seed) {}
    double next() {
        // The product stays below 2^46, which a double holds exactly, so the remainder is exact
        // too. Seed 11 gives state 184877 first, hence about 0.00009. A seed of 0 would give 0 for
        // ever.
        state = std::fmod(state * 16807, 2147483647);
        return state / 2147483647;
    }
};

// A new surface of w x h units drawn at `scale` pixels per unit, with the drawing origin moved
// to (ox, oy). Everything drawn is in units; only shadow blur is not scaled by the transform.
Image surfaceAt(Canvas& factory, int w, int h, double ox, double oy, double scale = 1) {
    Image image = makeSurface(factory, pixelsFor(w, scale), pixelsFor(h, scale));
    // The scale goes first so that the origin is moved in units, not pixels: at scale 2 an origin
    // of (128, 80) lands on pixel (256, 160).
    if (scale != 1) image->scale(scale, scale);
    image->translate(ox, oy);
    return image;
}

// Leaves the closed outline as the current path, so the caller can fill it and then stroke it
// without tracing it again.
void polygon(Canvas& c, std::initializer_list<Point> points) {
    c.beginPath();
    bool first = true;
    for (const Point& p : points) {
        if (first) c.moveTo(p.x, p.y);
        else c.lineTo(p.x, p.y);
        first = false;
    }
    c.closePath();
}

void fillWith(Canvas& c, std::string_view color) {
    c.setFillStyle(color);
    c.fill();
}

// Half of the width falls inside the path, so stroking after the fill keeps the whole outline
// visible.
void strokeWith(Canvas& c, double width, std::string_view color) {
    c.setLineWidth(width);
    c.setStrokeStyle(color);
    c.stroke();
}

Gradient withStops(Canvas& c, Gradient g, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops) c.addColorStop(g, s.offset, s.color);
    return g;
}

Gradient linear(Canvas& c, Point from, Point to, std::initializer_list<Stop> stops) {
    return withStops(c, c.createLinearGradient(from.x, from.y, to.x, to.y), stops);
}

Gradient radial(Canvas& c, Point c0, double r0, Point c1, double r1, std::initializer_list<Stop> stops) {
    return withStops(c, c.createRadialGradient(c0.x, c0.y, r0, c1.x, c1.y, r1), stops);
}

// Fills the current path with a gradient, which is not needed afterwards.
void fillWith(Canvas& c, Gradient g) {
    c.setFillStyle(g);
    c.fill();
    c.releaseGradient(g);
}

// The blur is multiplied by hand because the transform leaves it alone: 24 at scale 2 must become
// 48 pixels to look the same. It applies to everything drawn until glowOff.
void glowOn(Canvas& c, std::string_view color, double blur, double scale) {
    c.setShadowColor(color);
    c.setShadowBlur(blur * scale);
}

void glowOff(Canvas& c) { c.setShadowBlur(0); }

}  // namespace

std::string shade(std::string_view color, double t) {
    Rgb c = parseHexColour(color);
    // Lightening covers the share t of the way to 255, darkening scales the channel down. For
    // "#2ea9d5", t = 0.25 gives 98.25, 190.5 and 223.5, written as rgb(98,191,224); t = -1 gives
    // black.
    for (double& channel : c) channel = t > 0 ? channel + (255 - channel) * t : channel * (1 + t);
    return rgbText(c);
}

Image makeSurface(Canvas& factory, int w, int h) { return factory.createSurface(w, h); }

// Halves round up for positive sizes: 146 units at 1.25 are 182.5, so 183 pixels. The floor of 1
// keeps a tiny scale from asking for an empty surface.
int pixelsFor(int units, double scale) { return std::max(1, static_cast<int>(std::lround(units * scale))); }

Image drawShip(Canvas& factory, std::string_view color, double bank, double glow, double scale) {
    Image image = surfaceAt(factory, 256, 170, 128, 98.6, scale);
    Canvas& c = *image;
    // Turns everything drawn below around the origin inside the hull; bank 1 is 0.2 rad, about 11
    // degrees clockwise.
    c.rotate(bank * 0.2);

    // Engine glow
    ellipse(c, 0, 34, 40 * glow, 30 * glow);
    fillWith(c, radial(c, {0, 30}, 2, {0, 30}, 44 * glow,
                       {{0, "rgba(255,255,255,1)"}, {0.3, "rgba(120,230,255,.9)"}, {1, "rgba(60,160,255,0)"}}));

    // Wings: the one outside the bank reaches further and dips, the inner one shortens and lifts.
    for (int s : {-1, 1}) {
        // At bank 1 the left wing (s = -1) reaches 125.44 units with its tip at y 24, the right
        // one 98.56 with its tip at y 4. At bank 0 both reach 112 at y 14.
        double reach = 112 * (1 - s * bank * 0.12);
        double lift = 10 * s * bank;
        polygon(c, {{18.0 * s, -6}, {s * reach, 14 - lift}, {s * (reach - 18), 28 - lift}, {20.0 * s, 22}});
        fillWith(c, linear(c, {0, -6}, {0, 28}, {{0, shade(color, 0.25)}, {1, shade(color, -0.45)}}));
        strokeWith(c, 5, shipOutline);
        circle(c, s * (reach - 10), 18 - lift, 5);
        fillWith(c, "#ffffff");
    }

    // Tail fins
    std::string finColor = shade(color, -0.25);
    for (int s : {-1, 1}) {
        polygon(c, {{10.0 * s, -10}, {30.0 * s, -52}, {26.0 * s, -10}});
        fillWith(c, finColor);
        strokeWith(c, 4, shipOutline);
    }

    // Body
    ellipse(c, 0, 6, 30, 32);
    // The gradient crosses the ellipse's box from corner to corner, so the light falls from the
    // upper left. The body has to follow the wings and fins because it covers their roots.
    fillWith(c, linear(c, {-30, -26}, {30, 38},
                       {{0, shade(color, 0.45)}, {0.55, std::string(color)}, {1, shade(color, -0.5)}}));
    strokeWith(c, 5, shipOutline);

    // Canopy and its glint
    ellipse(c, 0, -8, 15, 12);
    fillWith(c, "#1b2a4a");
    ellipse(c, -4, -12, 7, 5, -0.4);
    fillWith(c, "rgba(160,230,255,.75)");

    // Engine nozzle
    ellipse(c, 0, 26, 14, 9);
    fillWith(c, "#0d1222");
    strokeWith(c, 3, "#6fe3ff");
    return image;
}

Image drawRock(Canvas& factory, double scale) {
    Image image = surfaceAt(factory, 256, 230, 128, 80, scale);
    Canvas& c = *image;

    // The straight closing edge along y 0 is hidden by the grass ellipse, which is painted later
    // and is just as wide. The lowest point lands on row 225 of the 230.
    polygon(c, {{-110, 0}, {-90, 50}, {-60, 90}, {-30, 120}, {0, 145}, {25, 118}, {55, 95}, {85, 60}, {112, 0}});
    fillWith(c, linear(c, {0, 0}, {0, 145}, {{0, "#8a7a6a"}, {1, "#3b3140"}}));
    strokeWith(c, 6, "#1d1726");

    // Two cracks in one path
    c.beginPath();
    c.moveTo(-40, 20);
    c.lineTo(-20, 70);
    // A second moveTo starts a new subpath, so no line joins the two cracks.
    c.moveTo(30, 15);
    c.lineTo(45, 60);
    strokeWith(c, 4, "rgba(0,0,0,.25)");

    // Grass top
    ellipse(c, 0, 0, 112, 26);
    fillWith(c, "#5bbf5a");
    strokeWith(c, 6, "#1d3b24");
    ellipse(c, -20, -6, 70, 12);
    fillWith(c, "#7fdc72");

    // Red dots, lower toward the middle
    for (double x : {-50.0, 0.0, 50.0}) {
        circle(c, x, 55 - std::abs(x) * 0.3, 7);
        fillWith(c, "#ff6b5a");
    }
    return image;
}

Image drawCrystal(Canvas& factory, double scale) {
    Image image = surfaceAt(factory, 128, 170, 64, 85, scale);
    Canvas& c = *image;
    auto outline = [&] { polygon(c, {{0, -70}, {38, -12}, {0, 70}, {-38, -12}}); };

    glowOn(c, "#7ef0ff", 24, scale);
    outline();
    fillWith(c, linear(c, {-38, -70}, {38, 70}, {{0, "#e9ffff"}, {0.5, "#5ce0ff"}, {1, "#1d6fd1"}}));
    // The glow ends before the outline is stroked, otherwise the dark line would cast a bright
    // shadow as well.
    glowOff(c);
    outline();
    strokeWith(c, 4, "#0e2c55");

    polygon(c, {{0, -60}, {14, -12}, {0, 10}, {-10, -12}});
    fillWith(c, "rgba(255,255,255,.7)");
    return image;
}

Image drawRing(Canvas& factory, double scale) {
    Image image = surfaceAt(factory, 256, 256, 128, 128, scale);
    Canvas& c = *image;

    glowOn(c, "#ffd56b", 30, scale);
    circle(c, 0, 0, 100);
    strokeWith(c, 26, "#ffcf4a");
    glowOff(c);

    // Highlight on the upper left
    c.beginPath();
    c.arc(0, 0, 106, 1.1 * pi, 1.6 * pi);
    strokeWith(c, 8, "#fff6cf");

    // The gold band is 26 wide around radius 100, so these two radii are its inner and outer
    // edges.
    for (double r : {87.0, 113.0}) {
        circle(c, 0, 0, r);
        strokeWith(c, 4, "#7a4c08");
    }
    return image;
}

Image drawIsland(Canvas& factory, int variant) {
    Image image = surfaceAt(factory, 320, 300, 160, 120);
    Canvas& c = *image;

    // Underside
    c.beginPath();
    c.moveTo(-140, 0);
    c.quadraticCurveTo(-90, 120, 0, 170);
    c.quadraticCurveTo(90, 120, 140, 0);
    c.closePath();
    fillWith(c, linear(c, {0, 0}, {0, 170}, {{0, "#9b8470"}, {1, "#4a3a4c"}}));

    ellipse(c, 0, 0, 142, 30);
    fillWith(c, "#4fae5a");

    // Comparing with 0 rather than 1 also treats negative odd variants as odd, since -3 % 2 is -1.
    if (variant % 2 != 0) {  // a tree; the top of its crown lies above the image
        c.setFillStyle("#6b4a2c");
        c.fillRect(-8, -80, 16, 80);
        for (Circle crown : {Circle{0, -100, 46}, Circle{-34, -78, 32}, Circle{34, -78, 32}}) {
            circle(c, crown.x, crown.y, crown.r);
            fillWith(c, "#3f9a4c");
        }
        circle(c, -12, -112, 18);
        fillWith(c, "#6cc66a");
    } else {  // a tower; only the lowest 12 pixels of its roof fit in the image
        c.setFillStyle("#e8e0d4");
        c.fillRect(-26, -110, 52, 110);
        polygon(c, {{-38, -108}, {0, -160}, {38, -108}});
        fillWith(c, "#c9493c");
        c.setFillStyle("#2b3150");
        c.fillRect(-9, -80, 18, 26);
    }
    return image;
}

Image drawPillar(Canvas& factory) {
    Image image = surfaceAt(factory, 120, 420, 60, 0);
    Canvas& c = *image;

    Gradient shaft = linear(c, {-40, 0}, {40, 0}, {{0, "#cfd6e6"}, {0.5, "#ffffff"}, {1, "#8c95ad"}});
    // fillRect uses no path, so the path-filling helper does not fit here: the gradient is set,
    // used and released by hand.
    c.setFillStyle(shaft);
    c.fillRect(-32, 30, 64, 360);
    c.releaseGradient(shaft);

    c.setFillStyle("#e8ecf6");
    c.fillRect(-46, 10, 92, 26);
    // Both end blocks overlap the shaft, which runs from y 30 to 390, by 6 units, so no gap shows
    // between them.
    c.fillRect(-46, 384, 92, 26);

    for (double x : {-16.0, 0.0, 16.0}) {
        c.beginPath();
        c.moveTo(x, 40);
        c.lineTo(x, 380);
        strokeWith(c, 3, "rgba(60,70,100,.35)");
    }

    // Beacon: its upper half lies above the image
    circle(c, 0, 0, 14);
    fillWith(c, "#7ef0ff");
    return image;
}

Image drawCloudPuff(Canvas& factory, std::string_view color) {
    Image image = makeSurface(factory, 420, 200);
    Canvas& c = *image;
    // The circles overlap heavily and merge into one shape as long as the colour is opaque; a
    // see-through colour would show each overlap.
    for (Circle blob : {Circle{110, 120, 70}, Circle{200, 90, 90}, Circle{300, 120, 70}, Circle{160, 140, 60},
                     Circle{260, 145, 60}, Circle{350, 140, 45}, Circle{60, 145, 45}}) {
        circle(c, blob.x, blob.y, blob.r);
        fillWith(c, color);
    }

    // Lit top, shaded base: only where the puff already is
    c.setCompositeOperation("source-atop");
    Gradient light = linear(c, {0, 40}, {0, 200}, {{0, "rgba(255,255,255,.35)"}, {1, "rgba(0,0,40,.18)"}});
    c.setFillStyle(light);
    c.fillRect(0, 0, 420, 200);
    c.releaseGradient(light);
    // Back to the default mode, so that later drawing on this surface is not confined to the puff.
    c.setCompositeOperation("source-over");
    return image;
}

Image drawCloudBank(Canvas& factory, std::string_view color, std::uint32_t seed, int height, double alpha) {
    constexpr double width = 2048;
    Image image = makeSurface(factory, int(width), height);
    Canvas& c = *image;
    ParkMiller random(seed);
    double h = height;

    c.setGlobalAlpha(alpha);
    c.setFillStyle(color);
    for (int i = 0; i < 70; ++i) {
        // Three draws per blob, each in its own statement, fix the order x, y, radius; changing it
        // would change every bank. At height 360 the centres lie between y 162 and 342 and the
        // radii between 30 and 156.
        double x = random.next() * width;
        double y = h * 0.45 + random.next() * h * 0.5;
        double r = 30 + random.next() * h * 0.35;
        // A blob over an edge is drawn again one width to the other side, so the bank wraps
        // without a seam; one inside the image is drawn once.
        for (double o : {-width, 0.0, width}) {
            // A blob at x 2000 with radius 100 is drawn there and again at -48, where its right 52
            // pixels show; the copy at 4048 is skipped.
            if (x + o + r <= 0 || x + o - r >= width) continue;
            circle(c, x + o, y, r);
            c.fill();
        }
    }
    // A solid strip along the bottom closes gaps between the blobs. It runs to 1.02 of the height,
    // past the edge, so no transparent row is left there.
    c.fillRect(0, 0.82 * h, width, 0.2 * h);
    c.setGlobalAlpha(1);
    return image;
}

SpriteSet buildSprites(Canvas& factory) {
    SpriteSet set;
    for (int i = 0; i < 3; ++i) {
        // Frame 0 banks left, 1 is level and 2 banks right; the road renderer picks frames by
        // these indexes.
        set.player[i] = drawShip(factory, defaultShipColor, i - 1);
        for (std::size_t r = 0; r < set.rivals.size(); ++r)
            set.rivals[r][i] = drawShip(factory, rivalRoster[r].color, i - 1, 0.8);
    }
    set.rock = drawRock(factory);
    set.crystal = drawCrystal(factory);
    set.ring = drawRing(factory);
    // Index 0 holds the island with the tree and index 1 the one with the tower.
    set.islands = {drawIsland(factory, 1), drawIsland(factory, 2)};
    set.pillar = drawPillar(factory);
    return set;
}

void addRegionArt(Canvas& factory, SpriteSet& set, int region) {
    // The puff doubles as the mark that a region is done, so a repeated call returns at once. A
    // region out of range leaves the set as it was.
    if (region < 0 || region >= regionCount || set.clouds[region]) return;
    std::string_view cloud = regions[region].cloud;
    set.clouds[region] = drawCloudPuff(factory, cloud);
    // The seeds differ by region and by layer, so no two banks share their blobs. Layer 0 is the
    // paler one and is drawn first, behind layer 1.
    set.layers[region] = {drawCloudBank(factory, cloud, 11 + region, 360, 0.55),
                          drawCloudBank(factory, cloud, 97 + region, 300, 0.85)};
}

std::string fitIcon(Canvas& factory, const Canvas& image, int w, int h) {
    Image icon = makeSurface(factory, w, h);
    double iw = image.width(), ih = image.height();
    if (iw > 0 && ih > 0) {
        // The smaller ratio wins, so the whole image fits and keeps its shape. A 128 x 170 crystal
        // in 128 x 128 gets k = 0.753: full height, 96.4 wide, with 15.8 free on each side.
        double k = std::min(w / iw, h / ih);
        icon->drawImage(image, (w - iw * k) / 2, (h - ih * k) / 2, iw * k, ih * k);
    }
    return icon->toDataUrl();
}

namespace {

// The ship icon: the player's level frame, wider than the square icons.
std::string shipIcon(Canvas& factory, std::string_view color, double scale) {
    // The temporary ship image lives until the whole expression ends, so fitIcon can read it by
    // reference.
    return fitIcon(factory, *drawShip(factory, color, 0, 1, scale), pixelsFor(shipIconWidth, scale),
                   pixelsFor(shipIconHeight, scale));
}

std::string drawCoinIcon(Canvas& factory, double scale) {
    Image image = surfaceAt(factory, 128, 128, 64, 64, scale);
    Canvas& c = *image;
    circle(c, 0, 0, 50);
    fillWith(c, radial(c, {-15, -15}, 5, {0, 0}, 50, {{0, "#fff3b0"}, {0.7, "#e0a225"}, {1, "#8a5a1b"}}));
    strokeWith(c, 6, "#6b4708");

    c.setFillStyle("#8a5a1b");
    c.setFont("700 54px sans-serif");
    c.setTextAlign("center");
    c.setTextBaseline("middle");
    c.fillText(gameName.substr(0, 1), 0, 2);
    // The surface already measures 128 units square, the size of the square icons, so nothing has
    // to be fitted.
    return c.toDataUrl();
}

std::string drawTrophyIcon(Canvas& factory, double scale) {
    Image image = surfaceAt(factory, 128, 128, 64, 64, scale);
    Canvas& c = *image;
    c.setFillStyle("#ffcf4a");
    c.setStrokeStyle("#6b4708");
    c.setLineWidth(6);

    // Cup
    c.beginPath();
    c.moveTo(-36, -44);
    c.lineTo(36, -44);
    c.lineTo(30, 0);
    c.quadraticCurveTo(0, 26, -30, 0);
    c.closePath();
    c.fill();
    c.stroke();

    // The base is painted later from y 34 and covers the stem's last 2 units.
    c.fillRect(-8, 14, 16, 22);  // stem

    c.beginPath();  // base
    c.rect(-28, 34, 56, 12);
    c.fill();
    c.stroke();

    // Handles, half circles bulging away from the cup
    c.beginPath();
    // Angles run clockwise, so -1.5 to 1.5 passes 0, the right side, while 1.5 to 4.6 below passes
    // pi, the left side.
    c.arc(40, -24, 14, -1.5, 1.5);
    c.stroke();
    c.beginPath();
    c.arc(-40, -24, 14, 1.5, 4.6);
    c.stroke();
    return c.toDataUrl();
}

}  // namespace

// Written so that 0, a negative ratio and NaN all fail the test and give 1; 2.5 stays 2.5 and 4
// becomes 3.
double iconScale(double ratio) { return ratio > 1 ? std::min(ratio, maxIconScale) : 1.0; }

Icons iconsFor(double ratio, std::string_view shipColor) {
    Icons icons;
    icons.scale = iconScale(ratio);
    icons.shipColor = isHexColour(shipColor) ? shipColor : defaultShipColor;
    return icons;
}

// The result refers to a slot inside `icons`, or to a shared empty string for an unknown name, so
// it must not outlive `icons`. Its text changes when the slot is repainted.
const std::string& icon(Canvas& factory, Icons& icons, std::string_view name) {
    static const std::string none;
    const double scale = icons.scale;
    const int square = pixelsFor(squareIconSize, scale);
    // The spelled-out reference return type matters: without it the lambda would return a copy,
    // and icon would hand out a reference to a dead temporary.
    auto drawn = [](std::string& slot, auto draw) -> const std::string& {
        if (slot.empty()) slot = draw();
        return slot;
    };
    if (name == "ship") return drawn(icons.ship, [&] { return shipIcon(factory, icons.shipColor, scale); });
    if (name == "crystal")
        return drawn(icons.crystal, [&] { return fitIcon(factory, *drawCrystal(factory, scale), square, square); });
    if (name == "ring") return drawn(icons.ring, [&] { return fitIcon(factory, *drawRing(factory, scale), square, square); });
    if (name == "rock") return drawn(icons.rock, [&] { return fitIcon(factory, *drawRock(factory, scale), square, square); });
    if (name == "coin") return drawn(icons.coin, [&] { return drawCoinIcon(factory, scale); });
    if (name == "trophy") return drawn(icons.trophy, [&] { return drawTrophyIcon(factory, scale); });
    return none;
}

Icons buildIcons(Canvas& factory, double ratio, std::string_view shipColor) {
    Icons icons = iconsFor(ratio, shipColor);
    // Called for its side effect of filling the slots. A new icon needs its name here as well as a
    // branch in icon().
    for (std::string_view name : {"ship", "crystal", "ring", "rock", "coin", "trophy"}) icon(factory, icons, name);
    return icons;
}

void tintPlayerShip(Canvas& factory, SpriteSet& sprites, Icons& icons, std::string_view color) {
    if (!isHexColour(color)) color = defaultShipColor;
    for (int i = 0; i < 3; ++i) sprites.player[i] = drawShip(factory, color, i - 1);
    // Tells the road renderer that its pale ghost copies are out of date; without this step the
    // ghost would keep the old paint.
    ++sprites.playerPaint;
    icons.shipColor = color;
    // An icon not drawn yet stays empty: it will take the colour stored just above when icon()
    // first draws it.
    if (!icons.ship.empty()) icons.ship = shipIcon(factory, color, icons.scale);
}

void paintLookPreview(Canvas& factory, Canvas& target, double w, double h, const std::array<std::string, 3>& sky,
                      std::string_view shipColor) {
    Gradient g = target.createLinearGradient(0, 0, 0, h);
    target.addColorStop(g, 0, sky[2]);
    target.addColorStop(g, 0.55, sky[0]);
    target.addColorStop(g, 1, sky[1]);
    target.setFillStyle(g);
    target.fillRect(0, 0, w, h);
    target.releaseGradient(g);
    target.setGlobalAlpha(0.85);
    Image cloud = drawCloudPuff(factory, "#ffffff");
    // The puff overhangs the preview by a tenth of its width on both sides, so its round ends are
    // cut off and it reads as a bank.
    target.drawImage(*cloud, -0.1 * w, 0.62 * h, 1.2 * w, 0.5 * h);
    target.setGlobalAlpha(1);
    // The ship's picture is 256 x 170 units: drawn at the preview's pixel scale, wide as 70 % of it.
    const double side = 0.7 * w;
    // Gives two pixels per layout unit: w = 200 makes the ship 140 units wide and its picture 280
    // pixels. The lower limit of 0.25 keeps a usable picture when the preview is tiny.
    Image ship = drawShip(factory, shipColor, 0.4, 1, std::max(0.25, 2 * side / 256));
    target.drawImage(*ship, (w - side) / 2, 0.52 * h - side * 170 / 256 / 2, side, side * 170 / 256);
}

}  // namespace zl
