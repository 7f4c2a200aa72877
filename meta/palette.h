// A look's five colours, as the seasons document and the catalogue write them (#rrggbb).
// Shared by the catalogue, the motif painter and the panel's views.
#pragma once

#include <string>

namespace zl {

struct Palette {
    std::string base, deep, light, accent, glow;
    bool operator==(const Palette&) const = default;
};

}  // namespace zl
