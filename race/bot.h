// botInput: the automatic pilot of the player's ship (the attract demo and the debug
// autopilot). It produces exactly what a player produces, a RaceInput, and changes nothing.
#pragma once

#include <functional>

#include "race/race.h"

namespace zl {

// random gives uniform numbers in [0, 1); each call draws exactly four of them. The caller
// chooses the source: a seeded one replays a race, the platform's one plays a fresh one.
RaceInput botInput(const Race& race, double skill, const std::function<double()>& random);

}  // namespace zl
