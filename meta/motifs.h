// The motif painter: the thirteen small emblems that seasons and looks name (a snowflake, a
// blossom, a pumpkin, ...), and the square tile that pictures a season or a look in the meta
// panel. Pure drawing on any Canvas: no state, no platform, nothing per frame of its own.
#pragma once

#include <string_view>

#include "meta/palette.h"
#include "platform/canvas.h"

namespace zl {

inline constexpr std::string_view tileGold = "#ffe48a";  // the border of deluxe and supporter tiles

// Starts a new path tracing a star with `points` tips of radius r and notches of radius
// r * inner, the first tip straight up, and closes it. Only traces: the caller fills.
void starPath(Canvas& ctx, double cx, double cy, double r, int points = 5, double inner = 0.45);

// Whether the name is one of the thirteen motifs.
bool isMotif(std::string_view motif);

// Draws the motif centred on (x, y), `size` its reach from the centre, in colour with colour2
// for its second part, and leaves the drawing state as it found it. A name outside the
// thirteen draws nothing. `opacity` is the global opacity the caller has set: the lantern's
// halo is drawn relative to it and puts it back afterwards.
void paintMotif(Canvas& ctx, std::string_view motif, double x, double y, double size, std::string_view colour,
                std::string_view colour2, double opacity = 1);
inline void paintMotif(Canvas& ctx, std::string_view motif, double x, double y, double size,
                       std::string_view colour) {
    paintMotif(ctx, motif, x, y, size, colour, colour);
}

// Paints a w x h tile (layout pixels; the caller scales for the display): the palette's
// gradient on a rounded square, a gold border for the styles "deluxe" and "supporter", a faint
// scatter of small motifs and the motif large in the middle.
void paintItemTile(Canvas& ctx, double w, double h, const Palette& palette, std::string_view motif,
                   std::string_view style);

}  // namespace zl
