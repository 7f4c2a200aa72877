// Screens: the screen manager over the race drawing. It owns the screen layer "ui", the HUD
// and the toasts, builds each screen as a ui::Node tree from the SaveData (screen_views.cpp),
// and turns clicks into ScreenActions, which the race controller implements.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dom.h"
#include "progress/finish.h"
#include "progress/hud.h"
#include "progress/save.h"
#include "race/catalogue.h"

namespace zl {

// The settings' one-time line after stored progress could not be read and was set aside.
inline constexpr std::string_view progressSetAsideLine =
    "Some of your progress on this device couldn't be read. We've tucked it safely aside, and you're "
    "flying on from a fresh start.";

struct ScreenActions {
    std::function<void(int track)> play;
    std::function<void()> daily;
    std::function<void()> resumeSaved;
    std::function<void()> persist;
    std::function<void()> takeIn;  // takes in what another page stored, before a click changes anything
    std::function<void()> menu;
    std::function<void()> resume;
    std::function<void()> quit;
    std::function<void()> restart;
    std::function<void()> next;
    std::function<void()> boost;
};

enum class ScreenMode { plain, modal, pop };

// What the screens need from the rest of the game besides the actions.
struct ScreenEnv {
    IconLookup icons;                                 // icon name -> picture address
    std::function<void(std::string_view)> sound;      // plays a sound by name ("ui", "buy")
    std::function<std::optional<ui::Node>()> metaBar;  // the seasonal layer's bar, when it runs
    // A count written with the digit grouping of the player's locale; groups of three with ","
    // when absent.
    std::function<std::string(long long)> localeNumber;
    // True once after stored progress could not be read and was set aside: the settings say so.
    std::function<bool()> progressSetAside;
};

class Screens {
public:
    static constexpr std::string_view layer = "ui";
    static constexpr std::string_view ns = "screens";
    // Ids inside the layer that the screens write to after mounting.
    static constexpr std::string_view rootId = "screen";           // every screen's root
    static constexpr std::string_view resetId = "reset-progress";  // the reset guard's button
    static constexpr std::string_view titleId = "screen-title";    // every screen's heading

    Screens(Dom& dom, Clock& clock, SaveData& save, ScreenActions act, ScreenEnv env);

    SaveData& save;
    ScreenActions act;
    std::string saved;  // the resume hint, e.g. "Prism Bay · lap 2 of 3"; empty: no stored run
    int regionView = 0;  // the region the track picker shows
    bool resetArmed = false;  // "Reset progress" was pressed once on the settings shown now
    std::function<void()> onPause = [] {};

    // Shows a screen built by one of the show* below. Focus goes into it (ui::FocusTrail); a modal
    // screen is a dialog over the race. back: the action of the screen's way back (Escape, the
    // pad's B), none for the main menu.
    void set(ui::Node content, ScreenMode mode, std::string_view back = {});
    void close();
    bool isOpen() const { return open_; }
    // Takes the shown screen's way back; false when it has none.
    bool back();
    // A gamepad was plugged in or pulled out: how to play names its controls while one is there.
    void setPad(bool connected);

    void showMenu();
    void showTracks(int region);
    void showGarage();
    void showHow();
    void showSettings(bool fromPause);
    void showPause();
    // The shown menu, track picker or garage again, from the save as it stands now (another page
    // of the game changed it). Other screens stay as they are.
    void redraw();
    void showResults(const RaceResult& result);

    void showHud(const TrackDef& def);
    // gap: seconds behind the ghost (negative ahead), shown while a ghost runs beside the race.
    void updateHud(const Race& race, std::optional<double> gap = std::nullopt) { hud_.update(race, gap); }
    void toast(std::string_view text, std::string_view icon = {}) { toasts_.toast(text, icon); }
    const Hud& hud() const { return hud_; }

    // The shared pieces of the screens.
    ui::Node brand() const;
    ui::Node coinPill() const;

    // The screen layer's click dispatcher.
    void click(std::string_view action, std::string_view arg);

private:
    std::string today() const;
    // Adds the named icon as a picture; nothing when the game has no such icon.
    void pushIcon(ui::Node& parent, std::string_view name, std::string_view classes, std::string_view alt = {}) const;
    ui::Node iconButton(std::string_view classes, std::string_view iconName, std::string_view label,
                        std::string_view action, std::string_view arg = {}) const;
    ui::Node topBar(std::string_view backAction, bool withCoins) const;
    ui::Node shipPicture() const;
    std::string count(long long n) const;
    void reset();

    Dom& dom_;
    Clock& clock_;
    ScreenEnv env_;
    Hud hud_;
    Toasts toasts_;
    bool open_ = false;
    bool modal_ = false;
    std::string shown_;  // the shown screen's name ("menu", "pause" ...)
    std::string back_;   // its way back's action
    ui::FocusTrail focus_{ui::actionAttr, ui::argAttr};
    bool pad_ = false;   // a gamepad is connected
};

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
// n in groups of three digits joined by sep: 12345 -> "12,345".
std::string groupDigits(long long n, std::string_view sep = ",");
// The title colour of each region in the track picker.
inline constexpr std::array<std::string_view, regionCount> regionColors{"#ffb38a", "#7ef0ff", "#c79bff", "#ffd56b"};

}  // namespace zl
