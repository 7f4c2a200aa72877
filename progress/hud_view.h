// The heads-up display's values as a pure view of the race: what each of the page's HUD elements
// shows (the page's markup holds the elements), the change key that says when to show them again,
// and the time and gap formats. The Hud (progress/hud.h) writes them to the page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "race/race.h"

namespace zl {

// Element ids of the HUD; the page's markup holds these elements.
namespace hudId {
inline constexpr std::string_view layer = "hud";
inline constexpr std::string_view pause = "hud-pause";
inline constexpr std::string_view lap = "hud-lap";
inline constexpr std::string_view track = "hud-track";
inline constexpr std::string_view position = "hud-pos";
inline constexpr std::string_view place = "hud-place";
inline constexpr std::string_view field = "hud-field";
inline constexpr std::string_view time = "hud-time";
inline constexpr std::string_view coins = "hud-coins";
inline constexpr std::string_view gap = "hud-gap";  // classes "ahead"/"behind"
inline constexpr std::string_view gapTime = "hud-gap-time";
inline constexpr std::string_view countdown = "hud-count";  // classes "pop-a"/"pop-b" pop it again
inline constexpr std::string_view boost = "hud-boost";      // classes "ready"/"boosting", property --fill
inline constexpr std::string_view toasts = "toasts";
}  // namespace hudId

// m:ss.hh, rounded to whole hundredths; minutes are not limited to 59.
std::string formatTime(double seconds);
// A gap in seconds with its sign and hundredths: "+0.40" behind, "−1.23" ahead (a true minus
// sign, which screen readers say), "0.00" when even.
std::string formatGap(double seconds);
inline constexpr std::string_view minusSign = "\u2212";
// The eight shown values joined by "|": place, lap, tenths of race time, charge in 40ths,
// boosting, coins, state, countdown rounded up.
std::string hudKey(const Race& race);

// A name of the game's icons ("ship", "trophy", ...) to a picture address; empty when unknown.
using IconLookup = std::function<std::string(std::string_view name)>;

// What the HUD shows for a race at one moment.
struct HudFrame {
    std::string place, field, lap, time, coins;  // "2", "nd / 6", "Lap 1/3", "0:12.34", "7"
    std::optional<std::string> gap{};            // formatGap of the gap to a ghost; none without one
    bool boostReady = false, boosting = false;
    std::string boostFill;                       // "40%"
    std::optional<std::string> countdown{};      // "3" .. "1", then "GO!"; none once the race is under way
};
HudFrame hudFrame(const Race& race, std::optional<double> gap = std::nullopt);

}  // namespace zl
