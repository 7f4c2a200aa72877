// Colour texts: reading "#rrggbb" and writing "rgb(R,G,B)".
#include "render/colour.h"

#include <algorithm>

#include "platform/percent.h"

namespace zl {

// Turns "#rrggbb" texts into numeric channels for mixing and writes results back as text, rounding
// only at that last step.
bool isHexColour(std::string_view text) {
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return hexDigit(c) >= 0; });
}

Rgb parseHexColour(std::string_view hex) {
    if (!isHexColour(hex)) return {0, 0, 0};
    Rgb c{};
    // Two digits make one channel: in "#2ea9d5", 2e is 2 * 16 + 14 = 46.
    for (int k = 0; k < 3; ++k) c[k] = hexDigit(hex[1 + 2 * k]) * 16 + hexDigit(hex[2 + 2 * k]);
    return c;
}

std::string rgbText(const Rgb& c) {
    auto channel = [](double v) { return std::to_string(static_cast<int>(std::clamp(roundHalfUp(v), 0.0, 255.0))); };
    return "rgb(" + channel(c[0]) + "," + channel(c[1]) + "," + channel(c[2]) + ")";
}

}  // namespace zl
