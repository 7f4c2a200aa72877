// Steering from keys, the pointer and the pad, boost presses, focus loss, and the race events.
// (Which key or pad button does what where: commands.test.cpp.)
#include "tests/unit/game/controller_fixture.h"

namespace zl::test {
namespace {

// The three sources are summed first and limited to -1 to 1 afterwards. ArrowRight with the
// pointer at the left edge gives 1 - 1 = 0, ArrowRight with the pad at -0.4 gives 0.6, and the
// last row's 1 + 1 + 1 is cut to 1.
TEST_F(ControllerTest, KeysPointerAndPadAddBeforeTheClamp) {
    struct Case {
        std::vector<const char*> keys;  // by their place on the keyboard
        std::optional<double> pointerAt;  // fraction of the width
        double pad;
        double steer;
    };
    const Case cases[] = {
        {{"ArrowLeft", "ArrowRight"}, std::nullopt, 0, 0},
        {{"ArrowRight"}, 0.0, 0, 0},
        {{}, 0.61, 0, 0.5},
        {{}, 0.95, 0, 1},
        {{"KeyA"}, std::nullopt, 0, -1},
        {{"KeyD"}, 0.75, 0, 1},
        {{"KeyQ", "KeyS"}, std::nullopt, 0, 0},  // where an AZERTY keyboard types a and d: no steering
        {{}, std::nullopt, -0.4, -0.4},
        {{"ArrowRight"}, std::nullopt, -0.4, 0.6},
        {{"KeyD"}, 0.95, 1, 1},
    };
    for (auto& c : cases) {
        // All rows share one controller, so keys and pointer are let go first; otherwise a key
        // from an earlier row would add to this one's sum.
        ctrl.focusLost();
        ctrl.pointer(PointerPhase::up, ctrl.input().pointerId(), 0);
        for (auto* k : c.keys) ctrl.input().keyDown(k);
        // The pointer works in pixels: with the fixture's width of 500, the fraction 0.61 lands at
        // 305.
        if (c.pointerAt) ctrl.pointer(PointerPhase::down, 1, *c.pointerAt * ctrl.input().viewWidth);
        // Set in every row, zero included, so no earlier pad value lingers.
        ctrl.input().padSteer(c.pad);
        EXPECT_NEAR(ctrl.input().steer(), c.steer, 1e-9) << c.keys.size() << " " << c.pointerAt.value_or(-1) << " " << c.pad;
    }
}

TEST_F(ControllerTest, ASecondFingerTakesOverTheSteering) {
    ctrl.pointer(PointerPhase::down, 1, 0);
    ctrl.pointer(PointerPhase::down, 2, 500);
    EXPECT_EQ(window.captured, (std::vector<int>{1, 2}));
    ctrl.pointer(PointerPhase::move, 1, 250);  // the first finger no longer steers
    ctrl.pointer(PointerPhase::up, 1, 250);
    // Still fully right from the second finger at 500. Had the first finger's move to the middle
    // or its release counted, this would be 0.
    EXPECT_EQ(ctrl.input().steer(), 1);
    ctrl.pointer(PointerPhase::up, 2, 500);
    EXPECT_EQ(ctrl.input().steer(), 0);
}

TEST_F(ControllerTest, FocusLossReleasesKeysAndThePointer) {
    ctrl.input().keyDown("ArrowLeft");
    ctrl.pointer(PointerPhase::down, 7, 0);
    ctrl.focusLost();
    EXPECT_EQ(ctrl.input().steer(), 0);
    // The id outlives the release, so the move below comes from a pointer the input still knows
    // and is ignored all the same.
    EXPECT_EQ(ctrl.input().pointerId(), 7);
    ctrl.pointer(PointerPhase::move, 7, 400);  // a lost pointer does not come back by moving
    EXPECT_EQ(ctrl.input().steer(), 0);
}

TEST_F(ControllerTest, PauseOnceEvenInTheCountdown) {
    ctrl.pause();  // nothing to pause: nothing happens
    EXPECT_FALSE(screens.isOpen());
    ctrl.play(0);
    // No tick has run since the start, so the race is still counting down when it is paused.
    ctrl.pause();
    EXPECT_TRUE(ctrl.paused());
    EXPECT_NE(uiText().find("Paused"), std::string::npos);
    dom.click("screens", "resume");
    EXPECT_FALSE(ctrl.paused());
    EXPECT_FALSE(screens.isOpen());
}

// Boost presses (keys, pad and button alike) reach the race as the next tick's input, once;
// never while paused.
TEST_F(ControllerTest, BoostPressesAndButtonOnlyInARunningUnpausedRace) {
    ctrl.play(0);
    Race& race = *ctrl.race();
    // Steps the race directly past its countdown. Going around the controller keeps this step out
    // of ctrl.inputs(), which is counted at the end.
    race.update(3.1, {});
    race.p.boost = 1;
    // Takes the waiting input and hands it to one tick. Taking it clears the press, so one press
    // cannot boost two ticks.
    auto tick = [&] { ctrl.tick(ctrl.input().take()); };
    ctrl.pause();
    ctrl.boost();
    dom.click("hud-press", "boost");
    ctrl.resume();
    tick();
    // Both presses made during the pause are dropped, not saved up for the first tick after
    // resuming.
    EXPECT_EQ(race.p.boostT, 0);
    ctrl.boost();
    EXPECT_EQ(race.p.boostT, 0) << "a press waits for the tick";
    tick();
    EXPECT_GT(race.p.boostT, 0);

    // Ends the first boost and refills the meter, so the button's press is seen on its own.
    race.p.boostT = 0;
    race.p.boost = 1;
    sound.calls.clear();
    dom.click("hud-press", "boost");
    EXPECT_EQ(sound.calls, std::vector<std::string>{"unlock"});
    tick();
    EXPECT_GT(race.p.boostT, 0);
    tick();
    const std::vector<RaceInput>& ticks = ctrl.inputs();
    // One entry for each call of the lambda: after the pause, after ctrl.boost(), after the
    // button, and one with no press before it.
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
    // Sounds follow the order of the events, and the drift sound, which comes from the ship's
    // state and not from an event, is last.
    EXPECT_EQ(sound.played, (std::vector<std::string>{"go", "crash", "crystal", "lap", "drift"}));
    EXPECT_TRUE(race.events.empty());
    EXPECT_NE(dom.textOf("toasts").find("Final lap!"), std::string::npos);

    // The finishing step: its lap chime and the finish's, no toast, then the bookkeeping.
    sound.played.clear();
    race.state = RaceState::done;
    // Stops the drift so that its sound does not join the list expected below.
    race.p.drift = 0;
    race.p.place = 1;
    race.p.finished = 99;
    race.events = {{EventKind::lap}, {EventKind::finish}};
    // Lets the "Final lap!" toast expire, so that empty text afterwards shows the finishing lap
    // raised none.
    clock.advance(Toasts::removeMs);
    ctrl.playRaceEvents(race);
    EXPECT_EQ(sound.played, (std::vector<std::string>{"lap", "lap", "win"}));
    EXPECT_EQ(dom.textOf("toasts"), "");
    EXPECT_TRUE(ctrl.ended());
}

TEST_F(ControllerTest, ARockHitAndABoostVibrateUnlessSwitchedOff) {
    ctrl.play(0);
    Race& race = *ctrl.race();
    race.events = {{EventKind::crystal}, {EventKind::crash}, {EventKind::boost}, {EventKind::bump}};
    ctrl.playRaceEvents(race);
    // Only the crash and the boost vibrate, the boost at half strength; the crystal and the bump
    // add nothing.
    EXPECT_EQ(window.vibrations, (std::vector<std::pair<int, double>>{{crashVibrationMs, 1}, {boostVibrationMs, 0.5}}));
    // The switch is read when the events are played, so it works without a call to persist().
    save.settings.vibration = false;
    race.events = {{EventKind::crash}, {EventKind::boost}};
    ctrl.playRaceEvents(race);
    EXPECT_EQ(window.vibrations.size(), 2u);
}

TEST_F(ControllerTest, PersistAppliesTheSwitchesVolumesAndMusicOnlyDuringARace) {
    save.settings.music = true;
    ctrl.persist();
    // Music is switched on, yet nothing starts it, because no race is running.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"sound:1", "music:1", "volumes:100,100"}));
    ctrl.play(0);
    sound.calls.clear();
    save.settings.sound = false;
    save.settings.musicVolume = 35;
    ctrl.persist();
    // The list is exact, order included: switches and volumes are set before the music starts.
    // Turning sound off does not hold the music back.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"sound:0", "music:1", "volumes:100,35", "startMusic"}));
    sound.calls.clear();
    save.settings.music = false;
    ctrl.persist();
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"sound:0", "music:0", "volumes:100,35", "stopMusic"}));
    // Reads the settings back from the store, which shows that persist() writes them as well as
    // applying them.
    EXPECT_FALSE(loadSave(store).settings.music);
    EXPECT_EQ(loadSave(store).settings.musicVolume, 35);
}

}  // namespace
}  // namespace zl::test
