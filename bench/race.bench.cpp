// Speed of the race model: generating tracks, one race step in mid-race, a whole bot race, the
// ghost of a daily sprint (its stored size, and the replay a daily sprint's start pays for it) and
// the check of a recorded daily sprint.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/mid_race.h"
#include "race/bot.h"
#include "race/catalogue.h"
#include "race/ghost.h"
#include "race/random.h"
#include "race/track.h"

namespace zl::bench {
namespace {

void generateCatalogueTrack(benchmark::State& state) {
    const TrackDef def = trackDef(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(generateTrack(def));
}
BENCHMARK(generateCatalogueTrack)->Arg(0)->Arg(11)->Unit(benchmark::kMicrosecond);

void generateDailySprint(benchmark::State& state) {
    const TrackDef def = dailyTrackDef("2026-12-16");
    for (auto _ : state) benchmark::DoNotOptimize(generateTrack(def));
}
BENCHMARK(generateDailySprint)->Unit(benchmark::kMicrosecond);

// One update of track 0 with five rivals, from 20 s of race clock on; every 600 steps the race
// is rewound outside the timing. Also reports the heap allocations per step.
void updateMidRace(benchmark::State& state) {
    constexpr int span = 600;
    const Race start = midRace();
    const std::vector<RaceInput> inputs = botInputs(start, span);
    // A copy keeps no spare capacity: one untimed pass grows the event and lap lists first.
    Race race = start;
    for (const RaceInput& input : inputs) race.update(1.0 / 60, input);
    race = start;
    std::size_t step = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        if (step == inputs.size()) {
            state.PauseTiming();
            race = start;
            step = 0;
            state.ResumeTiming();
        }
        const std::size_t before = allocationCount();
        race.update(1.0 / 60, inputs[step++]);
        race.events.clear();
        allocations += allocationCount() - before;
        benchmark::DoNotOptimize(race.p);
    }
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(updateMidRace)->Unit(benchmark::kNanosecond);

// Track 0 from creation to the finish, driven by the bot at skill 1 in steps of 1/60 s, as
// `zephlark-sim race 0` runs it (the track's generation included).
void wholeBotRace(benchmark::State& state) {
    long long steps = 0;
    for (auto _ : state) {
        Race race(trackDef(0));
        SeededRandom random(1);
        const auto next = [&random] { return random.next(); };
        while (race.state != RaceState::done) {
            race.update(1.0 / 60, botInput(race, 1, next));
            race.events.clear();
            ++steps;
        }
        benchmark::DoNotOptimize(race.p);
    }
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(wholeBotRace)->Unit(benchmark::kMillisecond);

// Today's 2-lap daily sprint driven by the bot at skill 0.9 (argument 0), or by the bot with a
// shaky finger that moves the steering by up to 0.05 every tick (argument 1, steering that hardly
// ever holds still), stored as a ghost: the record's bytes (target: under 8 KB) and the time to
// read and replay it, as the start of the next daily sprint does.
void ghostOfADailySprint(benchmark::State& state) {
    const std::string day = "2026-12-16";
    const TrackDef def = dailyTrackDef(day);
    const Race start(def);
    SeededRandom random(1);
    const GhostRecord record = recordRun(start, day, [&](const Race& race) {
        RaceInput input = botInput(race, 0.9, [&random] { return random.next(); });
        if (state.range(0) == 1) input.steer += random.range(-0.05, 0.05);
        return input;
    });
    const std::string text = writeGhost(record);
    bool replayed = false;
    for (auto _ : state) {
        auto ghost = Ghost::replay(start, *readGhost(text));
        replayed = ghost.has_value();
        benchmark::DoNotOptimize(ghost);
    }
    if (!replayed) state.SkipWithError("the ghost did not replay to its time");
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["ticks"] = static_cast<double>(record.inputs.size());
}
BENCHMARK(ghostOfADailySprint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What checking a recorded daily sprint costs: its track generated, then the record driven again
// from the start to its finish (the bot at skill 0.9 with a shaky finger, as above).
void replayDailySprint(benchmark::State& state) {
    const TrackDef def = dailyTrackDef("2026-12-16");
    SeededRandom random(1);
    const GhostRecord record = recordRun(Race(def), "2026-12-16", [&](const Race& race) {
        RaceInput input = botInput(race, 0.9, [&random] { return random.next(); });
        input.steer += random.range(-0.05, 0.05);
        return input;
    });
    bool exact = true;
    for (auto _ : state) {
        const RunReplay replay = replayRun(Race(def, record.perks), record);
        exact = exact && replay.exact;
        benchmark::DoNotOptimize(replay.race.p);
    }
    if (!exact) state.SkipWithError("the record did not replay to its time");
    state.counters["ticks"] = static_cast<double>(record.inputs.size());
}
BENCHMARK(replayDailySprint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zl::bench

BENCHMARK_MAIN();
