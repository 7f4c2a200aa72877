// Texts between the game and the page's glue: a text crosses as its bytes and their length;
// a text the glue hands in is a buffer from zl_web_alloc that its receiver takes over.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace zl {

inline int byteLength(std::string_view text) { return static_cast<int>(text.size()); }

// Copies out a text the glue allocated and frees its buffer; nullptr gives an empty text.
inline std::string adoptText(char* text, int length) {
    if (!text) return {};
    std::string out(text, static_cast<std::size_t>(length));
    std::free(text);
    return out;
}

}  // namespace zl
