// The procedural art: every race image and menu icon, drawn by code into off-screen surfaces
// once at boot (and the player's ship again when its paint changes). Nothing here runs per frame.
// The caller owns what is built: one SpriteSet and one Icons for the life of the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "render/sprites.h"

namespace zl {

inline constexpr std::string_view defaultShipColor = "#2ea9d5";

// The small menu pictures, each a PNG data: address; empty until built.
struct Icons {
    std::string ship;     // 160 x 106, the player's level frame
    std::string crystal;  // 128 x 128
    std::string ring;     // 128 x 128
    std::string rock;     // 128 x 128
    std::string coin;     // 128 x 128
    std::string trophy;   // 128 x 128
};

// Moves a #rrggbb colour toward white (t > 0) or black (t < 0); t in -1..1.
// Gives "rgb(R,G,B)". A text that is not #rrggbb reads as black.
std::string shade(std::string_view color, double t);

// A new transparent surface made through `factory` (any surface of the platform).
Image makeSurface(Canvas& factory, int w, int h);
inline Image makeSurface(Canvas& factory, int w) { return makeSurface(factory, w, w); }

// bank -1 banks left, +1 right; glow scales the engine glow (rivals 0.8).
Image drawShip(Canvas& factory, std::string_view color, double bank, double glow = 1);
Image drawRock(Canvas& factory);
Image drawCrystal(Canvas& factory);
Image drawRing(Canvas& factory);
Image drawIsland(Canvas& factory, int variant);  // odd: with a tree, even: with a tower
Image drawPillar(Canvas& factory);
Image drawCloudPuff(Canvas& factory, std::string_view color);
// 2048 wide and `height` high, wrapping seamlessly left to right.
Image drawCloudBank(Canvas& factory, std::string_view color, std::uint32_t seed, int height, double alpha);

SpriteSet buildSprites(Canvas& factory);
Icons buildIcons(Canvas& factory, const SpriteSet& sprites);

// The image scaled to fit w x h, centred, encoded as PNG.
std::string fitIcon(Canvas& factory, const Canvas& image, int w = 128, int h = 128);

// Repaints the player's three frames in `color` (a look's base colour; not #rrggbb: the default)
// and, once the icons exist, the ship icon with them.
void tintPlayerShip(Canvas& factory, SpriteSet& sprites, Icons& icons, std::string_view color = defaultShipColor);

}  // namespace zl
