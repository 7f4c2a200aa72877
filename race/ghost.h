// A recorded run: the inputs a finished race consumed, one per tick from its start, stored small
// (the daily sprint's ghost, "zephlark.ghost.v1") and driven again: beside a later race on the same
// track, or alone to check that the inputs give the time the record claims. A race is exact in
// every build, so the same inputs on the same track and ship give the same line and the same
// finish time; a record that does not is no run of that track. No storage and no drawing here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/race.h"

namespace zl {

// Steering reaches a race in hundredths, so what a race consumed is exactly what is stored.
inline constexpr int steerSteps = 100;
RaceInput steppedInput(const RaceInput& input);

// Fifteen minutes of ticks: far beyond any daily sprint, and a bound on what a stored text can
// make a decoder build.
inline constexpr std::size_t maxGhostTicks = 60 * 900;

// Version 2: the road of version 1 was laid with the C library's cosine, which was not the same
// road in every build.
inline constexpr int ghostVersion = 2;

struct GhostRecord {
    int v = ghostVersion;
    std::string day;         // UTC date key (YYYY-MM-DD) of the run
    std::uint32_t seed = 0;  // its track's seed
    int laps = 0;
    Perks perks;             // the ship it was driven with
    double time = 0;         // finish time, s
    std::vector<RaceInput> inputs;  // one per tick from the start; steering in hundredths

    bool operator==(const GhostRecord&) const = default;
};

// Every tick's steering as runs of equal values, each written as its change from the run before
// and its length, in numbers of five-bit digits over a 64-letter alphabet that JSON never
// escapes: a tick of a steady drag costs one letter, a held key a few letters per press.
std::string encodeSteering(const std::vector<RaceInput>& inputs);
// Steering only (no boosts); none when the text is not such a code or holds over maxGhostTicks.
std::optional<std::vector<RaceInput>> decodeSteering(std::string_view text);

std::string writeGhost(const GhostRecord& record);
// None for text that is not a whole record of this version with sound values.
std::optional<GhostRecord> readGhost(std::string_view text);

// The track a record was driven on: its day's daily sprint, or else the catalogue track, whose
// seed and laps it names; none when neither is.
std::optional<TrackDef> ghostTrack(const GhostRecord& record);

// A run of `start` driven by `hands` (a function of the race giving this tick's input) to its
// finish, or to maxGhostTicks; the record's time stays 0 when it did not finish.
template <class Hands>
GhostRecord recordRun(const Race& start, std::string day, Hands hands) {
    Race race = start;
    GhostRecord record;
    record.day = std::move(day);
    record.seed = start.def.seed;
    record.laps = start.laps;
    record.perks = start.perks;
    while (race.state != RaceState::done && record.inputs.size() < maxGhostTicks) {
        record.inputs.push_back(steppedInput(hands(race)));
        race.update(tickSeconds, record.inputs.back());
        race.events.clear();
    }
    record.time = race.p.finished;
    return record;
}

// A record driven again alone, from a fresh race of its track with its perks.
struct RunReplay {
    Race race;              // where the inputs left it
    std::size_t ticks = 0;  // inputs driven: all of them, or those up to the finish
    bool exact = false;     // the last input crossed the line at exactly the record's time
};
RunReplay replayRun(const Race& start, const GhostRecord& record);

// A stored run driven again: the hidden race advances one recorded input per tick of the player's.
class Ghost {
public:
    // The ghost of `record` on `start` (a fresh race of its track with its perks); none when its
    // inputs do not finish that race at exactly the recorded time.
    static std::optional<Ghost> replay(const Race& start, GhostRecord record);

    void tick();  // the next recorded input; nothing once the run is over
    const Race& race() const { return race_; }
    const GhostRecord& record() const { return record_; }
    // Seconds the player trails the ghost, negative when ahead: the difference of the moments both
    // reached the player's distance, and of the finish times once the player is over the line.
    double gap(const Race& player) const;

private:
    struct Mark {
        double t = 0, z = 0;  // race clock and distance after a tick
    };
    Ghost(Race race, GhostRecord record, std::vector<Mark> path);

    Race race_;
    GhostRecord record_;
    std::vector<Mark> path_;  // the whole run, one mark per tick
    std::size_t next_ = 0;    // the next input to drive
};

}  // namespace zl
