// Whole-shape paths over the Canvas port, shared by everything that draws pictures by code
// (the race art, the motif painter). Each starts a new path; the caller fills or strokes it.
#pragma once

#include <numbers>

#include "platform/canvas.h"

namespace zl {

inline void circle(Canvas& c, double x, double y, double r) {
    c.beginPath();
    c.arc(x, y, r, 0, 2 * std::numbers::pi);
}

inline void ellipse(Canvas& c, double x, double y, double rx, double ry, double rotation = 0) {
    c.beginPath();
    c.ellipse(x, y, rx, ry, rotation, 0, 2 * std::numbers::pi);
}

}  // namespace zl
