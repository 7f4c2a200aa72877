// Race rules one at a time on a flattened road (countdown, speed, boost, rocks, crystals,
// bumps, placing, the finish), then a whole reference race driven by the bot.
#include <gtest/gtest.h>

#include <algorithm>

#include "race/bot.h"
#include "race/race.h"
#include "tests/unit/race/flat_race.h"

namespace zl {
namespace {

// The rules of the race are checked here by setting a few fields of a race, taking one or more
// steps of 1/60 s and reading the state and the events left behind. Most rules run on a flat road,
// often that of the daily sprint, which has no rivals to disturb the result. Events pile up in
// race.events until a test clears them, so a test that looks at a later step empties the list
// first. The last tests run whole races, including the rivals' way home after the player has
// finished.
constexpr double step = 1.0 / 60;

std::vector<EventKind> kinds(const Race& race) {
    std::vector<EventKind> out;
    for (const RaceEvent& e : race.events) out.push_back(e.kind);
    return out;
}

using test::flatRace;

const TrackDef solo = dailyTrackDef("2026-12-16");

// A flat solo race with objects on the segment a ship at the start touches (lookAhead ahead).
Race soloFlatRace(Perks perks = {}, std::vector<TrackObject> touched = {}) {
    // The objects go on the segment that holds the point lookAhead in front of z = 0; the division
    // is cut to a whole index. They are laid before the road moves into the race.
    std::vector<Segment> road = test::flatRoad(solo);
    road[static_cast<std::size_t>(lookAhead / segmentLength)].objs = std::move(touched);
    return flatRace(solo, perks, std::move(road));
}

TEST(Race, CreationPlacesTheFieldAheadOfThePlayer) {
    const Race race(trackDef(0));
    EXPECT_EQ(race.state, RaceState::count);
    EXPECT_EQ(race.count, 3);
    ASSERT_EQ(race.cars.size(), 5u);
    EXPECT_EQ(race.cars[0].z, 3400);
    EXPECT_EQ(race.cars[4].z, 1000);
    EXPECT_EQ(race.cars[3].x, -0.62);
    EXPECT_DOUBLE_EQ(race.cars[4].pace, 0.975 * 1.024);
    // All five rivals start ahead, so the player is sixth.
    EXPECT_EQ(race.place(), 6);

    const Race solo(dailyTrackDef("2026-12-16"));
    EXPECT_TRUE(solo.cars.empty());
    EXPECT_EQ(solo.place(), 1);
}

TEST(Race, CountdownHoldsEverythingThenSaysGo) {
    Race race(trackDef(0));
    // These 180 steps add up to the 3 s count, yet the race is still counting after them and the
    // 181st step starts it. Full steering and a held boost must leave no trace meanwhile.
    for (int i = 0; i < 180; ++i) race.update(step, {1, true});
    EXPECT_EQ(race.state, RaceState::count);
    EXPECT_EQ(race.t, 0);
    EXPECT_TRUE(race.events.empty());
    const auto carsBefore = race.cars;
    race.update(step, {1, false});
    EXPECT_EQ(race.state, RaceState::race);
    EXPECT_EQ(kinds(race), std::vector{EventKind::go});
    EXPECT_EQ(race.t, 0);
    EXPECT_EQ(race.p, PlayerState{});
    // The step that says go moves nobody: clock, player and rivals are as they were before it.
    EXPECT_EQ(race.cars, carsBefore);
}

TEST(Race, AcceleratesToTopSpeedInAboutTwoSeconds) {
    Race race = soloFlatRace();
    int steps = 0;
    // The step limit ends the loop if the top speed is never reached. 132 steps are 2.2 s, and the
    // exact comparison below shows that the speed stops at the maximum without overshooting.
    while (race.p.speed < baseMaxSpeed && steps < 1000) {
        race.update(step, {});
        ++steps;
    }
    EXPECT_GE(steps, 132);
    EXPECT_LE(steps, 133);
    EXPECT_EQ(race.p.speed, baseMaxSpeed);

    Race engine = soloFlatRace({.engine = 4});
    EXPECT_DOUBLE_EQ(engine.maxSpeed(), 13680);
}

TEST(Race, OffTheRoadCapsAndSlows) {
    Race race = soloFlatRace();
    race.p.speed = baseMaxSpeed;
    race.p.x = 1.5;
    race.update(step, {});
    // One step off the road costs 220, a rate of 220 * 60 = 13200 a second. The ten seconds that
    // follow show the speed settling at 5400 and falling no further.
    EXPECT_NEAR(race.p.speed, baseMaxSpeed - 220, 1e-9);
    for (int i = 0; i < 600; ++i) race.update(step, {});
    EXPECT_NEAR(race.p.speed, 5400, 1e-9);
}

TEST(Race, BoostRefusalsAndStart) {
    // A full meter is not enough during the countdown; below, a running race still refuses at
    // 0.19.
    Race counting(trackDef(0));
    counting.p.boost = 1;
    EXPECT_FALSE(counting.useBoost());

    Race race = soloFlatRace();
    race.p.boost = 0.19;
    EXPECT_FALSE(race.useBoost());
    race.p.boost = 1;
    EXPECT_TRUE(race.useBoost());
    EXPECT_DOUBLE_EQ(race.p.boostT, 3.2);
    EXPECT_EQ(race.p.boost, 0);
    EXPECT_EQ(kinds(race), std::vector{EventKind::boost});
    race.p.boost = 1;
    EXPECT_FALSE(race.useBoost());  // one is running
    // The refused call adds no event, so the one from the first boost is still alone in the list.
    EXPECT_EQ(race.events.size(), 1u);

    Race booster = soloFlatRace({.booster = 4});
    booster.p.boost = 1;
    booster.useBoost();
    // Four booster levels stretch the 3.2 s by 1.4, to 4.48 s.
    EXPECT_DOUBLE_EQ(booster.p.boostT, 4.48);
}

TEST(Race, RockHitKeepsSpeedByHullAndIgnoresContactsRightAfter) {
    for (auto [hull, kept] : {std::pair(0, 3600.0), std::pair(4, 7920.0)}) {
        // Both rocks lie on the segment the ship touches in its first two steps.
        Race race = soloFlatRace({.hull = hull}, {{1, ObjectKind::rock, 0.1}, {2, ObjectKind::rock, 0}});
        race.p.speed = baseMaxSpeed;
        race.update(step, {});
        EXPECT_NEAR(race.p.speed, kept, 1e-9) << hull;
        EXPECT_EQ(race.p.hits, 1);
        // The crash time still stands at its full 0.9, so the step that hits does not also count
        // it down.
        EXPECT_EQ(race.p.crashT, 0.9);
        EXPECT_EQ(kinds(race), std::vector{EventKind::crash});

        // Without this the first crash would still be listed and the check for no new event would
        // fail.
        race.events.clear();
        race.update(step, {});
        EXPECT_EQ(race.p.hits, 1) << "a second rock within 0.6 s is ignored";
        EXPECT_TRUE(race.events.empty());
    }
}

TEST(Race, CrystalsChargeTheMeterUpToFull) {
    // Each row is booster level, meter before and meter after. A crystal gives 0.1, or 0.1 * 1.4 =
    // 0.14 at level 4, and 0.95 + 0.1 stops at 1.
    for (auto [booster, start, expected] : {std::tuple(0, 0.0, 0.1), std::tuple(4, 0.0, 0.14), std::tuple(0, 0.95, 1.0)}) {
        Race race = soloFlatRace({.booster = booster}, {{1, ObjectKind::crystal, 0}});
        race.p.boost = start;
        race.update(step, {});
        EXPECT_NEAR(race.p.boost, expected, 1e-12);
        EXPECT_EQ(race.p.coins, 1);
        EXPECT_EQ(race.p.crystals, 1);
        ASSERT_EQ(race.events.size(), 1u);
        EXPECT_EQ(race.events[0].kind, EventKind::crystal);
        // The snapshot lists the crystal by its object id, the 1 given above.
        EXPECT_EQ(race.snapshot().taken, std::vector{1});
    }
}

TEST(Race, BumpingIntoASlowerRivalFromBehind) {
    Race race = flatRace();
    race.p.z = 5000;
    race.p.speed = baseMaxSpeed;
    // The other rivals are sent far up the road so that cars[2], 100 ahead and nearly in line, is
    // the one that can be hit.
    for (Rival& r : race.cars) r.z = 50000;
    race.cars[2].z = 5100;
    race.cars[2].x = 0.1;
    race.cars[2].speed = 10000;
    race.update(step, {});
    EXPECT_EQ(kinds(race), std::vector{EventKind::bump});
    // The player drops to 95% of the rival's speed, 9500, and already moves at that speed in the
    // same step: 9500 / 60 is about 158.3.
    EXPECT_NEAR(race.p.z, 5000 + 9500 * step, 1e-9);
}

TEST(Race, PlacingTiesGoToThePlayer) {
    Race race = flatRace();
    for (Rival& r : race.cars) r.z = 0;
    race.p.z = 1000;
    race.cars[0].z = 1000;  // level
    race.cars[1].z = 1000.5;
    // The level rival does not count as ahead, the one half a unit further does, so the player is
    // second.
    EXPECT_EQ(race.place(), 2);

    // Once the player has finished, times decide and positions no longer do: cars[1] is still
    // further on but ties at 60, and just cars[2] with 59.9 is ahead. Rivals with a finish time of
    // 0 are still racing and do not count.
    race.p.finished = 60;
    race.cars[1].finished = 60;  // same time
    race.cars[2].finished = 59.9;
    EXPECT_EQ(race.place(), 2);
}

TEST(Race, LastLapLineAndFinishInOneStep) {
    Race race = flatRace();
    // Two laps are already on record, so the next crossing ends the third and the race. The start
    // 10 short of the line lets one step cover both events, lap before finish.
    race.lapTimes = {20, 40};
    race.p.z = race.finishZ() - 10;
    race.p.speed = baseMaxSpeed;
    race.update(step, {});
    EXPECT_EQ(kinds(race), (std::vector{EventKind::lap, EventKind::finish}));
    EXPECT_EQ(race.state, RaceState::done);
    ASSERT_EQ(race.lapTimes.size(), 3u);
    EXPECT_EQ(race.lapTimes.back(), race.p.finished);
    EXPECT_EQ(race.p.place, race.place());
    // The lap number stays at 3 after the finish and does not run on to 4.
    EXPECT_EQ(race.lap(), 3);
}

// The rule the rivals' lane choice follows, counted the plain way: a rock within 0.36 of the lane
// on any of the 25 segments ahead.
bool blockedByCount(const Race& race, double z, double lane) {
    // The count starts at 1, so a rock on the rival's own segment does not block. Near the lap
    // line the sum passes the end of the road, and seg has to carry on from its start.
    for (int ahead = 1; ahead <= 25; ++ahead)
        for (const TrackObject& o : race.seg(z + segmentLength * ahead).objs)
            if (o.kind == ObjectKind::rock && std::abs(o.x - lane) < 0.36) return true;
    return false;
}

// Rocks on every lane in turn, some across the lap line: after every step, no rival heads for a
// blocked lane while another lane is free. The race skips rock-free stretches of road by a
// window count; the plain count here must agree with every choice it made.
TEST(Race, RivalsLeaveLanesBlockedByRocks) {
    std::vector<Segment> road = test::flatRoad();
    const int n = static_cast<int>(road.size());
    int id = 1;
    // The lane is the index modulo 3. Segments 150, 151 and 152 therefore close all three lanes at
    // once, and with track 0's 1257 segments so do n - 20, n - 3 and n - 1, on lanes 1, 0 and 2
    // just before the lap line.
    for (int i : {2, 40, 41, 90, 150, 151, 152, 230, 300, n - 20, n - 3, n - 1})
        road[static_cast<std::size_t>(i)].objs.push_back({id++, ObjectKind::rock, laneX[static_cast<std::size_t>(i % 3)]});
    Race race = flatRace(trackDef(0), {}, std::move(road));
    int moves = 0;
    for (int k = 0; k < 60 * 40; ++k) {
        // Rivals choose their lane from where they stand before the step moves them, so the count
        // has to use these positions, not the ones after it.
        std::vector<double> from;
        for (const Rival& r : race.cars) from.push_back(r.z);
        const std::vector<Rival> before = race.cars;
        race.update(step, {});
        for (std::size_t i = 0; i < race.cars.size(); ++i) {
            const Rival& r = race.cars[i];
            if (r.finished > 0) continue;
            // Where every lane is blocked no choice is wrong, so such steps are not judged.
            const bool anyFree = std::any_of(laneX.begin(), laneX.end(),
                                             [&](double lane) { return !blockedByCount(race, from[i], lane); });
            if (anyFree) {
                EXPECT_FALSE(blockedByCount(race, from[i], r.targetX)) << "rival " << i << " step " << k;
            }
            moves += r.targetX != before[i].targetX;
        }
    }
    // Guards against an empty pass: rivals that never changed lane would hardly test the rule.
    EXPECT_GT(moves, 20);
}

// The generator, the race step and the bot driver together: a reference race.
TEST(Race, BotWinsSunriseLoop) {
    Race race(trackDef(0));
    SeededRandom random(1);
    int steps = 0;
    // The limit of 54000 steps, 900 s of race, ends the loop should the bot never finish.
    while (race.state != RaceState::done && steps < 60 * 900) {
        race.update(step, botInput(race, 1, [&] { return random.next(); }));
        // Clearing here also lets the check at the end show that running the rivals home leaves no
        // events.
        race.events.clear();
        ++steps;
    }
    EXPECT_EQ(race.p.place, 1);
    EXPECT_NEAR(race.p.finished, 58.53, 0.005);
    ASSERT_EQ(race.lapTimes.size(), 3u);
    EXPECT_NEAR(race.lapTimes[0], 20.08, 0.005);
    // Lap times count from the start of the race, so the second lap took 39.28 - 20.08 = 19.2 s.
    EXPECT_NEAR(race.lapTimes[1], 39.28, 0.005);
    EXPECT_EQ(race.p.hits, 3);
    EXPECT_EQ(race.p.crystals, 81);

    // The rivals race home behind the winner, each over the line at its own time.
    const double finished = race.p.finished;
    runRivalsHome(race, 240);
    for (const Rival& r : race.cars) {
        EXPECT_GT(r.finished, finished) << r.name;
        EXPECT_LE(r.finished, race.t) << r.name;
    }
    // The run home stops before its 240 s are used up, once the rivals are in.
    EXPECT_LT(race.t, finished + 240);
    EXPECT_EQ(race.p.finished, finished);
    EXPECT_EQ(race.p.place, 1);
    EXPECT_TRUE(race.events.empty());
}

TEST(Race, RivalsRaceHomeOnlyAfterThePlayerAndNoLongerThanAllowed) {
    Race race = flatRace();
    race.state = RaceState::race;
    runRivalsHome(race, 5);
    EXPECT_EQ(race.t, 0) << "a race the player is still in does not run on";

    race.p.finished = race.t = 60;
    race.state = RaceState::done;
    runRivalsHome(race, 2);
    // The clock stops within one step of 60 + 2. The rivals are still on the road then and keep a
    // finish time of 0, which means not finished.
    EXPECT_NEAR(race.t, 62, step);
    for (const Rival& r : race.cars) EXPECT_EQ(r.finished, 0) << "the rivals stood near the start";
}

}  // namespace
}  // namespace zl
