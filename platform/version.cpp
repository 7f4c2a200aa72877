#include "platform/version.h"

#include <algorithm>

namespace zl {

namespace {

// The digits of one part without leading zeros: decimal digits only ("10", "007"); anything else
// ("rc1", "", "-1") counts as 0, the empty text. Compared as digit texts, so that no run of digits
// is too long to compare exactly.
std::string_view partDigits(std::string_view part) {
    for (char c : part)
        if (c < '0' || c > '9') return {};
    part.remove_prefix(std::min(part.size(), part.find_first_not_of('0')));
    return part;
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
        const std::string_view pa = partDigits(nthPart(a, i));
        const std::string_view pb = partDigits(nthPart(b, i));
        if (pa.size() != pb.size()) return pa.size() > pb.size();
        if (pa != pb) return pa > pb;
    }
    return false;
}

}  // namespace zl
