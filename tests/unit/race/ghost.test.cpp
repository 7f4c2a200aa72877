// A recorded run: its steering code, and its replay, which gives the recorded time only for the
// record as it was driven.
#include <cmath>

#include <gtest/gtest.h>

#include "race/bot.h"
#include "race/ghost.h"

namespace zl {
namespace {

// Two promises of a recorded run are tested: its steering code gives back each tick as
// steppedInput rounds it, and its replay is exact just for the record as it was driven. shakyRun
// drives a bot race with noise and returns the record; replaysToItsTime rebuilds the track from
// that record and plays the inputs into a new race. The tamper cases each change one copy of a
// good record and expect the replay to fail, with firstBoost finding a boost press that mattered.
TEST(GhostSteering, CodeKeepsEveryTickInHundredths) {
    auto ticks = [](std::initializer_list<std::pair<double, int>> runs) {
        std::vector<RaceInput> out;
        for (auto [steer, count] : runs) out.insert(out.end(), static_cast<std::size_t>(count), RaceInput{steer, false});
        return out;
    };
    std::vector<RaceInput> drag;  // a finger sliding to and fro, a new value nearly every tick
    // Each tick moves the angle by 1/40, so the steering changes by at most 0.8 / 40 = 0.02 a
    // tick. Long runs of one value are rare here, and the limit of 600 letters allows one letter a
    // tick on average.
    for (int i = 0; i < 600; ++i) drag.push_back({std::sin(i / 40.0) * 0.8, false});
    struct Case {
        const char* name;
        std::vector<RaceInput> inputs;
        std::size_t atMost;  // letters
    };
    // The held keys cover 180 + 200 + 3 + 700 + 1 = 1084 ticks in at most 20 letters, which only
    // works if a run of equal values costs far less than a letter a tick.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"held keys", ticks({{0, 180}, {1, 200}, {0, 3}, {-1, 70000 / 100}, {1, 1}}), 20},
        {"full swings every tick", ticks({{-1, 1}, {1, 1}, {-1, 1}, {1, 1}}), 12},
        {"odd values round to hundredths", ticks({{0.333, 2}, {-0.666, 1}, {7, 1}, {-0.005, 1}}), 12},
        {"a drag", drag, 600},
    };
    for (const Case& c : cases) {
        const std::string code = encodeSteering(c.inputs);
        EXPECT_LE(code.size(), c.atMost) << c.name;
        EXPECT_EQ(code.find_first_of("\"\\"), std::string::npos) << c.name;
        auto decoded = decodeSteering(code);
        ASSERT_TRUE(decoded) << c.name;
        ASSERT_EQ(decoded->size(), c.inputs.size()) << c.name;
        // The measure is the stepped input, not the raw one: 0.333 has to come back as 0.33, and 7
        // as full lock.
        for (std::size_t i = 0; i < decoded->size(); ++i)
            ASSERT_EQ((*decoded)[i], steppedInput(c.inputs[i])) << c.name << " tick " << i;
    }
    EXPECT_EQ(steppedInput({0.333, true}), (RaceInput{0.33, true}));
    EXPECT_EQ(steppedInput({-7, false}).steer, -1);
}

// The bot at skill 0.9 with shaky hands and stray boost presses on a daily sprint, recorded.
GhostRecord shakyRun(const std::string& day, Perks perks = {}) {
    // The bot and the noise draw from this one generator, so adding, dropping or reordering a draw
    // changes the rest of the run.
    SeededRandom random(7);
    return recordRun(Race(dailyTrackDef(day), perks), day, [&random](const Race& race) {
        RaceInput input = botInput(race, 0.9, [&random] { return random.next(); });
        input.steer += random.range(-0.3, 0.3);
        input.boost = input.boost || random.chance(0.02);
        return input;
    });
}

bool replaysToItsTime(const GhostRecord& record) {
    const auto def = ghostTrack(record);
    // A record that names no track counts as not replaying, and the check of def keeps it from
    // being dereferenced.
    return def && replayRun(Race(*def, record.perks), record).exact;
}

// The tick at which the run's first boost fired.
std::size_t firstBoost(const GhostRecord& record) {
    // The track is dereferenced unchecked, so the record must name a real one. A run without a
    // boost returns inputs.size(), which is no valid index.
    Race race(*ghostTrack(record), record.perks);
    for (std::size_t i = 0; i < record.inputs.size(); ++i) {
        race.update(tickSeconds, record.inputs[i]);
        for (const RaceEvent& event : race.events)
            if (event.kind == EventKind::boost) return i;
        race.events.clear();
    }
    return record.inputs.size();
}

TEST(RecordedRun, ReplaysToItsTimeOnlyAsDriven) {
    const GhostRecord run = shakyRun("2026-12-16");
    ASSERT_GT(run.time, 0);
    ASSERT_TRUE(replaysToItsTime(run));
    ASSERT_TRUE(replaysToItsTime(*readGhost(writeGhost(run)))) << "the stored form keeps every input";
    const std::size_t boost = firstBoost(run);
    // The first case below indexes the inputs with this tick, so a run that never boosted has to
    // stop the test here.
    ASSERT_LT(boost, run.inputs.size());

    auto with = [&run](auto change) {
        GhostRecord r = run;
        change(r);
        return r;
    };
    struct Case {
        const char* name;
        GhostRecord record;
    };
    const Case cases[] = {
        {"one boost press taken out", with([&](GhostRecord& r) { r.inputs[boost].boost = false; })},
        {"a second at full lock the other way", with([](GhostRecord& r) {
             for (std::size_t i = 600; i < 660; ++i) r.inputs[i].steer = -1;
         })},
        {"a tick faster", with([](GhostRecord& r) { r.time -= tickSeconds; })},
        {"the last bit of the time", with([](GhostRecord& r) { r.time = std::nextafter(r.time, 0.0); })},
        {"a better engine", with([](GhostRecord& r) { r.perks.engine += 1; })},
        {"another day", with([](GhostRecord& r) { r.day = "2026-12-17"; })},
        {"another day with its track's seed", with([](GhostRecord& r) {
             // With the day alone changed, the old seed no longer fits it and ghostTrack finds no
             // track. Here the seed moves along, a track is found, and the replay itself has to
             // tell the difference.
             r.day = "2026-12-17";
             r.seed = dailyTrackDef(r.day).seed;
         })},
        {"cut short", with([](GhostRecord& r) { r.inputs.pop_back(); })},
        {"a tick after the finish", with([](GhostRecord& r) { r.inputs.push_back({}); })},
    };
    for (const Case& c : cases) EXPECT_FALSE(replaysToItsTime(c.record)) << c.name;
}

// A catalogue track's run names its track by seed and laps; a day names the daily sprint.
TEST(RecordedRun, TheRecordNamesItsTrack) {
    auto named = [](std::string day, std::uint32_t seed, int laps) {
        GhostRecord r;
        r.day = std::move(day);
        r.seed = seed;
        r.laps = laps;
        return ghostTrack(r);
    };
    EXPECT_EQ(named("2026-12-16", dailyTrackDef("2026-12-16").seed, 2), dailyTrackDef("2026-12-16"));
    EXPECT_EQ(named("", trackDef(7).seed, 3), trackDef(7));
    // Track 7 is a three-lap track, so its seed with two laps names nothing; seed and laps must
    // both fit.
    EXPECT_EQ(named("", trackDef(7).seed, 2), std::nullopt);
    EXPECT_EQ(named("2026-12-16", 1, 2), std::nullopt);
}

}  // namespace
}  // namespace zl
