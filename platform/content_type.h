// The content type of a served file, from its name: one table for every server of the game's
// files (the local web server and the desktop host's embedded files).
#pragma once

#include <string_view>

namespace zl {

// "application/octet-stream" for a name without a known extension; the extension's case is ignored.
std::string_view contentType(std::string_view path);

}  // namespace zl
