// The player's keys for the race: one chosen key each for steer left, steer right, boost and
// pause, kept by the key's place on the keyboard (KeyboardEvent.code), or the game's own keys
// where none is chosen. The rules of choosing live here; the race's input and the key commands
// read the keys in force through keysFor. Pure: no port.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zl {

enum class KeyAction { left, right, boost, pause };

struct KeyActionDef {
    KeyAction action;
    std::string_view id;     // the stored member's name and the buttons' argument
    std::string_view label;  // as the settings and How to play name it
    std::array<std::string_view, 3> defaults;  // the game's own keys, "" where fewer
};

inline constexpr std::array<KeyActionDef, 4> keyActions{{
    {KeyAction::left, "left", "Steer left", {"ArrowLeft", "KeyA", ""}},
    {KeyAction::right, "right", "Steer right", {"ArrowRight", "KeyD", ""}},
    {KeyAction::boost, "boost", "Boost", {"Space", "ArrowUp", "KeyW"}},
    {KeyAction::pause, "pause", "Pause", {"KeyP", "", ""}},
}};

// Escape always pauses (and goes back in the menus); Tab moves between buttons. Neither can be chosen.
inline constexpr std::string_view alwaysPauseKey = "Escape";

// The chosen keys by KeyAction; "" where the game's own keys are in force.
struct KeyBindings {
    std::array<std::string, keyActions.size()> chosen{};
    bool operator==(const KeyBindings&) const = default;
};

const KeyActionDef* findKeyAction(std::string_view id);  // nullptr for an unknown id

// The keys that do the action now. Escape pauses besides the pause key.
std::vector<std::string> keysFor(const KeyBindings& keys, KeyAction action);
bool keyDoes(const KeyBindings& keys, KeyAction action, std::string_view place);

enum class KeyChoice { taken, reserved, inUse };
struct KeyChoiceOutcome {
    KeyChoice result;
    std::string line;  // what the settings tell the player
};
// Chooses place for the action. Refused: Escape and Tab, and a key that another action uses now.
KeyChoiceOutcome chooseKey(KeyBindings& keys, KeyAction action, std::string_view place);
// A stored choice that could not have been made (a reserved key, one another action holds, a
// text that is no key's place) falls back to the game's own keys.
void dropImpossibleChoices(KeyBindings& keys);

// A key's place as a player reads it: "ArrowLeft" -> "←", "KeyJ" -> "J", "Digit4" -> "4",
// "ShiftLeft" -> "Left Shift"; other places as they are.
std::string keyLabel(std::string_view place);
// The action's keys as a player reads them: "← or A", "Space, ↑ or W".
std::string keysLabel(const KeyBindings& keys, KeyAction action);

}  // namespace zl
