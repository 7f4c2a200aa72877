// Colour texts: reading "#rrggbb" into channels and writing "rgb(R,G,B)". Shared by the
// renderer's fog palettes and anything else that mixes colours ahead of drawing.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace zl {

using Rgb = std::array<double, 3>;

// True for "#rrggbb" in either case.
bool isHexColour(std::string_view text);

// The three channels of "#rrggbb"; anything unreadable reads as black.
Rgb parseHexColour(std::string_view hex);

// "rgb(R,G,B)" with each channel rounded half up and clamped to 0..255.
std::string rgbText(const Rgb& c);

// Rounding to the nearest integer with halves upward, as all of the game's drawing rounds.
inline double roundHalfUp(double v) { return std::floor(v + 0.5); }

}  // namespace zl
