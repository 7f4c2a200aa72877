// The screens as views: pure functions from what the screens read (ScreenState) to a Screen, a
// ui tree with how it is shown. Main menu, track picker, garage, how to play, settings, pause and
// results, with their shared pieces. No port here: the Screens controller (progress/screens.h)
// gathers the state, mounts the tree and sets the few computed looks through the style object.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "progress/finish.h"
#include "progress/hud_view.h"
#include "progress/save.h"
#include "progress/settings_view.h"
#include "race/catalogue.h"

namespace zl {

// Ids inside the screen layer that the controller writes to after mounting.
inline constexpr std::string_view screenRootId = "screen";         // every screen's root
inline constexpr std::string_view resetButtonId = "reset-progress";  // the reset guard's button
inline constexpr std::string_view screenTitleId = "screen-title";   // every screen's heading

// The settings' one-time line after stored progress could not be read and was set aside.
inline constexpr std::string_view progressSetAsideLine =
    "Some of your progress on this device couldn't be read. We've tucked it safely aside, and you're "
    "flying on from a fresh start.";

enum class ScreenMode { plain, modal, pop };

struct BoardState;  // progress/board_view.h

// What the screens read.
struct ScreenState {
    const SaveData& save;
    IconLookup icons{};                                 // icon name -> picture address
    std::function<std::string(long long)> localeNumber{};  // empty: groups of three with ","
    std::string today{};                                // the UTC day key
    std::string saved{};     // the resume hint, e.g. "Prism Bay · lap 2 of 3"; empty: no stored run
    bool pad = false;        // a gamepad is connected
    bool setAside = false;   // stored progress was set aside: the settings say so (once)
    KeyChoosing keys{};      // the settings' choosing of a key
    std::optional<bool> fullscreen{};  // the full-screen switch: none where it is not offered
    std::optional<ui::Node> metaBar{};  // the seasonal layer's bar, for the menu
    const BoardState* board = nullptr;  // today's world board, for a daily sprint's results
};

// A value the page takes through the style object once the screen is mounted.
struct StyleValue {
    std::string id, property, value;
};

struct Screen {
    ui::Node node;
    ScreenMode mode = ScreenMode::plain;
    std::string back{};  // the action of the screen's way back (Escape, the pad's B); none for the menu
    std::vector<StyleValue> styles{};
};

Screen menuScreen(const ScreenState& s);
Screen tracksScreen(const ScreenState& s, int region);  // region in range
Screen garageScreen(const ScreenState& s);
Screen howScreen(const ScreenState& s);
Screen settingsScreen(const ScreenState& s, bool fromPause);
Screen pauseScreen(const ScreenState& s);
Screen resultsScreen(const ScreenState& s, const RaceResult& result);

// The shared pieces of the screens.
ui::Node brand();
ui::Node coinPill(const ScreenState& s);

// The results screen's title: "Sprint done", "You won!", "2nd place!", "5th place".
std::string resultTitle(const RaceResult& result);
// The results' line on the ghost a run raced, from the gap at the line (seconds, negative ahead):
// "Ghost beaten by 1.23 s", "Ghost ahead by 0.40 s", or "Level with the ghost" when the shown
// hundredths are even.
struct GhostComparison {
    std::string text;
    bool beaten = false;
};
GhostComparison compareWithGhost(double gap);
// A ship's gap to the winner in the standings: "+0.52", "+12.30", "+1:04.20".
std::string behindWinner(double gap);
// n in groups of three digits joined by sep: 12345 -> "12,345".
std::string groupDigits(long long n, std::string_view sep = ",");
// The title colour of each region in the track picker.
inline constexpr std::array<std::string_view, regionCount> regionColors{"#ffb38a", "#7ef0ff", "#c79bff", "#ffd56b"};

}  // namespace zl
