// A finished race in the progress record: coins, the best place and time, the next track
// opened, the daily record and the season points, as one pure rule. The race controller hands
// it the save data and the player's finish, and stores and shows what comes out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/save.h"
#include "race/race.h"

namespace zl {

// One ship's line in the standings of a finished race.
struct Standing {
    std::string name;    // "You" for the player
    std::string colour;  // #rrggbb; empty for the player's ship
    double time = 0;     // finish time, s; 0: still racing when the standings were taken
    bool player = false;
};

// What the race controller hands the results screen.
struct RaceResult {
    TrackDef def{};
    int place = 0;
    double time = 0;  // finish time, s
    int coins = 0;    // earned by this race
    int crystals = 0;
    int hits = 0;
    bool best = false;      // a new best time
    bool daily = false;     // the daily sprint
    double dailyBest = 0;   // today's best daily time after this race, s
    bool newTrack = false;  // this finish opened the next track
    std::optional<double> ghostGap{};  // raced beside a ghost: seconds behind it at the line, negative ahead
    bool newGhost = false;             // stored as the ghost of the next daily sprint
    std::vector<Standing> standings{};  // every ship in finishing order; empty without rivals
    std::vector<double> laps{};         // the player's lap times, s
};

struct FinishOutcome {
    SaveData save;     // the record after this race
    RaceResult result;
    int seasonPoints = 0;  // for the seasonal layer
};

// The ships of a race in finishing order: finishers by time (the player first on a tie, as the
// race places them), then the ships still racing by distance covered.
std::vector<Standing> standings(const Race& race);
// Each lap's time from the race clock at each lap line.
std::vector<double> lapSplits(const std::vector<double>& lineTimes);

// Season points for a finish: 8 for a win, 5 for 2nd and 3rd, 3 otherwise; +4 on the daily sprint.
int seasonPoints(int place, bool daily);

// The player's finish on the race of `def` (index below 0: the daily sprint), on the UTC day `today`.
FinishOutcome recordFinish(SaveData save, const TrackDef& def, const PlayerState& player, std::string_view today);

}  // namespace zl
