// Release version comparison for the self-updater.
#pragma once

#include <string_view>

namespace zl::host {

// Whether version a is newer than version b: the first three dot-separated parts compared as
// numbers (a missing or non-numeric part counts as 0); later parts are ignored.
bool newerVersion(std::string_view a, std::string_view b);

}  // namespace zl::host
