// The stored run: when it is written, read, refused and cleared, and the menu's resume hint.
#include "tests/unit/game/controller_fixture.h"

namespace zl::test {
namespace {

// These tests drive one controller through its public calls and simulated clicks, then compare
// three views of the same run: the text in the in-memory store under runKey, the hint in
// screens.saved, and the menu text on the page. Pausing or storing writes the text, the menu and
// the resume click read it back through readRun, and a new race or a finish removes it. Some tests
// put text straight into the store, so the controller must read it again before the hint can
// change.
TEST_F(ControllerTest, LeavingStoresTheRunAndTheMenuOffersIt) {
    ctrl.play(0);
    ctrl.race()->update(3.1, {});  // the countdown is over
    ctrl.race()->update(0.5, {});
    ctrl.pause();
    ASSERT_TRUE(store.items.contains(std::string(runKey)));
    // Taken before quitting, because the controller drops the race then. The exact comparison
    // below also requires the stored text to reproduce this double without rounding.
    double speed = ctrl.race()->p.speed;

    dom.click("screens", "quit");
    EXPECT_FALSE(ctrl.race());
    EXPECT_FALSE(ctrl.paused());
    EXPECT_EQ(screens.saved, "Sunrise Loop · lap 1 of 3");
    EXPECT_NE(uiText().find("Continue"), std::string::npos);
    EXPECT_NE(uiText().find("Race: Sunrise Loop"), std::string::npos);

    dom.click("screens", "resume-saved");
    ASSERT_TRUE(ctrl.race());
    EXPECT_EQ(ctrl.race()->p.speed, speed / 2);  // a resumed ship starts again at half its stored speed
    EXPECT_TRUE(store.items.contains(std::string(runKey)));  // resuming keeps the copy
}

TEST_F(ControllerTest, ReadRunRefusesWhatCannotBeResumed) {
    RaceSnapshotData good = Race(trackDef(5)).snapshot();
    // Each case edits its own copy of the good snapshot, so no change leaks into the next case.
    auto with = [&](auto change) {
        RaceSnapshotData d = good;
        change(d);
        return writeSnapshot(d);
    };
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool found;
    };
    // The two accepted rows show that readRun does not simply refuse everything. The daily rows
    // differ only in their day, so the day alone decides between them.
    const Case cases[] = {
        {"missing", std::nullopt, false},
        {"not json", "{oops", false},
        {"not an object", "[1,2]", false},
        {"version 2", with([](auto& d) { d.v = 2; }), false},
        {"track 12", with([](auto& d) { d.track = 12; }), false},
        {"daily of yesterday", with([](auto& d) { d.track = -1; d.cars.clear(); d.day = "2026-12-15"; }), false},
        {"daily without a day", with([](auto& d) { d.track = -1; d.cars.clear(); }), false},
        {"daily of today", with([](auto& d) { d.track = -1; d.cars.clear(); d.day = "2026-12-16"; }), true},
        {"track 5", writeSnapshot(good), true},
    };
    for (auto& c : cases) {
        // Without this the "missing" case, which writes nothing, could find text left by an
        // earlier one.
        store.items.clear();
        if (c.text) store.items[std::string(runKey)] = *c.text;
        EXPECT_EQ(ctrl.readRun().has_value(), c.found) << c.name;
    }
    // A run that was just accepted, so only the failing read can explain the refusal.
    store.items[std::string(runKey)] = writeSnapshot(good);
    store.failReads = true;
    EXPECT_FALSE(ctrl.readRun()) << "failing store";
}

TEST_F(ControllerTest, TheResumeHintNamesTheStoredLap) {
    Race race(trackDef(0));
    RaceSnapshotData run = race.snapshot();
    run.state = RaceState::race;
    // One and a half track lengths means one full lap done and half of the next, hence lap 2.
    run.p.z = race.length * 1.5;
    store.items[std::string(runKey)] = writeSnapshot(run);
    ctrl.refreshResumeHint();
    EXPECT_EQ(screens.saved, "Sunrise Loop · lap 2 of 3");
}

// A stored run with a value no race could have written is no run: no Continue, no crash, and
// the stored text stays until the next race clears it.
TEST_F(ControllerTest, ARunWithImpossibleValuesOffersNothing) {
    const std::string good = writeSnapshot(Race(trackDef(0)).snapshot());
    // Swaps one number in the stored text: everything from after the key's colon to the next comma
    // or bracket. Only the first match changes, and the key must occur in the text.
    auto with = [&](const char* path, const char* value) {
        std::string text = good;
        // The quotes and colon make the match exact, so "t" does not hit "count" or "laneT".
        const std::string key = std::string("\"") + path + "\":";
        const std::size_t at = text.find(key) + key.size();
        return text.replace(at, text.find_first_of(",}]", at) - at, value);
    };
    // Values such as 1e300 are finite and parse as numbers, so it takes a range check to refuse
    // them.
    const std::string cases[] = {
        with("z", "1e300"),          with("z", "-500"),      with("x", "7"),      with("speed", "1e9"),
        with("boost", "2"),          with("crashT", "1e308"), with("coins", "-1"), with("crystals", "100000"),
        with("finished", "42"),      with("t", "-1"),        with("count", "9"),  with("drift", "3"),
        with("id", "4000"),          with("laneT", "1e300"), with("pace", "-1"),
        with("laps", "[1,2,3]"),     with("cars", "[]"),
    };
    for (const std::string& text : cases) {
        store.items[std::string(runKey)] = text;
        ctrl.menu();
        EXPECT_FALSE(ctrl.readRun()) << text;
        EXPECT_EQ(uiText().find("Continue"), std::string::npos) << text;
        // The click is sent although no Continue is shown, so the action itself must refuse the
        // run.
        dom.click("screens", "resume-saved");
        EXPECT_FALSE(ctrl.race()) << text;
        // Had the entry been erased, the index operator would insert an empty string, which
        // differs from the text.
        EXPECT_EQ(store.items[std::string(runKey)], text);
    }
}

TEST_F(ControllerTest, AnExpiredDailyRunOffersNothingAndStaysStored) {
    ctrl.daily();
    ctrl.quit();
    // Compares from the separator on, leaving out the track name. An empty hint would make substr
    // throw.
    EXPECT_EQ(screens.saved.substr(screens.saved.find(" · ")), " · lap 1 of 2");
    // One day in milliseconds: the stored day stays 2026-12-16 while the clock moves to the 17th.
    clock.advance(24 * 3600 * 1000.0);
    dom.click("screens", "resume-saved");  // pressed on the menu that still offers yesterday's run
    EXPECT_FALSE(ctrl.race());
    EXPECT_EQ(screens.saved, "") << "the stale Continue goes";
    ctrl.menu();
    EXPECT_EQ(screens.saved, "");
    EXPECT_EQ(uiText().find("Continue"), std::string::npos);
    EXPECT_TRUE(store.items.contains(std::string(runKey)));
    dom.click("screens", "resume-saved");  // nothing to resume: the menu again
    EXPECT_FALSE(ctrl.race());
    EXPECT_TRUE(screens.isOpen());
}

TEST_F(ControllerTest, TheFinishRemovesTheRunAndNothingWritesItAfter) {
    ctrl.play(0);
    // Puts a run in the store so that its removal by the finish can be seen.
    ctrl.storeRun();
    finish(1, 80);
    EXPECT_FALSE(store.items.contains(std::string(runKey)));
    // The ended race is still held here, so storing must check that it has ended, or the menu
    // would offer a finished race.
    ctrl.storeRun();
    ctrl.pause();  // an ended race cannot be paused
    EXPECT_FALSE(ctrl.paused());
    EXPECT_FALSE(store.items.contains(std::string(runKey)));
}

TEST_F(ControllerTest, NewRacesClearTheRunAndAFailingStoreLosesNothing) {
    ctrl.play(0);
    ctrl.quit();
    ctrl.play(1);
    EXPECT_FALSE(store.items.contains(std::string(runKey)));
    EXPECT_EQ(screens.saved, "");

    // Set only after the second race cleared the first run, so no older text can supply a hint.
    store.failWrites = true;
    ctrl.pause();
    ctrl.quit();  // the run cannot be stored: the menu simply offers none
    EXPECT_EQ(screens.saved, "");
    // Both races count from their start; neither reached a finish.
    EXPECT_EQ(save.races, 2);  // the in-memory record keeps counting
}

TEST_F(ControllerTest, DailyRunRecordsItsDay) {
    ctrl.daily();
    ctrl.storeRun();
    auto stored = readSnapshot(store.items.at(std::string(runKey)));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->track, -1);
    EXPECT_EQ(stored->day, "2026-12-16");
    // The same key is overwritten by an ordinary race, which must not inherit the daily's day.
    ctrl.play(0);
    ctrl.storeRun();
    EXPECT_FALSE(readSnapshot(store.items.at(std::string(runKey)))->day);
}

}  // namespace
}  // namespace zl::test
