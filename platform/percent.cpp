/*
 * Turns %XX escapes back into bytes in one left-to-right pass, so decoded text is not scanned
 * again: %2541 gives %41. Both public decoders share one loop, and its strict flag picks what a
 * broken escape does.
 */
#include "platform/percent.h"

namespace zl {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

namespace {

// The decoded text; a broken escape ends it (strict) or stays as it is.
std::optional<std::string> decode(std::string_view text, bool strict) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters after the %: %2F gives 2 * 16 + 15 = 47, a slash.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (text[i] == '%' && strict) {
            return std::nullopt;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text) { return decode(text, true); }

// Loose decoding has no path to nullopt, so the dereference holds.
std::string percentDecodedLoosely(std::string_view text) { return *decode(text, false); }

}  // namespace zl
