// The screens' controller: the layer's display modes, the screens' state and mounting, the HUD's
// buttons, and the click dispatcher with the reset guard. The screens themselves are views
// (screen_views.cpp).
#include "progress/screens.h"

#include <algorithm>
#include <utility>

namespace zl {

Screens::Screens(Dom& dom, Clock& clock, SaveData& save, ScreenActions act, ScreenEnv env)
    : save(save), act(std::move(act)), dom_(dom), clock_(clock), env_(std::move(env)), hud_(dom),
      toasts_(dom, clock, env_.icons) {
    dom_.setHidden(layer, true);
    dom_.listenClicks(layer, ns);
    dom_.onClick(ns, [this](std::string_view action, std::string_view arg) { click(action, arg); });
    dom_.listenInputs(layer, "screens-input");
    dom_.onClick("screens-input", [this](std::string_view name, std::string_view value) { slide(name, value); });
    // The pause button acts on its click; the boost button on the press itself.
    dom_.listenClicks(hudId::layer, "hud");
    dom_.onClick("hud", [this](std::string_view action, std::string_view) {
        if (action == "pause") onPause();
    });
    dom_.listenPress(hudId::boost, "hud-press", "boost");
    showTextSize();
    dom_.onClick("hud-press", [this](std::string_view, std::string_view) {
        if (this->act.boost) this->act.boost();
    });
}

ScreenState Screens::state() const {
    return ScreenState{.save = save,
                       .icons = env_.icons,
                       .localeNumber = env_.localeNumber,
                       .today = utcDayKey(clock_.nowMs()),
                       .saved = saved,
                       .pad = pad_,
                       .keys = keyChoosing_,
                       .board = &board_};
}

void Screens::set(Screen screen) {
    ui::Node& content = screen.node;
    const ScreenMode mode = screen.mode;
    const std::string* name = content.attribute("data-screen");
    shown_ = name ? *name : std::string();
    back_ = std::move(screen.back);
    focus_.show(shown_, content);
    // The pause screen and its settings lie over the race as a dialog: nothing behind them takes
    // focus (the HUD's buttons stay where they are, out of reach).
    bool modal = mode == ScreenMode::modal;
    if (modal)
        content.attrs.insert(content.attrs.end(),
                             {{"role", "dialog"}, {"aria-modal", "true"}, {"aria-labelledby", std::string(titleId)}});
    dom_.setClass(layer, "modal", mode != ScreenMode::plain);
    dom_.setClass(layer, "pop", mode == ScreenMode::pop);
    dom_.mount(layer, content);
    dom_.setHidden(layer, false);
    dom_.scrollToTop(layer);
    if (modal != modal_) dom_.setModal(layer, modal);
    modal_ = modal;
    open_ = true;
    dom_.focusInside(layer, ui::focusAttr);
    for (const StyleValue& v : screen.styles) dom_.setStyle(v.id, v.property, v.value);
}

void Screens::showTextSize() { dom_.setBodyData("text", save.settings.largeText ? "large" : ""); }

void Screens::showMenu() {
    hud_.hide();
    regionView = nextTrack(save) / tracksPerRegion;
    ScreenState s = state();
    if (env_.metaBar) s.metaBar = env_.metaBar();
    set(menuScreen(s));
}

void Screens::showTracks(int region) {
    regionView = std::clamp(region, 0, regionCount - 1);
    set(tracksScreen(state(), regionView));
}

void Screens::showGarage() { set(garageScreen(state())); }

void Screens::showHow() { set(howScreen(state())); }

void Screens::showSettings(bool fromPause) {
    resetArmed = false;
    ScreenState s = state();
    // Asked only where the line shows: the answer is true once.
    if (!fromPause) s.setAside = env_.progressSetAside && env_.progressSetAside();
    if (env_.fullscreen) s.fullscreen = env_.fullscreen();
    if (s.fullscreen && fullscreenAsked_) s.fullscreen = std::exchange(fullscreenAsked_, std::nullopt);
    set(settingsScreen(s, fromPause));
}

void Screens::showPause() { set(pauseScreen(state())); }

void Screens::showResults(const RaceResult& result) {
    hud_.hide();
    result_ = result;
    set(resultsScreen(state(), result));
}

void Screens::showBoard() { set(boardScreen(state(), board_, boardBack_)); }

void Screens::setBoard(BoardState board) {
    board_ = std::move(board);
    if (!open_) return;
    if (shown_ == "results") dom_.setText(rankLineId, rankLine(state(), board_));
    else if (shown_ == "board") showBoard();
}

// Shown at once with what is known, then again with the answer.
void Screens::openBoard() {
    if (shown_ != "board") boardBack_ = shown_ == "results" && result_ ? "results" : "menu";
    showBoard();
    if (act.board) act.board();
}

void Screens::raceGhost(std::string_view which) {
    const auto& record = which == "leader" ? board_.answer.leader : board_.answer.ahead;
    if (!record || !act.raceAgainst) return;
    const GhostRecord rival = *record;
    closeThen([&] { act.raceAgainst(rival); });
}

void Screens::close() {
    dom_.setHidden(layer, true);
    dom_.clear(layer);
    // Focus goes back to where it was before the dialog: the HUD's pause button, or the page.
    if (modal_) dom_.setModal(layer, false);
    modal_ = false;
    open_ = false;
    shown_.clear();
    back_.clear();
}

bool Screens::back() {
    if (!open_ || back_.empty()) return false;
    click(std::string(back_), {});
    return true;
}

void Screens::redraw() {
    if (!open_ || modal_) return;
    if (shown_ == "menu") showMenu();
    else if (shown_ == "tracks") showTracks(regionView);
    else if (shown_ == "garage") showGarage();
}

void Screens::setPad(bool connected) {
    if (pad_ == connected) return;
    pad_ = connected;
    if (open_ && shown_ == "how") showHow();
}

void Screens::fullscreenChanged() {
    fullscreenAsked_.reset();
    if (open_ && shown_ == "settings") showSettingsAgain();
}

void Screens::showHud(const TrackDef& def) {
    close();
    focus_.clear();  // a race starts a fresh trail of screens
    hud_.show(def);
}

namespace {

// A whole decimal number, or nothing when the text is not one (or is absurdly long).
std::optional<int> parseIndex(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

void Screens::reset() {
    if (!resetArmed) {
        // The first press only arms the guard; the screen is not redrawn.
        resetArmed = true;
        dom_.setText(resetId, "Tap again to erase everything");
        return;
    }
    resetSave(save);
    showTextSize();
    if (act.persist) act.persist();
    if (act.menu) act.menu();
}

// Race-starting and race-ending actions close the layer before the controller acts.
void Screens::closeThen(const std::function<void()>& then) {
    close();
    if (then) then();
}

void Screens::toggleSetting(std::string_view name) {
    PlayerSettings& s = save.settings;
    if (name == "fullscreen") {
        // The page's, not the save's: the browser leaves full screen on its own too (Escape).
        const std::optional<bool> now = env_.fullscreen ? env_.fullscreen() : std::nullopt;
        if (!now || !env_.setFullscreen) return;
        fullscreenAsked_ = !*now;
        env_.setFullscreen(!*now);
        return showSettingsAgain();
    }
    if (name == "largeText") {
        s.largeText = !s.largeText;
        showTextSize();
    } else if (name == "vibration") {
        s.vibration = !s.vibration;
    } else {
        if (name == "sound") s.sound = !s.sound;
        else if (name == "music") s.music = !s.music;
        else return;
        s.muted.reset();  // the player chose: the mute's memory is over
    }
    if (act.persist) act.persist();
    showSettingsAgain();
}

void Screens::toggleMute() {
    setMuted(save.settings, !save.settings.muted);
    if (act.persist) act.persist();
    showPause();
}

void Screens::slide(std::string_view name, std::string_view value) {
    int* volume = name == effectsVolumeInput ? &save.settings.effectsVolume
                  : name == musicVolumeInput ? &save.settings.musicVolume
                                             : nullptr;
    const auto v = parseIndex(value);
    if (!volume || !v) return;
    if (act.takeIn) act.takeIn();
    *volume = std::min(*v, fullVolume);
    if (act.persist) act.persist();
    // The slider stays as the player holds it: only its shown value is written.
    dom_.setText(std::string(name) + "-value", volumeText(*volume));
}

void Screens::chooseKeyFor(std::string_view action) {
    const KeyActionDef* def = findKeyAction(action);
    if (!def || keyChoosing_.action == action) {
        keyChoosing_ = {};  // pressed again: the choice is called off
    } else {
        keyChoosing_.action = std::string(action);
        keyChoosing_.line = "Press a key for " + std::string(def->label) + ".";
    }
    showSettingsAgain();
}

bool Screens::takeKey(std::string_view place) {
    if (keyChoosing_.action.empty() || shown_ != "settings") return false;
    const KeyActionDef* def = findKeyAction(keyChoosing_.action);
    if (act.takeIn) act.takeIn();
    KeyChoiceOutcome outcome = chooseKey(save.settings.keys, def->action, place);
    keyChoosing_.line = outcome.line;
    if (outcome.result != KeyChoice::inUse) keyChoosing_.action.clear();  // a refused key may be followed by another
    if (outcome.result == KeyChoice::taken && act.persist) act.persist();
    showSettingsAgain();
    return place != "Tab";  // Tab still moves the focus
}

void Screens::defaultKeys() {
    save.settings.keys = {};
    keyChoosing_.line = "The game's own keys are back.";
    if (act.persist) act.persist();
    showSettingsAgain();
}

void Screens::buy(std::string_view perk) {
    if (buyPerk(save, perk)) {
        if (env_.sound) env_.sound("buy");
        if (act.persist) act.persist();
    }
    showGarage();
}

void Screens::click(std::string_view action, std::string_view arg) {
    // Disabled buttons never get here: the page does not deliver their clicks.
    if (env_.sound) env_.sound("ui");
    if (act.takeIn) act.takeIn();
    focus_.used(action, arg);
    if (action != "choose-key") keyChoosing_ = {};  // any other press calls a choice off
    using Handler = void (*)(Screens&, std::string_view arg);
    static constexpr std::pair<std::string_view, Handler> actions[] = {
        {"tracks", [](Screens& s, std::string_view a) { s.showTracks(parseIndex(a).value_or(s.regionView)); }},
        {"play",
         [](Screens& s, std::string_view a) {
             const auto track = parseIndex(a);
             if (track && *track < trackCount) s.closeThen([&] { if (s.act.play) s.act.play(*track); });
         }},
        {"daily", [](Screens& s, std::string_view) { s.closeThen(s.act.daily); }},
        {"resume-saved", [](Screens& s, std::string_view) { s.closeThen(s.act.resumeSaved); }},
        {"menu", [](Screens& s, std::string_view) { if (s.act.menu) s.act.menu(); }},
        {"garage", [](Screens& s, std::string_view) { s.showGarage(); }},
        {"settings", [](Screens& s, std::string_view) { s.showSettings(false); }},
        {"how", [](Screens& s, std::string_view) { s.showHow(); }},
        {"perk", [](Screens& s, std::string_view a) { s.buy(a); }},
        {"toggle", [](Screens& s, std::string_view a) { s.toggleSetting(a); }},
        {"choose-key", [](Screens& s, std::string_view a) { s.chooseKeyFor(a); }},
        {"default-keys", [](Screens& s, std::string_view) { s.defaultKeys(); }},
        {"mute", [](Screens& s, std::string_view) { s.toggleMute(); }},
        {"reset", [](Screens& s, std::string_view) { s.reset(); }},
        {"resume", [](Screens& s, std::string_view) { s.closeThen(s.act.resume); }},
        {"pause-settings", [](Screens& s, std::string_view) { s.showSettings(true); }},
        {"back-pause", [](Screens& s, std::string_view) { s.showPause(); }},
        {"quit", [](Screens& s, std::string_view) { s.closeThen(s.act.quit); }},
        {"restart", [](Screens& s, std::string_view) { s.closeThen(s.act.restart); }},
        {"next", [](Screens& s, std::string_view) { s.closeThen(s.act.next); }},
        {"board", [](Screens& s, std::string_view) { s.openBoard(); }},
        {"results",
         [](Screens& s, std::string_view) {
             if (s.result_) s.showResults(*s.result_);
             else if (s.act.menu) s.act.menu();
         }},
        {"race-ghost", [](Screens& s, std::string_view a) { s.raceGhost(a); }},
    };
    for (const auto& [name, handler] : actions)
        if (name == action) return handler(*this, arg);
}

}  // namespace zl
