// A race in its middle, shared by the step benchmark and the allocation check: track 0 with
// its five rivals, driven by the bot at skill 1 for 20 s of race clock (the second lap begins).
#pragma once

#include <vector>

#include "race/bot.h"
#include "race/race.h"

namespace zl::bench {

inline double noRandom() { return 0.5; }  // skill 1 ignores the draws

inline Race midRace(double raceTime = 20) {
    Race race(trackDef(0));
    while (race.state != RaceState::done && race.t < raceTime) {
        race.update(1.0 / 60, botInput(race, 1, noRandom));
        race.events.clear();
    }
    return race;
}

// The bot's inputs for the next steps from this race, so that a benchmark times update alone.
inline std::vector<RaceInput> botInputs(Race race, int steps) {
    std::vector<RaceInput> inputs;
    for (int i = 0; i < steps && race.state != RaceState::done; ++i) {
        inputs.push_back(botInput(race, 1, noRandom));
        race.update(1.0 / 60, inputs.back());
        race.events.clear();
    }
    return inputs;
}

}  // namespace zl::bench
