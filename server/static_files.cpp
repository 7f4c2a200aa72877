// The static file server's path and type rules (see static_files.h).
#include "server/static_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace zl::server {
namespace fs = std::filesystem;

namespace {

// The request path as a relative path of plain names (empty and "." segments dropped),
// or nullopt when a segment climbs ("..") or a byte could be read as a separator or an end.
std::optional<fs::path> relativeName(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path relative;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string_view segment = path.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (!segment.empty() && segment != ".") relative /= fs::path(segment);
        start = end + 1;
    }
    if (relative.empty() || path.back() == '/') relative /= "index.html";
    return relative;
}

// True when `inner` is `outer` or lies below it (both canonical).
bool within(const fs::path& outer, const fs::path& inner) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

}  // namespace

std::optional<fs::path> resolveRequest(const fs::path& root, std::string_view requestPath) {
    auto relative = relativeName(requestPath);
    if (!relative) return std::nullopt;
    std::error_code error;
    fs::path canonicalRoot = fs::canonical(root, error);
    if (error) return std::nullopt;
    // Links inside the root may point anywhere: judge the file by where it really is.
    fs::path file = fs::canonical(canonicalRoot / *relative, error);
    if (error || !within(canonicalRoot, file) || !fs::is_regular_file(file, error)) return std::nullopt;
    return file;
}

std::string_view contentType(const fs::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types{{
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
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".map", "application/json"},
    }};
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (auto [ext, type] : types)
        if (ext == extension) return type;
    return "application/octet-stream";
}

}  // namespace zl::server
