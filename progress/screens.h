// Screens: the screen manager over the race drawing. It owns the screen layer "ui", the HUD
// and the toasts, builds each screen as a ui::Node tree from the SaveData, and turns clicks
// into ScreenActions, which the race controller implements.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dom.h"
#include "progress/hud.h"
#include "progress/save.h"
#include "race/catalogue.h"

namespace zl {

struct ScreenActions {
    std::function<void(int track)> play;
    std::function<void()> daily;
    std::function<void()> resumeSaved;
    std::function<void()> persist;
    std::function<void()> menu;
    std::function<void()> resume;
    std::function<void()> quit;
    std::function<void()> restart;
    std::function<void()> next;
    std::function<void()> boost;
};

// What the race controller hands the results screen.
struct RaceResult {
    TrackDef def;
    int place = 0;
    double time = 0;  // finish time, s
    int coins = 0;    // earned by this race
    int crystals = 0;
    int hits = 0;
    bool best = false;      // a new best time
    bool daily = false;     // the daily sprint
    double dailyBest = 0;   // today's best daily time after this race, s
    bool newTrack = false;  // this finish opened the next track
};

enum class ScreenMode { plain, modal, pop };

// What the screens need from the rest of the game besides the actions.
struct ScreenEnv {
    IconLookup icons;                                 // icon name -> picture address
    std::function<void(std::string_view)> sound;      // plays a sound by name ("ui", "buy")
    std::function<std::optional<ui::Node>()> metaBar;  // the seasonal layer's bar, when it runs
};

class Screens {
public:
    static constexpr std::string_view layer = "ui";
    static constexpr std::string_view ns = "screens";

    Screens(Dom& dom, Clock& clock, SaveData& save, ScreenActions act, ScreenEnv env);

    SaveData& save;
    ScreenActions act;
    std::string saved;  // the resume hint, e.g. "Prism Bay · lap 2 of 3"; empty: no stored run
    int regionView = 0;
    std::function<void()> onPause = [] {};

    void set(ui::Node content, ScreenMode mode);
    void close();
    bool isOpen() const { return open_; }

    void showMenu();
    void showPause();
    void showResults(const RaceResult& result);

    void showHud(const TrackDef& def);
    void updateHud(const Race& race) { hud_.update(race); }
    void toast(std::string_view text, std::string_view icon = {}) { toasts_.toast(text, icon); }
    const Hud& hud() const { return hud_; }

    // The screen layer's click dispatcher.
    void click(std::string_view action, std::string_view arg);

private:
    std::string today() const;

    Dom& dom_;
    Clock& clock_;
    ScreenEnv env_;
    Hud hud_;
    Toasts toasts_;
    bool open_ = false;
};

// The results screen's title: "Sprint done", "You won!", "2nd place!", "5th place".
std::string resultTitle(const RaceResult& result);

}  // namespace zl
