// A race stored as JSON and restored, and stored runs that must be refused.
#include <gtest/gtest.h>

#include "race/bot.h"
#include "race/snapshot_json.h"

namespace zl {
namespace {

Race raceAfter(int steps, const TrackDef& def = trackDef(2)) {
    Race race(def);
    SeededRandom random(5);
    for (int i = 0; i < steps; ++i) {
        race.update(1.0 / 60, botInput(race, 0.9, [&] { return random.next(); }));
        race.events.clear();
    }
    return race;
}

TEST(Snapshot, JsonRoundTripRestoresTheRace) {
    Race race = raceAfter(60 * 30);
    ASSERT_EQ(race.state, RaceState::race);
    race.p.boostT = 1.5;
    race.p.speed = 10000;
    race.p.boost = 0.4;
    RaceSnapshotData data = race.snapshot();
    data.day = "2026-12-16";
    ASSERT_FALSE(data.taken.empty());

    const std::string text = writeSnapshot(data);
    EXPECT_EQ(text.rfind(R"({"v":1,"track":2,"t":)", 0), 0u) << text.substr(0, 40);
    const auto read = readSnapshot(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, data);

    Race resumed(trackDef(2));
    ASSERT_TRUE(resumed.restore(*read));
    EXPECT_EQ(resumed.state, RaceState::race);
    EXPECT_EQ(resumed.p.speed, 5000);
    EXPECT_EQ(resumed.p.boostT, 0);
    EXPECT_EQ(resumed.p.boost, 0.4);
    EXPECT_EQ(resumed.cars, race.cars);
    EXPECT_EQ(resumed.snapshot().taken, data.taken);
}

TEST(Snapshot, CountdownAndFinishedStatesRestoreStanding) {
    Race counting(trackDef(0));
    counting.update(0.5, {});
    Race resumed(trackDef(0));
    ASSERT_TRUE(resumed.restore(counting.snapshot()));
    EXPECT_EQ(resumed.state, RaceState::count);
    EXPECT_EQ(resumed.count, 2.5);
    EXPECT_EQ(resumed.p.speed, 0);

    RaceSnapshotData done = raceAfter(60, trackDef(0)).snapshot();
    done.state = RaceState::done;
    ASSERT_TRUE(resumed.restore(done));
    EXPECT_EQ(resumed.state, RaceState::race);
    EXPECT_EQ(resumed.p.speed, 0);
}

TEST(Snapshot, MalformedRecordsAreRefused) {
    const std::string good = writeSnapshot(raceAfter(200).snapshot());
    ASSERT_TRUE(readSnapshot(good));
    auto with = [&](const char* member, nlohmann::ordered_json value) {
        auto j = nlohmann::ordered_json::parse(good);
        if (value.is_discarded()) j.erase(member);
        else j[member] = value;
        return j.dump();
    };
    const std::string cases[] = {
        "",
        "not json",
        "[1,2,3]",
        with("p", nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded)),
        with("state", "flying"),
        with("t", "12"),
        with("cars", 3),
        with("cars", nlohmann::ordered_json::array({{{"id", 0}}})),
        with("taken", nlohmann::ordered_json::array({1, "2"})),
        with("taken", nlohmann::ordered_json::array({1, 4294967297LL})),  // no id wraps round onto another
        with("laps", nlohmann::ordered_json::array({nullptr})),
        with("day", 20261216),
        with("p", nlohmann::ordered_json::object({{"z", 1}})),
    };
    for (const std::string& text : cases) EXPECT_FALSE(readSnapshot(text)) << text.substr(0, 80);
}

}  // namespace
}  // namespace zl
