// The heads-up display over the race (pause button, lap, track, place, time, the gap to a
// ghost, coins, countdown, boost button) and the game's toasts. The HUD rewrites the page only when one
// of the shown values changes (its change key); toasts expire on their own timers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dom.h"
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

class Hud {
public:
    explicit Hud(Dom& dom);  // hides the HUD

    void show(const TrackDef& def);  // visible, key forgotten, labels for this track
    void hide();
    bool visible() const { return visible_; }
    // Rewrites everything when the key changed, else nothing; the gap (to a ghost) rides along
    // with the key, so it is as current as the race time.
    void update(const Race& race, std::optional<double> gap = std::nullopt);

    std::string lastKey;  // empty: the next update draws everything

private:
    Dom& dom_;
    bool visible_ = false;
    std::string countText_;  // the countdown's shown text; a new one pops in again
    bool popB_ = false;
    bool gapShown_ = false;
};

class Toasts {
public:
    static constexpr double exitMs = 2000;    // the toast starts to fade and slide down
    static constexpr double removeMs = 2500;  // and is gone

    Toasts(Dom& dom, Clock& clock, IconLookup icons);
    void toast(std::string_view text, std::string_view icon = {});

private:
    Dom& dom_;
    Clock& clock_;
    IconLookup icons_;
    std::vector<std::string> shown_;  // ids, oldest first
    int next_ = 0;
};

}  // namespace zl
