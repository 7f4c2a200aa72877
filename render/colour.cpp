// Colour texts: reading "#rrggbb" and writing "rgb(R,G,B)".
#include "render/colour.h"

#include <algorithm>

namespace zl {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Rgb parseHexColour(std::string_view hex) {
    if (hex.size() != 7 || hex[0] != '#') return {0, 0, 0};
    Rgb c{};
    for (int k = 0; k < 3; ++k) {
        int hi = hexDigit(hex[1 + 2 * k]), lo = hexDigit(hex[2 + 2 * k]);
        if (hi < 0 || lo < 0) return {0, 0, 0};
        c[k] = hi * 16 + lo;
    }
    return c;
}

std::string rgbText(const Rgb& c) {
    auto channel = [](double v) { return std::to_string(static_cast<int>(std::clamp(roundHalfUp(v), 0.0, 255.0))); };
    return "rgb(" + channel(c[0]) + "," + channel(c[1]) + "," + channel(c[2]) + ")";
}

}  // namespace zl
