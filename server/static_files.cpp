// The static file server's rules (see static_files.h).
#include "server/static_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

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

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(uint8_t(c)));
    return out;
}

// The weight of one Accept-Encoding entry's parameters: its q (0 to 1), 1 when not given, 0 when
// unreadable (an entry the server cannot read is not a promise to accept anything).
double weight(std::string_view parameters) {
    double q = 1;
    while (!parameters.empty()) {
        size_t end = std::min(parameters.find(';'), parameters.size());
        std::string_view parameter = trimmed(parameters.substr(0, end));
        parameters.remove_prefix(std::min(end + 1, parameters.size()));
        if (parameter.size() < 2 || std::tolower(uint8_t(parameter[0])) != 'q' || parameter[1] != '=') continue;
        std::string_view value = parameter.substr(2);
        auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), q);
        if (error != std::errc() || rest != value.data() + value.size() || !(q >= 0 && q <= 1)) return 0;
    }
    return q;
}

}  // namespace

Encoding chooseEncoding(std::string_view acceptEncoding, bool haveBrotli, bool haveGzip) {
    double brotli = -1, gzip = -1, any = -1;  // -1: not named
    while (!acceptEncoding.empty()) {
        size_t end = std::min(acceptEncoding.find(','), acceptEncoding.size());
        std::string_view entry = acceptEncoding.substr(0, end);
        acceptEncoding.remove_prefix(std::min(end + 1, acceptEncoding.size()));
        size_t semicolon = std::min(entry.find(';'), entry.size());
        std::string coding = lowered(trimmed(entry.substr(0, semicolon)));
        double q = weight(entry.substr(std::min(semicolon + 1, entry.size())));
        if (coding == "br") brotli = q;
        else if (coding == "gzip" || coding == "x-gzip") gzip = q;
        else if (coding == "*") any = q;
    }
    if (brotli < 0) brotli = std::max(any, 0.0);
    if (gzip < 0) gzip = std::max(any, 0.0);
    if (!haveBrotli) brotli = 0;
    if (!haveGzip) gzip = 0;
    if (brotli > 0 && brotli >= gzip) return Encoding::brotli;
    if (gzip > 0) return Encoding::gzip;
    return Encoding::identity;
}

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
