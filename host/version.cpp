// Release version comparison for the self-updater.
#include "host/version.h"

#include <array>
#include <charconv>

namespace zl::host {

namespace {

std::array<long, 3> leadingParts(std::string_view text) {
    std::array<long, 3> parts{};
    // Parts not reached before the break stay 0: "0.2" gives {0, 2, 0}.
    for (long& part : parts) {
        size_t dot = text.find('.');
        std::string_view piece = text.substr(0, dot);
        long value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The number must fill the whole piece, so "0.2.4-beta" reads as {0, 2, 0}.
        part = (error == std::errc() && end == piece.data() + piece.size() && !piece.empty()) ? value : 0;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

}  // namespace

bool newerVersion(std::string_view a, std::string_view b) {
    // Arrays compare from the first part on, as numbers: 0.10.0 is newer than 0.9.9.
    return leadingParts(a) > leadingParts(b);
}

}  // namespace zl::host
