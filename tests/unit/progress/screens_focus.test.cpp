// Keyboard and gamepad players on the screens: where focus goes when a screen is shown, rebuilt
// or returned to, each screen's way back, and the pause screen as a dialog over the race.
#include "tests/unit/progress/screens_fixture.h"

namespace zl::test {
namespace {

class ScreensFocus : public ScreensTest {
protected:
    std::string focusedText() const { return dom.textOf(dom.focused); }
};

// A keyboard player's walk through the menus: each screen takes focus on its first choice, a
// rebuilt screen keeps it on the switch just used, and Back returns it to the button that led away.
TEST_F(ScreensFocus, FocusGoesIntoEachScreenAndReturnsWhereItLeft) {
    struct Step {
        std::string press;  // a button's text; "back" for the screen's way back; "" to only show the menu
        std::string focus;  // the focused control's text afterwards
    };
    const Step walk[] = {
        {"", "Race Sunrise Loop"},
        {"Tracks", "1 Sunrise Loop 3 laps · 6 ships"},
        {"back", "Tracks"},
        {"How to play", "← Back"},
        {"← Back", "How to play"},
        {"Settings", "← Back"},
        {"Music", "Music"},
        {"Sound effects", "Sound effects"},
        {"back", "Settings"},
    };
    for (const Step& step : walk) {
        if (step.press.empty()) screens.showMenu();
        else if (step.press == "back") ASSERT_TRUE(screens.back());
        else ASSERT_TRUE(tap(step.press)) << step.press;
        EXPECT_EQ(focusedText(), step.focus) << "after " << step.press;
    }
    EXPECT_FALSE(screens.back()) << "the main menu has no way back";
}

// A purchase that disables its own button hands focus to the next perk still for sale, or back
// to the one before it when none follows.
TEST_F(ScreensFocus, APurchaseThatDisablesItsButtonMovesFocusToANeighbour) {
    save.coins = 230;
    screens.showGarage();
    ASSERT_TRUE(dom.press(withAction("perk", "wings")));  // 130 left: Wings 2 costs 220
    EXPECT_EQ(dom.focused, withAction("perk", "booster"));
    ASSERT_TRUE(dom.press(withAction("perk", "booster")));  // 30 left: nothing after it is for sale
    EXPECT_EQ(focusedText(), "← Back");
}

TEST_F(ScreensFocus, EveryScreenButTheMenuHasAWayBack) {
    struct Case {
        std::string name;
        std::function<void()> show;
        std::string after;  // the action called, or the screen shown after Back
    };
    RaceResult daily{.def = dailyTrackDef("2026-12-16"), .place = 1, .time = 80, .daily = true, .dailyBest = 80};
    const Case cases[] = {
        {"tracks", [&] { screens.showTracks(0); }, "menu"},
        {"garage", [&] { screens.showGarage(); }, "menu"},
        {"how", [&] { screens.showHow(); }, "menu"},
        {"settings", [&] { screens.showSettings(false); }, "menu"},
        {"results", [&] { screens.showResults(daily); }, "menu"},
        {"pause settings", [&] { screens.showSettings(true); }, "Paused"},
        {"pause", [&] { screens.showPause(); }, "resume"},
    };
    for (const Case& c : cases) {
        calls.clear();
        c.show();
        ASSERT_TRUE(screens.back()) << c.name;
        if (c.after == "Paused") EXPECT_NE(shown().find("Paused"), std::string::npos) << c.name;
        else EXPECT_EQ(calls, std::vector<std::string>{c.after}) << c.name;
    }
}

// While paused the race lies behind a dialog: focus goes to Resume and cannot reach the HUD's
// buttons, and comes back to the pause button that opened it once the dialog closes.
TEST_F(ScreensFocus, PauseIsAModalDialogThatGivesFocusBack) {
    screens.showHud(trackDef(0));
    dom.focused = "hud-pause";
    screens.showPause();
    EXPECT_EQ(*dom.attr(Screens::rootId, "role"), "dialog");
    EXPECT_EQ(*dom.attr(Screens::rootId, "aria-modal"), "true");
    EXPECT_EQ(dom.textOf(*dom.attr(Screens::rootId, "aria-labelledby")), "Paused");
    EXPECT_EQ(focusedText(), "Resume");
    EXPECT_EQ(dom.controlsIn("hud"), std::vector<std::string>{}) << "the HUD is out of reach";

    ASSERT_TRUE(tap("Settings"));
    EXPECT_EQ(*dom.attr(Screens::rootId, "role"), "dialog");
    ASSERT_TRUE(screens.back());
    EXPECT_EQ(focusedText(), "Settings");
    ASSERT_TRUE(tap("Resume"));
    EXPECT_TRUE(dom.modals.empty());
    EXPECT_EQ(dom.focused, "hud-pause");

    screens.showMenu();
    EXPECT_EQ(dom.attr(Screens::rootId, "role"), nullptr) << "the menus are no dialog";
}

TEST_F(ScreensFocus, HowToPlayListsThePlayersKeysAndThePadsControlsBeforeOneConnects) {
    screens.showHow();
    for (auto keys : {"← or A Steer left", "→ or D Steer right", "Space, ↑ or W Boost", "Esc or P Pause and resume",
                      "Tab or arrow keys", "Enter or Space", "A or right trigger Boost", "Plug in a gamepad"})
        EXPECT_TRUE(shows(keys)) << keys;
    screens.setPad(true);
    EXPECT_TRUE(shows("A gamepad is connected."));

    save.settings.keys.chosen = {"KeyJ", "KeyL", "ShiftLeft", "KeyO"};
    screens.showHow();
    for (auto keys : {"J Steer left", "L Steer right", "Left Shift Boost", "Esc or O Pause and resume"})
        EXPECT_TRUE(shows(keys)) << keys;
    EXPECT_FALSE(shows("Space, ↑ or W"));
}

}  // namespace
}  // namespace zl::test
