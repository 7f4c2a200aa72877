// Screens: the screens' controller over the race drawing. It owns the screen layer "ui", the HUD
// and the toasts, mounts each screen that its view (progress/screen_views.h) builds from the state
// it gathers, and turns clicks into ScreenActions, which the race controller implements.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dom.h"
#include "progress/board_view.h"
#include "progress/finish.h"
#include "progress/hud.h"
#include "progress/save.h"
#include "progress/screen_views.h"
#include "race/catalogue.h"

namespace zl {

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
    std::function<void()> board{};                               // asks for today's board afresh
    std::function<void(const GhostRecord& record)> raceAgainst{};  // today's sprint beside a board's run
};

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
    // The page's full screen where the settings offer it (the browser's page, when it may take
    // it): whether it is on; none where it is not offered. Empty: never offered.
    std::function<std::optional<bool>()> fullscreen{};
    std::function<void(bool)> setFullscreen{};
};

class Screens {
public:
    static constexpr std::string_view layer = "ui";
    static constexpr std::string_view ns = "screens";
    // Ids inside the layer that the screens write to after mounting.
    static constexpr std::string_view rootId = screenRootId;
    static constexpr std::string_view resetId = resetButtonId;
    static constexpr std::string_view titleId = screenTitleId;

    Screens(Dom& dom, Clock& clock, SaveData& save, ScreenActions act, ScreenEnv env);

    SaveData& save;
    ScreenActions act;
    std::string saved;  // the resume hint, e.g. "Prism Bay · lap 2 of 3"; empty: no stored run
    int regionView = 0;  // the region the track picker shows
    bool resetArmed = false;  // "Reset progress" was pressed once on the settings shown now
    std::function<void()> onPause = [] {};

    // Mounts a screen built by one of the views. Focus goes into it (ui::FocusTrail); a modal
    // screen is a dialog over the race.
    void set(Screen screen);
    void close();
    bool isOpen() const { return open_; }
    // Takes the shown screen's way back; false when it has none.
    bool back();
    // A gamepad was plugged in or pulled out: how to play names its controls while one is there.
    void setPad(bool connected);
    // The page entered or left full screen: the settings' switch shows it.
    void fullscreenChanged();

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
    // Today's world board; its way back leads where it was opened from (results or menu).
    void showBoard();
    // What the game knows of today's board now: the shown results' rank line and board follow.
    void setBoard(BoardState board);

    void showHud(const TrackDef& def);
    // gap: seconds behind the ghost (negative ahead), shown while a ghost runs beside the race.
    void updateHud(const Race& race, std::optional<double> gap = std::nullopt) { hud_.update(race, gap); }
    void toast(std::string_view text, std::string_view icon = {}) { toasts_.toast(text, icon); }
    const Hud& hud() const { return hud_; }

    // The screen layer's click dispatcher.
    void click(std::string_view action, std::string_view arg);
    // A slider moved: its name (ui::inputAttr) and value.
    void slide(std::string_view name, std::string_view value);
    // A key pressed while the settings wait for the player's choice of a key: true when the
    // settings took it (the key does nothing else then).
    bool takeKey(std::string_view place);

private:
    ScreenState state() const;  // what the views read, as it stands now
    void reset();
    void closeThen(const std::function<void()>& then);
    void toggleSetting(std::string_view name);
    void buy(std::string_view perk);
    void chooseKeyFor(std::string_view action);
    void defaultKeys();
    void toggleMute();
    void showSettingsAgain() { showSettings(hud_.visible()); }
    void showTextSize();  // the page's type as the settings say
    void openBoard();
    void raceGhost(std::string_view which);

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
    BoardState board_;
    std::optional<RaceResult> result_;  // the last results shown, for the board's way back
    std::string boardBack_ = "menu";
    bool pad_ = false;   // a gamepad is connected
    KeyChoosing keyChoosing_;  // the settings' choosing of a key
    std::optional<bool> fullscreenAsked_;  // shown on the switch until the page has it
};

}  // namespace zl
