// Steering from keys and the pointer, boost and pause keys, focus loss, and the race events.
#include "tests/unit/game/controller_fixture.h"

namespace zl::test {
namespace {

TEST_F(ControllerTest, KeysAndPointerAddBeforeTheClamp) {
    struct Case {
        std::vector<const char*> keys;
        std::optional<double> pointerAt;  // fraction of the width
        double steer;
    };
    const Case cases[] = {
        {{"ArrowLeft", "ArrowRight"}, std::nullopt, 0},
        {{"ArrowRight"}, 0.0, 0},
        {{}, 0.61, 0.5},
        {{}, 0.95, 1},
        {{"a"}, std::nullopt, -1},
        {{"D"}, 0.75, 1},
    };
    for (auto& c : cases) {
        ctrl.focusLost();
        ctrl.pointer(PointerPhase::up, ctrl.input().pointerId(), 0);
        for (auto* k : c.keys) ctrl.keyDown(k);
        if (c.pointerAt) ctrl.pointer(PointerPhase::down, 1, *c.pointerAt * ctrl.input().viewWidth);
        EXPECT_NEAR(ctrl.input().steer(), c.steer, 1e-9) << c.keys.size() << " " << c.pointerAt.value_or(-1);
    }
}

TEST_F(ControllerTest, ASecondFingerTakesOverTheSteering) {
    ctrl.pointer(PointerPhase::down, 1, 0);
    ctrl.pointer(PointerPhase::down, 2, 500);
    EXPECT_EQ(window.captured, (std::vector<int>{1, 2}));
    ctrl.pointer(PointerPhase::move, 1, 250);  // the first finger no longer steers
    ctrl.pointer(PointerPhase::up, 1, 250);
    EXPECT_EQ(ctrl.input().steer(), 1);
    ctrl.pointer(PointerPhase::up, 2, 500);
    EXPECT_EQ(ctrl.input().steer(), 0);
}

TEST_F(ControllerTest, FocusLossReleasesKeysAndThePointer) {
    ctrl.keyDown("ArrowLeft");
    ctrl.pointer(PointerPhase::down, 7, 0);
    ctrl.focusLost();
    EXPECT_EQ(ctrl.input().steer(), 0);
    EXPECT_EQ(ctrl.input().pointerId(), 7);
    ctrl.pointer(PointerPhase::move, 7, 400);  // a lost pointer does not come back by moving
    EXPECT_EQ(ctrl.input().steer(), 0);
}

TEST_F(ControllerTest, PauseKeysPauseOnceEvenInTheCountdown) {
    EXPECT_FALSE(ctrl.keyDown("p"));  // nothing to pause: nothing happens
    ctrl.play(0);
    ctrl.keyDown("Escape");
    EXPECT_TRUE(ctrl.paused());
    EXPECT_NE(uiText().find("Paused"), std::string::npos);
    ctrl.keyUp("Escape");
    ctrl.keyDown("p");  // pause keys never toggle
    EXPECT_TRUE(ctrl.paused());
    dom.click("screens", "resume");
    EXPECT_FALSE(ctrl.paused());
    EXPECT_FALSE(screens.isOpen());
}

// Boost presses reach the race as the next tick's input, once; never while paused.
TEST_F(ControllerTest, BoostKeysAndButtonOnlyInARunningUnpausedRace) {
    EXPECT_TRUE(ctrl.keyDown(" "));  // the page never scrolls on space, race or not
    ctrl.play(0);
    Race& race = *ctrl.race();
    race.update(3.1, {});
    race.p.boost = 1;
    auto tick = [&] { ctrl.tick(ctrl.input().take()); };
    ctrl.pause();
    ctrl.keyDown("w");
    dom.click("hud-press", "boost");
    ctrl.resume();
    tick();
    EXPECT_EQ(race.p.boostT, 0);
    EXPECT_TRUE(ctrl.keyDown("ArrowUp"));
    EXPECT_EQ(race.p.boostT, 0) << "a press waits for the tick";
    tick();
    EXPECT_GT(race.p.boostT, 0);

    race.p.boostT = 0;
    race.p.boost = 1;
    sound.calls.clear();
    dom.click("hud-press", "boost");
    EXPECT_EQ(sound.calls, std::vector<std::string>{"unlock"});
    tick();
    EXPECT_GT(race.p.boostT, 0);
    tick();
    const std::vector<RaceInput>& ticks = ctrl.inputs();
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ((std::vector<bool>{ticks[0].boost, ticks[1].boost, ticks[2].boost, ticks[3].boost}),
              (std::vector<bool>{false, true, true, false}));
}

TEST_F(ControllerTest, RaceEventsBecomeSoundsAndTheFinalLapToast) {
    ctrl.play(0);
    Race& race = *ctrl.race();
    race.state = RaceState::race;
    race.p.z = race.length * 2 + 10;  // on the last lap
    race.p.drift = 1;
    race.events = {{EventKind::go}, {EventKind::crash}, {EventKind::crystal}, {EventKind::lap}};
    ctrl.playRaceEvents(race);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"go", "crash", "crystal", "lap", "drift"}));
    EXPECT_TRUE(race.events.empty());
    EXPECT_NE(dom.textOf("toasts").find("Final lap!"), std::string::npos);

    // The finishing step: its lap chime and the finish's, no toast, then the bookkeeping.
    sound.played.clear();
    race.state = RaceState::done;
    race.p.drift = 0;
    race.p.place = 1;
    race.p.finished = 99;
    race.events = {{EventKind::lap}, {EventKind::finish}};
    clock.advance(Toasts::removeMs);
    ctrl.playRaceEvents(race);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"lap", "lap", "win"}));
    EXPECT_EQ(dom.textOf("toasts"), "");
    EXPECT_TRUE(ctrl.ended());
}

TEST_F(ControllerTest, PersistAppliesTheSwitchesAndMusicOnlyDuringARace) {
    save.settings.music = true;
    ctrl.persist();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"sound:1", "music:1"}));
    ctrl.play(0);
    sound.calls.clear();
    save.settings.sound = false;
    ctrl.persist();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"sound:0", "music:1", "startMusic"}));
    sound.calls.clear();
    save.settings.music = false;
    ctrl.persist();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"sound:0", "music:0", "stopMusic"}));
    EXPECT_FALSE(loadSave(store).settings.music);
}

}  // namespace
}  // namespace zl::test
