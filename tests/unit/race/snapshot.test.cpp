// A race stored as JSON and restored, and stored runs that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "race/bot.h"
#include "race/snapshot_json.h"
#include "tests/support/hostile_json.h"

namespace zl {
namespace {

// Bot races from a fixed seed are turned into snapshots, written as JSON, read back and restored,
// and damaged copies have to be turned away. Refusal comes at two stages: readSnapshot rejects
// text of the wrong form, while snapshotFault names a value that does not fit the race and restore
// then returns false. A restored race is not an exact copy, since speed and a running boost are
// changed on the way in. raceAfter clears the events after each step and counts its steps from the
// start of the countdown, so the first three seconds of them are no racing.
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
    // These values are set by hand so that the effect of restoring shows: the boost time is lost
    // and the speed of 10000 comes back as 5000, while the meter keeps its 0.4.
    race.p.boostT = 1.5;
    race.p.speed = 10000;
    race.p.boost = 0.4;
    RaceSnapshotData data = race.snapshot();
    data.day = "2026-12-16";
    // With nothing collected, the comparison of taken ids at the end would prove nothing.
    ASSERT_FALSE(data.taken.empty());

    const std::string text = writeSnapshot(data);
    // Searching backwards from position 0 can only match at the very start, so this pins the first
    // members and their order.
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
    // Half a second is gone from the count of 3, and the rest is carried over.
    EXPECT_EQ(resumed.count, 2.5);
    EXPECT_EQ(resumed.p.speed, 0);

    // Sixty steps are one second, still within the countdown; the state is then overwritten by
    // hand. A snapshot marked done resumes as a running race at a standstill, and the same race
    // object takes a second restore over the first.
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
        // A discarded value stands for taking the member out; other values replace it. Each call
        // parses the good text anew, so changes do not add up from case to case.
        if (value.is_discarded()) j.erase(member);
        else j[member] = value;
        return j.dump();
    };
    // The large id is 2^32 + 1, which would become 1 if cut to 32 bits and so pass for the id
    // beside it. The other cases are text that is no JSON object, members missing or of the wrong
    // type, and nesting 200000 deep.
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
        test::withDeepMember(good, 200'000),
    };
    for (const std::string& text : cases) EXPECT_FALSE(readSnapshot(text)) << text.substr(0, 80);
}

// Each value no race could have written is named as the run's fault, and the race stays as it was.
TEST(Snapshot, ImpossibleValuesAreRefusedByName) {
    const Race race = raceAfter(60 * 25);
    const RaceSnapshotData good = race.snapshot();
    // The unchanged snapshot must be free of faults, or the faults below could not be put down to
    // the single change each case makes.
    ASSERT_FALSE(race.snapshotFault(good));
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        std::function<void(RaceSnapshotData&)> change;
        std::string_view fault;
    };
    // The 1500 steps leave about 22 s of racing, so a finish at 50 lies in the future. A count of
    // 4 exceeds the starting 3, place 7 exceeds a field of six, and lap times must not fall as 5,
    // 3 does.
    const Case cases[] = {
        {[](auto& d) { d.track = 3; }, "track"},
        {[&](auto& d) { d.t = nan; }, "t"},
        {[](auto& d) { d.count = 4; }, "count"},
        {[](auto& d) { d.p.z = 1e300; }, "p.z"},
        {[&](auto& d) { d.p.z = race.finishZ() + 1; }, "p.z"},
        {[](auto& d) { d.p.x = -inf; }, "p.x"},
        {[](auto& d) { d.p.speed = -1; }, "p.speed"},
        {[](auto& d) { d.p.boost = 1.01; }, "p.boost"},
        {[&](auto& d) { d.p.ringT = nan; }, "p.timers"},
        {[](auto& d) { d.p.crystals = 1 << 30; }, "p.crystals"},
        {[](auto& d) { d.p.hits = -2; }, "p.hits"},
        {[](auto& d) { d.p.finished = 50; }, "p.finished"},
        {[](auto& d) { d.p.place = 7; }, "p.place"},
        {[](auto& d) { d.cars.pop_back(); }, "cars"},
        {[](auto& d) { d.cars[1].id = 9; }, "cars.id"},
        {[](auto& d) { d.cars[2].z = inf; }, "cars.z"},
        {[](auto& d) { d.cars[0].targetX = 3; }, "cars.x"},
        {[](auto& d) { d.cars[3].finished = 1e9; }, "cars.finished"},
        {[](auto& d) { d.laps = {5, 3}; }, "laps"},
        {[](auto& d) { d.laps = {1, 2, 3}; }, "laps"},
    };
    for (const Case& c : cases) {
        RaceSnapshotData bad = good;
        c.change(bad);
        EXPECT_EQ(race.snapshotFault(bad), c.fault);
        Race fresh(trackDef(2));
        EXPECT_FALSE(fresh.restore(bad)) << c.fault;
        // A refused restore must leave nothing half applied: the race still equals one newly made.
        EXPECT_EQ(fresh.snapshot(), Race(trackDef(2)).snapshot()) << c.fault;
    }
}

}  // namespace
}  // namespace zl
