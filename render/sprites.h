// SpriteSet: the race's pre-drawn images, built by the art (render/art.h) and only scaled and
// placed by the road renderer. Each image is an off-screen Canvas surface. A region's clouds are
// made when a race there is first drawn (addRegionArt): the menus need one region's, not four.
#pragma once

#include <array>
#include <memory>

#include "platform/canvas.h"
#include "race/catalogue.h"

namespace zl {

using Image = std::unique_ptr<Canvas>;
using ShipFrames = std::array<Image, 3>;  // 0 banked left, 1 level, 2 banked right

struct SpriteSet {
    ShipFrames player;                                  // default colour or the equipped look's
    int playerPaint = 0;  // counts repaints of the player's ship: what was made from an older one is stale
    std::array<ShipFrames, 5> rivals;                   // roster order, engine glow 0.8
    Image rock;
    Image crystal;
    Image ring;
    std::array<Image, 2> islands;                       // 0 with a tree, 1 with a tower
    Image pillar;
    std::array<Image, regionCount> clouds;              // one cloud puff per region; empty until made
    std::array<std::array<Image, 2>, regionCount> layers;  // per region: 0 far bank, 1 near bank
};

}  // namespace zl
