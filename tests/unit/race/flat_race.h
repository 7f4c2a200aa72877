// A race on track 0's road made straight and empty, past its countdown: a rule of the race or
// of the bot then acts alone on whatever a test puts on the road.
#pragma once

#include "race/race.h"

namespace zl::test {

inline Race flatRace(const TrackDef& def = trackDef(0), Perks perks = {}) {
    Race race(def, perks);
    for (Segment& s : race.segs) {
        s.curve = 0;
        s.objs.clear();
    }
    race.state = RaceState::race;
    race.count = 0;
    return race;
}

}  // namespace zl::test
