// The settings screen's sections beyond its two switches: the volume sliders, the player's keys,
// and the switches for larger text, vibration and full screen. Pure views of the save and of what
// the screens know of the device; the settings screen (screen_views.cpp) puts them together.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui.h"
#include "progress/save.h"

namespace zl {

// The sliders' names (ui::inputAttr); each sends its value, 0 to 100.
inline constexpr std::string_view effectsVolumeInput = "effects-volume";
inline constexpr std::string_view musicVolumeInput = "music-volume";
// The line under the keys, which tells what became of a choice.
inline constexpr std::string_view keysLineId = "keys-line";

// Where the player is in choosing a key.
struct KeyChoosing {
    std::string action{};  // the action waiting for its key (a KeyActionDef id); "" when none
    std::string line{};    // what became of the last press, or what to press now
};

// A switch row: a full-width button with action "toggle" and the member's name.
ui::Node switchRow(std::string_view label, std::string_view member, bool on);
// A slider's shown value beside it: "80%".
std::string volumeText(int volume);
ui::Node volumeSliders(const PlayerSettings& s);
ui::Node keysSection(const KeyBindings& keys, const KeyChoosing& choosing);
// The pad's controls, shown before a pad connects too, and the keyboard's with the chosen keys.
ui::Node keyboardControls(const KeyBindings& keys);
ui::Node padControls(bool connected);

}  // namespace zl
