// The player's keys: which choices are taken and which refused, with the line the settings show,
// and the keys in force after each.
#include "progress/key_bindings.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(KeyBindings, ChoicesTakenAndRefused) {
    struct Case {
        std::array<std::string, 4> before;  // chosen: left, right, boost, pause
        KeyAction action;
        const char* place;
        KeyChoice result;
        const char* line;
        std::array<std::string, 4> after;
    };
    const Case cases[] = {
        {{}, KeyAction::left, "KeyJ", KeyChoice::taken, "Steer left: J.", {"KeyJ", "", "", ""}},
        {{}, KeyAction::left, "KeyA", KeyChoice::taken, "Steer left: A.", {"KeyA", "", "", ""}},  // its own default alone
        {{}, KeyAction::boost, "ShiftLeft", KeyChoice::taken, "Boost: Left Shift.", {"", "", "ShiftLeft", ""}},
        {{}, KeyAction::left, "Escape", KeyChoice::reserved, "Escape always pauses. Choose another key.", {}},
        {{}, KeyAction::pause, "Escape", KeyChoice::reserved, "Escape always pauses. Choose another key.", {}},
        {{}, KeyAction::boost, "Tab", KeyChoice::reserved, "Tab moves between buttons. Choose another key.", {}},
        {{}, KeyAction::left, "", KeyChoice::reserved, " moves between buttons. Choose another key.", {}},
        // In use: by another action's own keys, or by its chosen one.
        {{}, KeyAction::left, "KeyD", KeyChoice::inUse, "D is already used for Steer right.", {}},
        {{}, KeyAction::left, "ArrowUp", KeyChoice::inUse, "↑ is already used for Boost.", {}},
        {{}, KeyAction::boost, "KeyP", KeyChoice::inUse, "P is already used for Pause.", {}},
        {{"KeyJ", "", "", ""}, KeyAction::right, "KeyJ", KeyChoice::inUse, "J is already used for Steer left.",
         {"KeyJ", "", "", ""}},
        // A key freed by a choice may be taken by another action.
        {{"KeyJ", "", "", ""}, KeyAction::right, "KeyA", KeyChoice::taken, "Steer right: A.", {"KeyJ", "KeyA", "", ""}},
        {{"KeyJ", "", "", ""}, KeyAction::left, "KeyJ", KeyChoice::taken, "Steer left: J.", {"KeyJ", "", "", ""}},
    };
    for (const Case& c : cases) {
        KeyBindings keys{c.before};
        KeyChoiceOutcome out = chooseKey(keys, c.action, c.place);
        EXPECT_EQ(out.result, c.result) << c.place;
        EXPECT_EQ(out.line, c.line) << c.place;
        EXPECT_EQ(keys.chosen, c.after) << c.place;
    }
}

TEST(KeyBindings, ChosenKeysReplaceTheGamesOwnAndEscapeAlwaysPauses) {
    KeyBindings keys;
    EXPECT_EQ(keysLabel(keys, KeyAction::left), "← or A");
    EXPECT_EQ(keysLabel(keys, KeyAction::boost), "Space, ↑ or W");
    EXPECT_EQ(keysLabel(keys, KeyAction::pause), "Esc or P");
    keys.chosen = {"KeyJ", "KeyL", "Digit4", "KeyO"};
    EXPECT_TRUE(keyDoes(keys, KeyAction::left, "KeyJ"));
    EXPECT_FALSE(keyDoes(keys, KeyAction::left, "ArrowLeft"));
    EXPECT_FALSE(keyDoes(keys, KeyAction::pause, "KeyP"));
    EXPECT_TRUE(keyDoes(keys, KeyAction::pause, "Escape"));
    EXPECT_EQ(keysLabel(keys, KeyAction::boost), "4");
    EXPECT_EQ(keysLabel(keys, KeyAction::pause), "Esc or O");
    EXPECT_EQ(keyLabel("Numpad7"), "Numpad7");
}

}  // namespace
}  // namespace zl
