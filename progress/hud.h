// The heads-up display over the race (pause button, lap, track, place, time, the gap to a
// ghost, coins, countdown, boost button) and the game's toasts, as controllers of the page: the
// HUD writes its view (progress/hud_view.h) only when one of the shown values changes (its change
// key); toasts expire on their own timers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dom.h"
#include "progress/hud_view.h"
#include "race/race.h"

namespace zl {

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
