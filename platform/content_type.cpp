// The table of content types by file extension.
#include "platform/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace zl {

// Lowercases the text from the path's last dot and looks it up in a fixed table, falling back to
// the generic binary type.
std::string_view contentType(std::string_view path) {
    // The array size must follow the rows: too small fails to compile, too large adds empty pairs.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
    }};
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "v1.2/readme" has its dot at 2, its
    // slash at 4, so no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string extension(path.substr(dot));
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : types)
        if (suffix == extension) return type;
    return "application/octet-stream";
}

}  // namespace zl
