// The procedural art: every race image and menu icon, drawn by code into off-screen surfaces
// at boot (and the player's ship again when its paint changes, a region's clouds when a race there
// is first drawn). Nothing here runs per frame.
// The caller owns what is built: one SpriteSet and one Icons for the life of the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "render/sprites.h"

namespace zl {

inline constexpr std::string_view defaultShipColor = "#2ea9d5";

// The small menu pictures, each a PNG data: address; empty until built. Each is drawn at
// `scale` pixels per layout unit (the display's pixel ratio), so the screens show it sharp.
inline constexpr int shipIconWidth = 220, shipIconHeight = 146;  // the largest the menus show it
inline constexpr int squareIconSize = 128;
inline constexpr double maxIconScale = 3;

struct Icons {
    double scale = 1;                                   // pixels per layout unit, 1 to maxIconScale
    std::string shipColor{defaultShipColor};            // the ship icon's paint
    std::string ship;     // shipIconWidth x shipIconHeight units, the player's level frame
    std::string crystal;  // squareIconSize units square
    std::string ring;
    std::string rock;
    std::string coin;
    std::string trophy;
};

// Moves a #rrggbb colour toward white (t > 0) or black (t < 0); t in -1..1.
// Gives "rgb(R,G,B)". A text that is not #rrggbb reads as black.
std::string shade(std::string_view color, double t);

// A new transparent surface made through `factory` (any surface of the platform).
Image makeSurface(Canvas& factory, int w, int h);
inline Image makeSurface(Canvas& factory, int w) { return makeSurface(factory, w, w); }
// The pixels that `units` take at `scale` pixels per unit (at least one).
int pixelsFor(int units, double scale);

// bank -1 banks left, +1 right; glow scales the engine glow (rivals 0.8). `scale` draws the
// images of the icons finer (pixels per unit); the race's sprites are drawn at 1.
Image drawShip(Canvas& factory, std::string_view color, double bank, double glow = 1, double scale = 1);
Image drawRock(Canvas& factory, double scale = 1);
Image drawCrystal(Canvas& factory, double scale = 1);
Image drawRing(Canvas& factory, double scale = 1);
Image drawIsland(Canvas& factory, int variant);  // odd: with a tree, even: with a tower
Image drawPillar(Canvas& factory);
Image drawCloudPuff(Canvas& factory, std::string_view color);
// 2048 wide and `height` high, wrapping seamlessly left to right.
Image drawCloudBank(Canvas& factory, std::string_view color, std::uint32_t seed, int height, double alpha);

// Every sprite but the regions' clouds, which addRegionArt makes for one region when it is
// first drawn (a region's clouds are the largest pictures: 2048 pixels wide).
SpriteSet buildSprites(Canvas& factory);
void addRegionArt(Canvas& factory, SpriteSet& set, int region);
// The icons' pixels per layout unit on a display of this pixel ratio: the ratio, kept within 1
// (also for an unknown ratio) and maxIconScale.
double iconScale(double ratio);
// The icons for a display of this pixel ratio, the ship in `shipColor` (not #rrggbb: the default).
Icons buildIcons(Canvas& factory, double ratio = 1, std::string_view shipColor = defaultShipColor);
// The same with none drawn yet: each is drawn by `icon` when a screen first shows it.
Icons iconsFor(double ratio, std::string_view shipColor = defaultShipColor);
// The named icon ("ship", "crystal", "ring", "rock", "coin", "trophy"), drawn into `icons` the
// first time it is asked for; empty for any other name.
const std::string& icon(Canvas& factory, Icons& icons, std::string_view name);

// The image scaled to fit w x h, centred, encoded as PNG.
std::string fitIcon(Canvas& factory, const Canvas& image, int w = 128, int h = 128);

// Repaints the player's three frames in `color` (a look's base colour; not #rrggbb: the default)
// and, once the icons exist, the ship icon at the icons' scale.
void tintPlayerShip(Canvas& factory, SpriteSet& sprites, Icons& icons, std::string_view color = defaultShipColor);

// A look as the race shows it, for the shop's preview: the sky (colours in a region's sky roles:
// 0 at 55 %, 1 bottom, 2 top) with a cloud bank, and the player's ship in `shipColor` flying over
// it, drawn on `target` across w x h layout units.
void paintLookPreview(Canvas& factory, Canvas& target, double w, double h, const std::array<std::string, 3>& sky,
                      std::string_view shipColor);

}  // namespace zl
