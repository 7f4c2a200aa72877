// botInput: the lane it picks, the bend it leans into, when it boosts, and its use of the
// random source it is given.
#include <gtest/gtest.h>

#include "race/bot.h"
#include "tests/unit/race/flat_race.h"

namespace zl {
namespace {

struct CountingRandom {
    int draws = 0;
    double value = 0.5;
    std::function<double()> source() {
        return [this] {
            ++draws;
            return value;
        };
    }
};

// At full speed on a straight road, empty but for what `lay` puts on it.
Race straightRace(const std::function<void(std::vector<Segment>&)>& lay = {}) {
    std::vector<Segment> road = test::flatRoad();
    if (lay) lay(road);
    Race race = test::flatRace(trackDef(0), {}, std::move(road));
    race.p.speed = baseMaxSpeed;
    return race;
}

TEST(BotInput, HoldsTheCentreOnAnEmptyStraightAndBoosts) {
    Race race = straightRace();
    race.p.boost = 0.6;
    CountingRandom random;
    const RaceInput input = botInput(race, 1, random.source());
    EXPECT_EQ(input.steer, 0);
    EXPECT_TRUE(input.boost);
    EXPECT_EQ(random.draws, 4);

    race.p.boost = 0.55;
    EXPECT_FALSE(botInput(race, 1, random.source()).boost);
}

TEST(BotInput, AvoidsARockOnItsLaneAndHoldsTheBoost) {
    Race race = straightRace([](auto& road) { road[5].objs.push_back({1, ObjectKind::rock, 0, false}); });
    race.p.boost = 0.6;
    const RaceInput input = botInput(race, 1, CountingRandom{}.source());
    EXPECT_EQ(input.steer, -1);  // the left lane wins the tie with the right
    EXPECT_FALSE(input.boost);
}

TEST(BotInput, LeansIntoSharpBendsOnlyWhenSkilled) {
    CountingRandom random;
    const Race right = straightRace([](auto& road) { road[1].curve = 3; });
    EXPECT_NEAR(botInput(right, 1, random.source()).steer, 0.7875, 1e-12);  // 0.25 × 1.05 × 3
    Race left = straightRace([](auto& road) { road[1].curve = -4; });
    EXPECT_EQ(botInput(left, 1, random.source()).steer, -1.0);
    left.p.speed = baseMaxSpeed / 4;
    EXPECT_NEAR(botInput(left, 1, random.source()).steer, -0.7, 1e-12);   // lean floor
    EXPECT_NEAR(botInput(left, 0.5, random.source()).steer, -0.2625, 1e-12);  // no lean at 0.5
}

TEST(BotInput, SameRandomSourceSameInput) {
    Race race(trackDef(3));
    race.state = RaceState::race;
    race.p.z = 30000;
    race.p.speed = 9000;
    SeededRandom a(42), b(42);
    const RaceInput first = botInput(race, 0.3, [&] { return a.next(); });
    const RaceInput second = botInput(race, 0.3, [&] { return b.next(); });
    EXPECT_EQ(first.steer, second.steer);
    EXPECT_EQ(first.boost, second.boost);
}

}  // namespace
}  // namespace zl
