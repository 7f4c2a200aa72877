// Poses of a race and their blend between two ticks.
#include "race/pose.h"

#include <algorithm>

namespace zl {

// poseOf copies ship positions into a fixed array, leaving out cars that do not fit, and blend
// mixes two such copies linearly without clamping alpha.
RacePose poseOf(const Race& race) {
    RacePose pose;
    pose.player = {race.p.z, race.p.x};
    pose.carCount = std::min(race.cars.size(), pose.cars.size());
    for (std::size_t i = 0; i < pose.carCount; ++i) pose.cars[i] = {race.cars[i].z, race.cars[i].x};
    return pose;
}

ShipPlace blend(ShipPlace from, ShipPlace to, double alpha) {
    return {from.z + (to.z - from.z) * alpha, from.x + (to.x - from.x) * alpha};
}

RacePose blend(const RacePose& from, const RacePose& to, double alpha) {
    // Starting from the later pose keeps its carCount, and a car missing from the earlier one
    // stands unblended.
    RacePose pose = to;
    pose.player = blend(from.player, to.player, alpha);
    for (std::size_t i = 0; i < std::min(from.carCount, to.carCount); ++i)
        pose.cars[i] = blend(from.cars[i], to.cars[i], alpha);
    return pose;
}

}  // namespace zl
