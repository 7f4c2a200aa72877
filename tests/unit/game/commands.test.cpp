// Which key or pad button does what, and where: keys by their place on any layout, the pad's
// stick and buttons, and a game played on the keys and on a pad over fakes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/commands.h"
#include "game/game.h"
#include "tests/support/game_over_fakes.h"

namespace zl::test {
namespace {

// Each row goes through keyPlace first and keyCommand second, so it checks the pair: keyPlace
// settles where the key sits, and keyCommand turns that place into a command. A code outranks the
// key's name, as the two "w" rows show: with KeyZ it does nothing in a race, with an empty code it
// boosts.
TEST(KeyCommands, ByTheKeysPlaceAndWhereThePlayerIs) {
    struct Case {
        const char* key;
        const char* code;
        // The same place can mean two things, so this flag picks the meaning: Escape pauses in a
        // race and goes back elsewhere.
        bool racing;
        Command command;
    };
    const Case cases[] = {
        {" ", "Space", true, Command::boost},
        {" ", "Space", false, Command::none},  // the page presses the focused button
        {"ArrowUp", "ArrowUp", true, Command::boost},
        {"ArrowUp", "ArrowUp", false, Command::up},
        {"z", "KeyW", true, Command::boost},  // AZERTY: the key where W sits
        {"w", "KeyZ", true, Command::none},
        {"ArrowLeft", "ArrowLeft", true, Command::none},  // steering keys are held, not pressed
        {"ArrowRight", "ArrowRight", false, Command::right},
        {"Escape", "Escape", true, Command::pause},
        {"Escape", "Escape", false, Command::back},
        {"p", "KeyP", true, Command::pause},
        {"p", "KeyP", false, Command::pause},  // resumes a paused race
        {"Enter", "Enter", false, Command::none},
        {"w", "", true, Command::boost},  // no place reported: the key's name places it
        {" ", "", true, Command::boost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyCommand(keyPlace(c.key, c.code), c.racing), c.command) << c.key << " " << c.code << " " << c.racing;
}

// Chosen keys replace the game's own; Escape pauses whatever was chosen.
TEST(KeyCommands, ChosenKeysReplaceTheGamesOwn) {
    KeyBindings keys;
    // The order matters: steer left, steer right, boost, pause. The checks below rely on it, with
    // KeyL giving 1, KeyJ giving -1, ShiftLeft boosting and KeyO pausing.
    keys.chosen = {"KeyJ", "KeyL", "ShiftLeft", "KeyO"};
    struct Case {
        const char* place;
        bool racing;
        Command command;
    };
    // Space, KeyW and KeyP must fall silent once other keys are chosen, while ArrowUp still moves
    // through the screens, because the choice covers only the race's own keys. KeyO takes over
    // KeyP's part outside a race as well.
    const Case cases[] = {
        {"ShiftLeft", true, Command::boost}, {"Space", true, Command::none},   {"KeyW", true, Command::none},
        {"KeyO", true, Command::pause},      {"KeyP", true, Command::none},    {"Escape", true, Command::pause},
        {"KeyO", false, Command::pause},     {"Escape", false, Command::back}, {"ArrowUp", false, Command::up},
    };
    for (const Case& c : cases) EXPECT_EQ(keyCommand(c.place, c.racing, keys), c.command) << c.place << " " << c.racing;

    PlayerInput input;
    // The input is given the address of the bindings, which are declared before it and so outlive
    // it.
    input.keys = &keys;
    input.keyDown("ArrowLeft");
    input.keyDown("KeyD");
    EXPECT_EQ(input.steer(), 0) << "the game's own steering keys no longer steer";
    input.keyDown("KeyL");
    EXPECT_EQ(input.steer(), 1);
    // Opposite keys held together cancel, 1 and -1 making 0. Letting go of KeyL then leaves KeyJ's
    // -1, so a release must not clear the other key.
    input.keyDown("KeyJ");
    EXPECT_EQ(input.steer(), 0);
    input.keyUp("KeyL");
    EXPECT_EQ(input.steer(), -1);
}

TEST(PadSteering, NothingInTheDeadZoneThenTheRestOfTheTravel) {
    struct Case {
        double x, steer;
    };
    // The rows fit (|x| - 0.15) / 0.85 with the sign put back: 0.575 gives 0.425 / 0.85 = 0.5, so
    // steering grows from 0 at the zone's edge instead of jumping. 1.3 is held to 1, and NaN must
    // become 0 or it would spread into the race.
    const Case cases[] = {{0, 0},     {0.1, 0},  {-0.15, 0}, {0.575, 0.5}, {-0.575, -0.5},
                          {1, 1},     {-1, -1},  {1.3, 1},   {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_NEAR(stickSteer(c.x), c.steer, 1e-12) << c.x;
}

// The steps share one reader and build on each other, so their order is part of the test: a
// command comes from a button that was up in the step before.
TEST(PadReader, ButtonsCountWhenPressedAndAPadComesAndGoes) {
    struct Step {
        std::optional<PadState> pad;
        bool racing;
        std::vector<Command> commands;
        double steer;
        // True only when a pad appears or disappears; buttons and sticks leave it false.
        bool changed;
    };
    // In a race left and right steer instead of giving commands. The trigger and A are separate
    // buttons: the trigger boosts at 0.6, then A boosts again while the trigger stays down. In the
    // seventh step B does nothing in the race, and because it is still held in the eighth, it does
    // not go back there either. Unplugging forgets what was held, so B counts as a fresh press in
    // the last step.
    const Step steps[] = {
        {std::nullopt, false, {}, 0, false},
        {PadState{.a = true}, false, {Command::activate}, 0, true},  // plugged in with A held: a press
        {PadState{.a = true, .down = true}, false, {Command::down}, 0, false},
        {PadState{.a = true, .left = true}, true, {}, -1, false},  // A still held: no second boost
        {PadState{.stickX = 0.575, .rightTrigger = 0.6}, true, {Command::boost}, 0.5, false},
        {PadState{.stickX = 0.575, .rightTrigger = 1, .a = true}, true, {Command::boost}, 0.5, false},
        {PadState{.stickX = 1, .b = true, .start = true, .right = true}, true, {Command::pause}, 1, false},
        {PadState{.b = true}, false, {}, 0, false},
        {std::nullopt, false, {}, 0, true},
        {PadState{.b = true}, false, {Command::back}, 0, true},
    };
    PadReader reader;
    int n = 0;
    for (const Step& s : steps) {
        PadReader::Frame f = reader.next(s.pad, s.racing);
        EXPECT_EQ(f.commands, s.commands) << "step " << n;
        EXPECT_NEAR(f.steer, s.steer, 1e-12) << "step " << n;
        EXPECT_EQ(f.changed, s.changed) << "step " << n;
        EXPECT_EQ(f.connected, s.pad.has_value()) << "step " << n;
        ++n;
    }
}

// A whole game over fakes, with a pad port.
class Hands : public ::testing::Test, protected GameOverFakes {
protected:
    RaceController& ctrl() { return game.controller(); }
    // Advances the game by a sixtieth of a second. The pad race below counts on one tick per call,
    // ten frames giving ten inputs.
    void frame() {
        screen.clear();
        game.renderer().drawDist = 2;
        clock.frame(1000.0 / 60);
    }
    // One frame with the pad in this state.
    void pad(PadState state) {
        // The state stays in the port after this call, so a button remains held until another
        // state replaces it or the pad is reset.
        pads.pad = state;
        frame();
    }
    // Presses and releases at once, so no key stays held into the next step. The result is the
    // key-down's answer: true when the game took the key and the page should not act on it.
    bool key(const char* key, const char* code) {
        bool suppressed = game.onKeyDown(key, code);
        game.onKeyUp(key, code);
        return suppressed;
    }
    std::string focused() const { return dom.textOf(dom.focused); }
};

TEST_F(Hands, TheKeysBoostAndPauseInARaceAndMoveThroughScreensElsewhere) {
    game.boot();
    EXPECT_EQ(focused(), "Race Sunrise Loop");
    EXPECT_FALSE(key(" ", "Space")) << "outside a race Space is the page's: it presses the focused button";
    EXPECT_TRUE(key("ArrowDown", "ArrowDown"));
    EXPECT_EQ(focused(), "Tracks");
    EXPECT_FALSE(key("Escape", "Escape")) << "the menu has no way back";

    ctrl().play(0);
    EXPECT_TRUE(key(" ", "Space"));
    // take() also uses the press up, so no boost is left waiting when the pause steps begin.
    EXPECT_TRUE(ctrl().input().take().boost);
    struct Step {
        const char* key;
        const char* code;
        bool paused;
        const char* screen;  // what the layer shows afterwards ("" when closed)
    };
    // Each row starts where the one before ended. After the third pause the two ArrowDown presses
    // move the focus from Resume past Restart race to Settings, and Enter changes nothing because
    // the game leaves it to the page.
    const Step steps[] = {
        {"Escape", "Escape", true, "pause"},      {"Escape", "Escape", false, ""},
        {"p", "KeyP", true, "pause"},             {"p", "KeyP", false, ""},
        {"Escape", "Escape", true, "pause"},      {"ArrowDown", "ArrowDown", true, "pause"},
        {"ArrowDown", "ArrowDown", true, "pause"}, {"Enter", "Enter", true, "pause"},
    };
    for (const Step& s : steps) {
        key(s.key, s.code);
        EXPECT_EQ(ctrl().paused(), s.paused) << s.key;
        EXPECT_EQ(dom.attr(Screens::rootId, "data-screen") ? *dom.attr(Screens::rootId, "data-screen") : "", s.screen) << s.key;
    }
    EXPECT_EQ(focused(), "Settings");
    ASSERT_TRUE(dom.clickFocused(Screens::layer));  // Enter on it, as the page does
    EXPECT_EQ(*dom.attr(Screens::rootId, "data-screen"), "settings");
    EXPECT_FALSE(key(" ", "Space")) << "Space presses the dialog's buttons";
    // Escape goes back one screen here, not straight to the race, and the focus returns to the
    // button that opened the settings.
    key("Escape", "Escape");
    EXPECT_EQ(*dom.attr(Screens::rootId, "data-screen"), "pause");
    EXPECT_EQ(focused(), "Settings");
    key("p", "KeyP");  // resumes from the pause screen's settings too
    EXPECT_FALSE(ctrl().paused());
    EXPECT_FALSE(game.screens().isOpen());
}

// The pad's steering and boost enter the race as the keys' do: through the player's input, one
// RaceInput per tick.
TEST_F(Hands, APadPlaysFromTheMenuThroughARace) {
    game.boot();
    frame();
    pad({.down = true});
    EXPECT_EQ(focused(), "Tracks");
    pad({.up = true});
    // Every pad() call replaces the whole state, so up is released as A goes down. Up had brought
    // the focus back from Tracks to the race button.
    pad({.a = true});  // presses Race
    ASSERT_TRUE(ctrl().race());
    Race& race = *ctrl().race();
    // A stays held from the menu through the countdown, so it makes no new press. The limit of 200
    // frames, about 3.3 seconds, keeps a stuck countdown from looping forever.
    for (int i = 0; i < 200 && race.state != RaceState::race; ++i) pad({.a = true});
    ASSERT_EQ(race.state, RaceState::race);
    race.p.boost = 1;
    // Marks where the recorded inputs stand now, so only the ten frames below are judged.
    std::size_t from = ctrl().inputs().size();
    // The first frame lets go of A, which makes i == 4 a new press and the only boost among the
    // ten ticks. The stick at 0.575 steers 0.5.
    for (int i = 0; i < 10; ++i) pad({.stickX = 0.575, .a = i == 4});
    std::vector<RaceInput> ticks(ctrl().inputs().begin() + static_cast<long>(from), ctrl().inputs().end());
    ASSERT_EQ(ticks.size(), 10u);
    for (const RaceInput& in : ticks) EXPECT_NEAR(in.steer, 0.5, 1e-12);
    EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [](const RaceInput& in) { return in.boost; }), 1);
    EXPECT_GT(race.p.boostT, 0);

    pad({.start = true});
    EXPECT_TRUE(ctrl().paused());
    EXPECT_EQ(focused(), "Resume");
    pad({.down = true});
    EXPECT_EQ(focused(), "Restart race");
    pad({.b = true});  // the pause screen's way back: Resume
    EXPECT_FALSE(ctrl().paused());
    pad({.start = true});
    // Releases Start. Without this frame the button would still count as held and the next call
    // would give no command.
    pad({});
    pad({.start = true});
    EXPECT_FALSE(ctrl().paused()) << "Start resumes too";

    pad({.stickX = -1});
    EXPECT_EQ(ctrl().input().steer(), -1);
    pads.pad.reset();  // pulled out
    // The port is read once a frame, so the steering of the lost pad is let go here.
    frame();
    EXPECT_EQ(ctrl().input().steer(), 0);
}

// The screen is opened once and then left open, so its sentence about the pad has to follow the
// plugging in and out by itself. A pad with nothing pressed is enough to count as connected.
TEST_F(Hands, HowToPlayNamesThePadsControlsAndWhetherOneIsConnected) {
    game.boot();
    game.screens().showHow();
    frame();
    const auto shows = [&](std::string_view text) { return dom.textOf("ui").find(text) != std::string::npos; };
    EXPECT_TRUE(shows("A or right trigger"));
    EXPECT_TRUE(shows("Plug in a gamepad"));
    pad({});
    EXPECT_TRUE(shows("A gamepad is connected."));
    pads.pad.reset();
    frame();
    EXPECT_TRUE(shows("Plug in a gamepad"));
}

}  // namespace
}  // namespace zl::test
