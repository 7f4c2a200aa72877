// The static file server's rules: which file under the root a request path names, and which
// of its copies (Brotli, gzip, as it is) a browser gets. Pure functions, tested without a socket.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zl::server {

// The file under `root` that the (already percent-decoded) request path names: "/" and any
// path ending in "/" name that folder's index.html. Nothing outside the root is ever named:
// ".." segments, backslashes, NUL bytes and links that lead out of the root give nullopt.
// A path that names nothing existing gives nullopt too.
std::optional<std::filesystem::path> resolveRequest(const std::filesystem::path& root, std::string_view requestPath);

// The content codings a file of the web build may be sent in: the build writes its Brotli and
// gzip copies beside it (name.br, name.gz).
enum class Encoding { identity, gzip, brotli };

// The coding to send for a request's Accept-Encoding among the copies at hand: the one the
// browser weighs highest, Brotli before gzip when they weigh the same. A coding weighed q=0, or
// not named while no "*" is, is refused; without any acceptable copy the file goes as it is.
Encoding chooseEncoding(std::string_view acceptEncoding, bool haveBrotli, bool haveGzip);

}  // namespace zl::server
