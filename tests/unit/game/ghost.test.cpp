// The ghost of the best daily sprint: its stored record, its exact replay beside a later run, the
// gap, and every stored record that is no ghost of today's sprint.
#include <cmath>

#include "game/loop.h"
#include "race/bot.h"
#include "tests/unit/game/controller_fixture.h"

namespace zl::test {
namespace {

class GhostTest : public ControllerTest {
protected:
    SeededRandom hands{11};

    // Drives the current race to its finish through the controller's ticks, with the bot's hands.
    void driveToTheFinish() {
        for (int ticks = 0; !ctrl.ended() && ticks < 60 * 300; ++ticks) {
            ctrl.tick(botInput(*ctrl.race(), 0.9, [this] { return hands.next(); }));
            ctrl.afterTicks(tickSeconds);
        }
        ASSERT_TRUE(ctrl.ended());
    }
    std::string stored() const { return store.items.at(std::string(ghostKey)); }
};

// The first daily sprint of the day leaves its ghost; the next one races beside it tick for tick:
// driven the same way, the two stay level all the way, and the ghost finishes at the stored time.
TEST_F(GhostTest, TheBestDailySprintReplaysExactlyBesideTheNext) {
    ctrl.daily();
    EXPECT_FALSE(ctrl.ghost()) << "no ghost yet today";
    driveToTheFinish();
    const Race first = *ctrl.race();
    const std::vector<RaceInput> inputs = ctrl.inputs();
    auto record = readGhost(stored());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->day, "2026-12-16");
    EXPECT_EQ(record->time, first.p.finished);
    EXPECT_EQ(record->time, save.daily.best);
    EXPECT_EQ(record->inputs, inputs);
    EXPECT_LT(stored().size(), 8192u);
    clock.advance(resultsDelayMs);

