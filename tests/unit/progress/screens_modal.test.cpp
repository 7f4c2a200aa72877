// Settings with the switches and the reset guard, the pause screen with its own settings, and
// every variant of the results screen.
#include "tests/unit/progress/screens_fixture.h"

namespace zl::test {
namespace {

using ScreensModal = ScreensTest;

// The first press only arms the guard and changes the button's text. The test then shows that a
// redraw in between takes the arming back, so two further presses are needed before anything is
// erased.
TEST_F(ScreensModal, ResetNeedsTwoPressesOnTheSameSettingsScreen) {
    save.coins = 500;
    save.place[0] = 1;
    screens.showMenu();
    ASSERT_TRUE(tap("Settings"));
    EXPECT_FALSE(dom.hasClass("ui", "modal"));
    EXPECT_EQ(*dom.attr(withAction("toggle", "music"), "aria-checked"), "true");
    EXPECT_TRUE(shows("zephlark v0.2.4"));

    ASSERT_TRUE(tap("Reset progress"));
    EXPECT_EQ(dom.textOf(Screens::resetId), "Tap again to erase everything");
    EXPECT_TRUE(screens.resetArmed);
    EXPECT_EQ(save.coins, 500);
    EXPECT_TRUE(calls.empty());

    // A switch redraws the settings, which disarms the guard.
    ASSERT_TRUE(tap("Music"));
    EXPECT_FALSE(save.settings.music);
    EXPECT_EQ(calls, std::vector<std::string>{"persist"});
    EXPECT_EQ(*dom.attr(withAction("toggle", "music"), "aria-checked"), "false");
    EXPECT_EQ(dom.textOf(Screens::resetId), "Reset progress");
    EXPECT_FALSE(screens.resetArmed);

    ASSERT_TRUE(tap("Reset progress"));
    EXPECT_EQ(save.coins, 500);
    ASSERT_TRUE(tap("Tap again to erase everything"));
    // The whole save is compared, so the reset has to restore the settings too, including the
    // music switched off above.
    EXPECT_EQ(save, defaultSave());  // both switches on again
    // The first persist belongs to the Music switch, the second to the reset. The menu call
    // follows the write, so the game is told once the cleared save is stored.
    EXPECT_EQ(calls, (std::vector<std::string>{"persist", "persist", "menu"}));
    EXPECT_TRUE(shows("Stars 0 / 36"));
}

TEST_F(ScreensModal, PauseSettingsStayModalAndLeadBackToPause) {
    // The HUD is shown first because the pause screen lies over a running race. Without it the
    // checks that the HUD stays visible would prove nothing.
    screens.showHud(trackDef(0));
    screens.showPause();
    EXPECT_TRUE(dom.hasClass("ui", "modal"));
    EXPECT_FALSE(dom.hasClass("ui", "pop"));
    EXPECT_FALSE(dom.isHidden("hud"));
    EXPECT_EQ(dom.actionsIn("ui"), (std::vector<std::string>{"resume", "restart", "pause-settings", "mute", "quit"}));

    ASSERT_TRUE(tap("Settings"));
    // Flipping a switch redraws the settings, and the redraw must remember that they were opened
    // from the pause screen. Otherwise the layer would lose its modal look and Back would lead to
    // the menu.
    ASSERT_TRUE(tap("Sound effects"));
    EXPECT_FALSE(save.settings.sound);
    EXPECT_TRUE(dom.hasClass("ui", "modal"));
    // During a race the settings offer neither the reset nor a way to the menu.
    EXPECT_EQ(dom.findText("Reset progress"), "");
    EXPECT_EQ(withAction("menu"), "");
    ASSERT_TRUE(tap("← Back"));
    EXPECT_TRUE(shows("Paused"));
    EXPECT_FALSE(dom.isHidden("hud"));
}

// Moving a slider must not rebuild the screen, because replacing the element would end the drag.
// So one slide sets the save, asks for a persist and rewrites the percentage beside the slider.
TEST_F(ScreensModal, VolumeSlidersSetTheSaveAndShowTheirValueWithoutARedraw) {
    save.settings.musicVolume = 40;
    screens.showSettings(false);
    EXPECT_EQ(*dom.attr("music-volume", "value"), "40");
    EXPECT_EQ(dom.textOf("music-volume-value"), "40%");
    const int writesBefore = dom.writes;
    ASSERT_TRUE(dom.slide("effects-volume", "65"));
    EXPECT_EQ(save.settings.effectsVolume, 65);
    EXPECT_EQ(dom.textOf("effects-volume-value"), "65%");
    EXPECT_EQ(dom.writes, writesBefore + 1) << "only the shown value is written: the slider stays in the hand";
    EXPECT_EQ(calls, std::vector<std::string>{"persist"});
    // The slide events are delivered, but their values are refused rather than clamped: -5 does
    // not become 0 and 1000 does not become the maximum. The volume stays at 40.
    for (const char* bad : {"", "x", "-5", "1000"}) ASSERT_TRUE(dom.slide("music-volume", bad));
    EXPECT_EQ(save.settings.musicVolume, 40) << "no number: nothing changes";
    EXPECT_TRUE(sounds.empty()) << "a slider is no button press";
}

TEST_F(ScreensModal, MuteOnThePauseScreenTurnsBothOffAndBackAsTheyWere) {
    // Music starts switched off, which tells a true restore from one that simply turns both on.
    // After Unmute the sound is back and the music is still off.
    save.settings.music = false;
    screens.showHud(trackDef(0));
    screens.showPause();
    ASSERT_TRUE(tap("Mute"));
    EXPECT_FALSE(save.settings.sound || save.settings.music);
    ASSERT_TRUE(tap("Settings"));
    // While muted, the switches show the muted state, not the one remembered for Unmute.
    EXPECT_EQ(*dom.attr(withAction("toggle", "sound"), "aria-checked"), "false");
    ASSERT_TRUE(tap("← Back"));
    ASSERT_TRUE(tap("Unmute"));
    EXPECT_TRUE(save.settings.sound);
    EXPECT_FALSE(save.settings.music);
    EXPECT_EQ(calls, (std::vector<std::string>{"persist", "persist"}));

    // A switch flipped while muted is the player's choice: Mute starts afresh.
    ASSERT_TRUE(tap("Mute"));
    ASSERT_TRUE(tap("Settings"));
    ASSERT_TRUE(tap("Music"));
    ASSERT_TRUE(tap("← Back"));
    EXPECT_NE(dom.findText("Mute"), "");
    // Mute had turned both off, then the player switched the music on. That drops the remembered
    // state, so the button offers Mute again and the pair stays as the player left it.
    EXPECT_EQ(std::pair(save.settings.sound, save.settings.music), std::pair(false, true));
}

// takeKey returns true when the press was used for the choice, and false when nobody is choosing,
// so the caller can treat it as an ordinary key.
TEST_F(ScreensModal, ChoosingAKeyTakesTheNextPressRefusesEscapeAndKeysInUse) {
    screens.showSettings(false);
    EXPECT_FALSE(screens.takeKey("KeyJ")) << "nothing is being chosen";
    ASSERT_TRUE(dom.press(withAction("choose-key", "left")));
    EXPECT_TRUE(shows("Press a key for Steer left."));
    // A key in use is refused but the choosing goes on, which is why the Escape after it is still
    // taken. Escape is refused too, and it ends the choosing. Neither refusal changes the bindings
    // or asks for a persist.
    EXPECT_TRUE(screens.takeKey("KeyD"));
    EXPECT_TRUE(shows("D is already used for Steer right."));
    EXPECT_TRUE(screens.takeKey("Escape"));
    EXPECT_TRUE(shows("Escape always pauses. Choose another key."));
    EXPECT_EQ(save.settings.keys, KeyBindings{});
    EXPECT_FALSE(screens.takeKey("KeyJ")) << "a refused Escape ends the choosing";
    EXPECT_TRUE(calls.empty());

    ASSERT_TRUE(dom.press(withAction("choose-key", "left")));
    EXPECT_TRUE(screens.takeKey("KeyJ"));
    // Steering left is slot 0 of the chosen keys.
    EXPECT_EQ(save.settings.keys.chosen[0], "KeyJ");
    EXPECT_EQ(calls, std::vector<std::string>{"persist"});
    EXPECT_TRUE(shows("Steer left J"));
    EXPECT_TRUE(shows("Steer left: J."));

    ASSERT_TRUE(dom.press(withAction("choose-key", "boost")));
    ASSERT_TRUE(tap("Music"));  // any other press calls the choice off
    EXPECT_FALSE(screens.takeKey("KeyK"));
    ASSERT_TRUE(tap("Default keys"));
    EXPECT_EQ(save.settings.keys, KeyBindings{});
    EXPECT_TRUE(shows("Steer left ← or A"));
}

TEST_F(ScreensModal, FullScreenIsOfferedOnlyWhereThePageMayTakeItAndVibrationIsKept) {
    screens.showSettings(false);
    EXPECT_EQ(dom.findText("Full screen"), "");
    ASSERT_TRUE(tap("Vibration"));
    EXPECT_FALSE(save.settings.vibration);

    // The page's state has three values: no value means full screen cannot be offered, false means
    // it is available but off, true means it is on. The lambdas below hold references, so later
    // changes to this variable reach the screens.
    std::optional<bool> page = false;
    std::vector<bool> asked;
    Screens offering{dom, clock, save, actions(),
                     ScreenEnv{.icons = {}, .sound = {}, .metaBar = {}, .localeNumber = {}, .progressSetAside = {},
                               .fullscreen = [&] { return page; }, .setFullscreen = [&](bool on) { asked.push_back(on); }}};
    offering.showSettings(false);
    ASSERT_TRUE(tap("Full screen"));
    // The switch asks the page and shows the wish at once, although the page still reports false.
    // The next redraw reads the page again and shows the truth.
    EXPECT_EQ(asked, std::vector<bool>{true});
    EXPECT_EQ(*dom.attr(withAction("toggle", "fullscreen"), "aria-checked"), "true") << "as asked, before the page has it";
    offering.showSettings(false);
    EXPECT_EQ(*dom.attr(withAction("toggle", "fullscreen"), "aria-checked"), "false") << "the page refused";
    page = true;  // then took it, and left it by the browser's own Escape while the switch showed
    // The page can change its state without the switch being pressed, so it must be reported here
    // for the shown switch to follow.
    offering.fullscreenChanged();
    EXPECT_EQ(*dom.attr(withAction("toggle", "fullscreen"), "aria-checked"), "true");
    page = false;
    offering.fullscreenChanged();
    EXPECT_EQ(*dom.attr(withAction("toggle", "fullscreen"), "aria-checked"), "false");
    page = std::nullopt;
    offering.showSettings(false);
    EXPECT_EQ(withAction("toggle", "fullscreen"), "");
}

// The text size lives in two places, the save and an attribute on the body. The reset replaces the
// save, so the attribute has to be brought in line with it as well.
TEST_F(ScreensModal, LargerTextMarksThePageUntilSwitchedOffOrReset) {
    screens.showSettings(false);
    EXPECT_EQ(dom.elements.at("body").attrs["data-text"], "");
    ASSERT_TRUE(tap("Larger text"));
    EXPECT_TRUE(save.settings.largeText);
    EXPECT_EQ(dom.elements.at("body").attrs["data-text"], "large");
    ASSERT_TRUE(tap("Reset progress"));
    ASSERT_TRUE(tap("Tap again to erase everything"));
    EXPECT_EQ(dom.elements.at("body").attrs["data-text"], "");
}

// For a daily result the track argument is ignored. The time of 83.456 s shows as 1:23.46 and the
// daily best of 80.5 s as 1:20.50.
RaceResult result(int track, int place, bool daily = false) {
    RaceResult r;
    r.def = daily ? dailyTrackDef("2026-12-16") : trackDef(track);
    r.place = place;
    r.time = 83.456;
    r.coins = 46;
    r.daily = daily;
    r.dailyBest = 80.5;
    return r;
}

// Places 1 to 3 get the gold title and 3, 2 or 1 stars; fourth place gets none and the hint about
// opening tracks. Next is the main action only when the race opened a new track, so third place on
// the last track offers a restart. A daily sprint shows a trophy instead of stars.
TEST_F(ScreensModal, ResultsForEveryKindOfFinish) {
    struct Case {
        RaceResult r;
        const char* title;
        const char* titleClass;
        const char* stars;  // the stars' label, or "" for the trophy
        const char* main;   // the main button's action
        bool hint;
    };
    RaceResult winner = result(0, 1);
    winner.best = true;
    winner.newTrack = true;
    for (auto& [r, title, titleClass, starLabel, main, hint] :
         {Case{winner, "You won!", "gold", "3 of 3 stars", "next", false},
          Case{result(11, 3), "3rd place!", "gold", "1 of 3 stars", "restart", false},
          Case{result(2, 4), "4th place", "lost", "0 of 3 stars", "restart", true},
          Case{result(0, 1, true), "Sprint done", "gold", "", "daily", false}}) {
        // The HUD is put up first, so that finding it hidden afterwards shows the results screen
        // closed it.
        screens.showHud(r.def);
        screens.showResults(r);
        SCOPED_TRACE(title);
        EXPECT_TRUE(dom.hasClass("ui", "modal") && dom.hasClass("ui", "pop"));
        EXPECT_TRUE(dom.isHidden("hud"));
        EXPECT_EQ(*dom.attr(Screens::rootId, "data-screen"), "results");

        std::string heading = dom.findText(title);
        ASSERT_NE(heading, "");
        EXPECT_EQ(dom.find(heading)->tag, "h2");
        EXPECT_TRUE(dom.hasClass(heading, titleClass));
        EXPECT_TRUE(shows(r.daily ? "Today's track · new one tomorrow" : r.def.name));
        if (*starLabel) EXPECT_EQ(*dom.attr(withClass("stars"), "aria-label"), starLabel);
        else EXPECT_EQ(*dom.attr(withClass("trophy"), "src"), "icon:trophy");
        // Stars and trophy exclude each other: whichever one this case does not expect must be
        // absent.
        EXPECT_EQ(withClass(*starLabel ? "trophy" : "stars"), "");

        EXPECT_TRUE(shows("Time 1:23.46"));
        EXPECT_TRUE(shows(r.daily ? "Best today 1:20.50" : "Coins earned +46"));
        EXPECT_EQ(shows("New best time!"), r.best);
        EXPECT_EQ(shows("New track open!"), r.newTrack);
        EXPECT_EQ(shows("Finish in the top 3 to open the next track. Coins from every race"), hint);

        // The main button, then Garage and Menu as the last row; a daily sprint's board before them.
        std::vector<std::string> actions = dom.actionsIn("ui");
        std::vector<std::string> expected{main, "garage", "menu"};
        // For the sprint the expected row becomes board, daily, garage, menu.
        if (r.daily) expected.insert(expected.begin(), "board");
        EXPECT_EQ(actions, expected);
        EXPECT_EQ(dom.textOf(withAction(main)), std::string(main) == "next" ? "Next track" : "Race again");
    }
}

// A daily sprint raced beside a ghost says how it ended against it, rounded as the HUD's pill shows
// it; a run stored as the next ghost says so.
TEST_F(ScreensModal, DailyResultsTellTheGhost) {
    // A negative gap means the player finished ahead of the ghost. The gap is rounded to
    // hundredths before the wording is chosen: -0.005 becomes 0.01 and counts as beaten, while
    // 0.004 either way becomes 0.00 and counts as level.
    struct Case {
        std::optional<double> gap;
        bool newGhost;
        const char* line;  // the ghost's line, "" for none
        const char* lineClass;
    };
    for (const Case& c : {Case{std::nullopt, false, "", ""}, Case{std::nullopt, true, "", ""},
                          Case{-1.234, true, "Ghost beaten by 1.23 s", "flag"},
                          Case{-0.005, true, "Ghost beaten by 0.01 s", "flag"},
                          Case{0.4, false, "Ghost ahead by 0.40 s", "lead"},
                          Case{0.004, false, "Level with the ghost", "lead"},
                          Case{-0.004, false, "Level with the ghost", "lead"}}) {
        RaceResult r = result(0, 1, true);
        r.ghostGap = c.gap;
        r.newGhost = c.newGhost;
        screens.showResults(r);
        SCOPED_TRACE(c.line);
        // Without a gap no ghost line may appear, even when the run was stored as a new ghost, as
        // on a first sprint with nothing to chase.
        EXPECT_EQ(shows("Ghost beaten") || shows("Ghost ahead") || shows("Level with the ghost"), c.gap.has_value());
        if (c.gap) {
            const std::string line = dom.findText(c.line);
            ASSERT_NE(line, "");
            EXPECT_TRUE(dom.hasClass(line, c.lineClass));
        }
        // The message about the new ghost depends on its own flag and not on the gap.
        EXPECT_EQ(shows("This run is your ghost now. Race again to chase it!"), c.newGhost);
    }
}

}  // namespace
}  // namespace zl::test
