// The content security policy that comes with the entry document: everything from our own
// origin, scripts only when they are ours (by hash), connections only to the named origins.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zl::host {

struct PolicyInputs {
    std::span<const std::string_view> scriptHashes;  // "sha256-<base64>" each
    std::span<const std::string_view> connectOrigins;  // e.g. the maker's site, the game server
};

std::string contentSecurityPolicy(const PolicyInputs& inputs);

// "sha256-" followed by the base64 SHA-256 of the bytes: a script-src hash source.
std::string scriptHashSource(std::string_view bytes);

}  // namespace zl::host