    ctrl.daily();
    ASSERT_TRUE(ctrl.ghost());
    EXPECT_EQ(ctrl.ghostGap(), 0.0);
    for (const RaceInput& input : inputs) {
        ctrl.tick(input);
        ASSERT_NEAR(*ctrl.ghostGap(), 0, 1e-9) << "t " << ctrl.race()->t;
    }
    const Race& ghost = ctrl.ghost()->race();
    EXPECT_EQ(ghost.state, RaceState::done);
    EXPECT_EQ(ghost.p.finished, record->time);
    EXPECT_EQ(ghost.snapshot(), first.snapshot());
    EXPECT_EQ(ctrl.race()->snapshot(), first.snapshot());
    EXPECT_EQ(ctrl.ghostGap(), 0.0);
}

// The day's best run, and only that, goes to the board; a run of the board races beside the
// player as the ghost instead of the player's own, when it is a run of today's sprint.
TEST_F(GhostTest, TheDaysBestGoesToTheBoardAndABoardRunRacesAsTheGhost) {
    ctrl.daily();
    driveToTheFinish();
    ASSERT_EQ(boardRuns.size(), 1u);
    ASSERT_TRUE(boardRuns[0]);
    EXPECT_EQ(boardRuns[0], readGhost(stored()));
    clock.advance(resultsDelayMs);
    ctrl.daily();
    finish(1, save.daily.best + 1);
    EXPECT_EQ(boardRuns.back(), std::nullopt) << "slower than the day's best";
    clock.advance(resultsDelayMs);

    SeededRandom otherHands{12};
    const GhostRecord other = recordRun(Race(dailyTrackDef("2026-12-16")), "2026-12-16", [&](const Race& r) {
        return botInput(r, 0.8, [&] { return otherHands.next(); });
    });
    GhostRecord yesterdays = other;
    yesterdays.day = "2026-12-15";
    ctrl.raceAgainst(other);
    ASSERT_TRUE(ctrl.ghost());
    EXPECT_EQ(ctrl.ghost()->record(), other);
    ctrl.raceAgainst(yesterdays);
    EXPECT_FALSE(ctrl.ghost()) << "a run of another day's sprint";
    ctrl.daily();
    ASSERT_TRUE(ctrl.ghost());
    EXPECT_EQ(ctrl.ghost()->record(), readGhost(stored())) << "the next sprint has the player's own ghost again";
}

// Only a run that beats the day's best replaces the ghost, and only a run driven from its start.
TEST_F(GhostTest, OnlyABetterWholeRunReplacesTheGhost) {
    ctrl.daily();
    driveToTheFinish();
    const std::string best = stored();
    clock.advance(resultsDelayMs);

    ctrl.daily();
    finish(1, save.daily.best + 1);
    EXPECT_EQ(stored(), best) << "slower";

    ctrl.daily();
    ctrl.quit();  // left, then continued
    ctrl.resumeSaved();
    finish(1, save.daily.best - 1);
    EXPECT_EQ(stored(), best) << "resumed: its start was never recorded";
    clock.advance(resultsDelayMs);

    ctrl.daily();
    EXPECT_TRUE(ctrl.ghost()) << "the kept ghost is slower than today's best, not faster";
    ctrl.play(0);
    EXPECT_FALSE(ctrl.ghost()) << "tracks have no ghost";
}

// A ghost a second ahead or behind at the player's distance, and the finish times once over.
TEST_F(GhostTest, TheGapIsTheTimeBetweenReachingTheSameSpot) {
    ctrl.daily();
    driveToTheFinish();
    clock.advance(resultsDelayMs);
    ctrl.daily();
    const Ghost& ghost = *ctrl.ghost();
    Race player(ghost.race());
    const std::vector<RaceInput>& inputs = ghost.record().inputs;
    for (std::size_t i = 0; i < inputs.size() / 2; ++i) player.update(tickSeconds, inputs[i]);
    const double t = player.t;
    struct Case {
        const char* what;
        double late;      // seconds the player reached its spot after the ghost did
        double finished;  // the player's finish; 0: racing
        double gap;
    };
    const Case cases[] = {{"level", 0, 0, 0},
                          {"a second behind", 1, 0, 1},
                          {"half a second ahead", -0.5, 0, -0.5},
                          {"over the line 0.4 s later", 0, ghost.record().time + 0.4, 0.4}};
    for (const Case& c : cases) {
        player.t = t + c.late;
        player.p.finished = c.finished;
        EXPECT_NEAR(ghost.gap(player), c.gap, 1e-9) << c.what;
    }
    player.p.finished = 0;
    player.p.z -= 100;  // between two ticks of the ghost's run: still level in time
    player.t = t - 100 / player.p.speed;
    EXPECT_NEAR(ghost.gap(player), 0, 0.01);
}

// Whatever is stored that is not today's sprint's ghost, whole and true, is no ghost: the race runs
// alone, and nothing stored is rewritten.
TEST_F(GhostTest, ForeignCorruptOrInconsistentRecordsAreNoGhost) {
    ctrl.daily();
    driveToTheFinish();
    const std::string good = stored();
    const GhostRecord record = *readGhost(good);
    clock.advance(resultsDelayMs);
    auto with = [&](auto change) {
        GhostRecord r = record;
        change(r);
        return writeGhost(r);
    };
    auto replaced = [&](std::string_view member, std::string_view value) {
        const std::string key = "\"" + std::string(member) + "\":";
        std::string text = good;
        const std::size_t at = text.find(key) + key.size();
        return text.replace(at, text.find_first_of(",}", at) - at, value);
    };
    auto withBoosts = [&](std::string_view list) {  // the last member
        return good.substr(0, good.find("\"boost\":")) + "\"boost\":" + std::string(list) + "}";
    };
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"not JSON", "{\"v\":1,"},
        {"a list", "[1,2]"},
        {"version 1: a road laid with the C library's cosine", replaced("v", "1")},
        {"yesterday's", with([](GhostRecord& r) { r.day = "2026-12-15"; })},
        {"another track", with([](GhostRecord& r) { r.seed ^= 1; })},
        {"three laps", with([](GhostRecord& r) { r.laps = 3; })},
        {"a perk beyond its levels", replaced("engine", "9")},
        {"a time not its own", with([](GhostRecord& r) { r.time += 1.0 / 60; })},
        {"faster than today's best", with([](GhostRecord& r) { r.time /= 2; })},
        {"cut short", with([](GhostRecord& r) { r.inputs.resize(r.inputs.size() - 1); })},
        {"ticks after its finish", with([](GhostRecord& r) { r.inputs.push_back({}); })},
        {"a boost off the end", withBoosts("[999999]")},
        {"boosts out of order", withBoosts("[20,10]")},
        {"a letter outside the code", replaced("steer", "\"AB*C\"")},
        {"a number cut short", replaced("steer", "\"_\"")},
        {"a run of 33 million ticks", replaced("steer", "\"B_____A\"")},
        {"steering beyond full lock", replaced("steer", "\"0M\"")},
        {"no time", replaced("time", "null")},
    };
    for (const Case& c : cases) {
        store.items.clear();
        if (c.text) store.items[std::string(ghostKey)] = *c.text;
        ctrl.daily();
        EXPECT_FALSE(ctrl.ghost()) << c.name;
        EXPECT_FALSE(dom.isHidden("hud")) << c.name;
        EXPECT_TRUE(dom.isHidden("hud-gap")) << c.name;
        auto kept = store.items.find(ghostKey);
        EXPECT_EQ(kept == store.items.end() ? std::nullopt : std::optional(kept->second), c.text) << c.name;
    }
    store.items = {{std::string(ghostKey), good}};
    store.failReads = true;
    ctrl.daily();
    EXPECT_FALSE(ctrl.ghost()) << "a store that cannot be read";
    store.failReads = false;
    ctrl.daily();
    EXPECT_TRUE(ctrl.ghost()) << "the good record";
    EXPECT_FALSE(dom.isHidden("hud-gap"));
    save.daily = {};
    ctrl.daily();
    EXPECT_FALSE(ctrl.ghost()) << "no daily sprint finished today, as after a reset";
}

}  // namespace
}  // namespace zl::test
