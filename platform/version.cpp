#include "platform/version.h"

namespace zl {

namespace {

// The value of one part: decimal digits only ("10", "007"); anything else ("rc1", "", "-1")
// counts as 0. Read as a double so that a long run of digits cannot wrap around.
double partValue(std::string_view part) {
    if (part.empty()) return 0;
    double value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The n-th dot-separated part of text (0-based); empty when there are fewer parts.
std::string_view nthPart(std::string_view text, int n) {
    for (int i = 0; i < n; ++i) {
        std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) return {};
        text.remove_prefix(dot + 1);
    }
    return text.substr(0, text.find('.'));
}

}  // namespace

bool newerVersion(std::string_view a, std::string_view b) {
    for (int i = 0; i < 3; ++i) {
        const double pa = partValue(nthPart(a, i));
        const double pb = partValue(nthPart(b, i));
        if (pa != pb) return pa > pb;
    }
    return false;
}

}  // namespace zl
