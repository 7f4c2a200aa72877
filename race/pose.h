// Where the ships stand, apart from the race's rules. A frame is drawn between two ticks:
// blending the poses of the last two keeps the picture smooth on displays faster than the tick,
// and the race itself is never touched for it.
#pragma once

#include <array>
#include <cstddef>

#include "race/race.h"

namespace zl {

struct ShipPlace {
    double z = 0, x = 0;  // distance along the track and lateral position, as in the race
};

struct RacePose {
    ShipPlace player;
    std::array<ShipPlace, rivalCount> cars{};  // in the race's roster order
    std::size_t carCount = 0;
};

RacePose poseOf(const Race& race);
ShipPlace blend(ShipPlace from, ShipPlace to, double alpha);  // alpha 0: from, 1: to
RacePose blend(const RacePose& from, const RacePose& to, double alpha);

}  // namespace zl
