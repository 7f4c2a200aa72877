// The static file server's path rule: which file under the root a request path names.
// A pure function over paths, so the rule is tested without a socket.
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

}  // namespace zl::server
