// Comparing dotted version texts ("0.2.10" against "0.2.9"), as the update checks need it.
#pragma once

#include <string_view>

namespace zl {

// Whether a is newer than b. The first three dot-separated parts are read as numbers (a missing or
// non-numeric part counts as 0) and compared in order; parts after the third are ignored.
bool newerVersion(std::string_view a, std::string_view b);

}  // namespace zl
