// The static file server's path rule (see static_files.h).
#include "server/static_files.h"

#include <algorithm>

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

}  // namespace zl::server
