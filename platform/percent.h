// Hex digits, and percent-decoding of URL parts (%XX escapes) for the server's request paths and
// the host's checks on addresses it hands to other programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zl {

int hexDigit(char c);  // 0..15, or -1 for a character that is no hex digit

// Every %XX escape decoded; none when a % is not followed by two hex digits.
std::optional<std::string> percentDecoded(std::string_view text);
// Likewise, a broken escape kept as it is.
std::string percentDecodedLoosely(std::string_view text);

}  // namespace zl
