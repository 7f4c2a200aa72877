// A race on a road made straight and empty, past its countdown: a rule of the race or of the bot
// then acts alone on whatever a test lays on the road before the race is made.
#pragma once

#include "race/race.h"

namespace zl::test {

// The road of a TrackDef (track 0 unless told) with its bends and objects taken away.
inline std::vector<Segment> flatRoad(const TrackDef& def = trackDef(0)) {
    std::vector<Segment> road = generateTrack(def);
    for (Segment& s : road) {
        s.curve = 0;
        s.objs.clear();
    }
    return road;
}

inline Race flatRace(const TrackDef& def = trackDef(0), Perks perks = {}, std::vector<Segment> road = {}) {
    Race race(def, road.empty() ? flatRoad(def) : std::move(road), perks);
    race.state = RaceState::race;
    race.count = 0;
    return race;
}

}  // namespace zl::test
