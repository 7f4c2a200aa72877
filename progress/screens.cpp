// The screen manager: layer modes, click dispatch, and the main menu, pause and results
// screens in their plain form (the track picker, garage, how-to and settings come later).
#include "progress/screens.h"

#include <utility>

namespace zl {

using ui::el;

Screens::Screens(Dom& dom, Clock& clock, SaveData& save, ScreenActions act, ScreenEnv env)
    : save(save), act(std::move(act)), dom_(dom), clock_(clock), env_(std::move(env)), hud_(dom),
      toasts_(dom, clock, env_.icons) {
    dom_.setHidden(layer, true);
    dom_.listenClicks(layer, ns);
    dom_.onClick(ns, [this](std::string_view action, std::string_view arg) { click(action, arg); });
    // The pause button acts on its click; the boost button on the press itself.
    dom_.listenClicks(hudId::layer, "hud");
    dom_.onClick("hud", [this](std::string_view action, std::string_view) {
        if (action == "pause") onPause();
    });
    dom_.listenPress(hudId::boost, "hud-press", "boost");
    dom_.onClick("hud-press", [this](std::string_view, std::string_view) {
        if (this->act.boost) this->act.boost();
    });
}

std::string Screens::today() const { return utcDayKey(clock_.nowMs()); }

void Screens::set(ui::Node content, ScreenMode mode) {
    dom_.setClass(layer, "modal", mode != ScreenMode::plain);
    dom_.setClass(layer, "pop", mode == ScreenMode::pop);
    dom_.mount(layer, content);
    dom_.setHidden(layer, false);
    dom_.scrollToTop(layer);
    open_ = true;
}

void Screens::close() {
    dom_.setHidden(layer, true);
    dom_.clear(layer);
    open_ = false;
}

void Screens::showHud(const TrackDef& def) {
    close();
    hud_.show(def);
}

namespace {

ui::Node bigButton(std::string_view classes, std::string_view label, std::string_view line, std::string_view action,
                   std::string_view arg = {}) {
    ui::Node b = ui::button(classes, {}, action, arg);
    b.push(el("span", "label", label));
    if (!line.empty()) b.push(el("small", "line", line));
    return b;
}

}  // namespace

void Screens::showMenu() {
    hud_.hide();
    int next = nextTrack(save);
    regionView = next / 3;
    TrackDef nextDef = trackDef(next);

    ui::Node screen = el("div", "screen menu");
    screen.push(el("h1", "logo", "zephlark"));
    screen.push(el("p", "subtitle", "Cloud Rally"));
    screen.push(el("p", "tagline", "Race through the sky. Drift. Boost. Win."));
    if (env_.metaBar)
        if (auto bar = env_.metaBar()) screen.push(std::move(*bar));
    if (!saved.empty()) {
        screen.push(bigButton("btn big primary", "Continue", saved, "resume-saved"));
        screen.push(ui::button("btn plain", "Race: " + nextDef.name, "play", std::to_string(next)));
    } else {
        screen.push(bigButton("btn big primary", "Race", nextDef.name, "play", std::to_string(next)));
    }
    bool bestToday = save.daily.day == today() && save.daily.best != 0;
    screen.push(bigButton("btn daily", "Daily sprint",
                          bestToday ? "Best today " + formatTime(save.daily.best) : "Time trial, new every day", "daily"));

    // Until the track picker exists, every open track can be raced from here.
    ui::Node tracks = el("div", "track-list");
    for (int i = 0; i < trackCount; ++i)
        if (isTrackOpen(save, i))
            tracks.push(ui::button("btn small plain", std::to_string(i + 1) + " " + std::string(trackNames[i]), "play",
                                   std::to_string(i)));
    screen.push(std::move(tracks));

    screen.push(el("p", "stats",
                   "Stars " + std::to_string(totalStars(save)) + " / 36 · " + std::to_string(save.wins) +
                       " races won · " + std::to_string(save.crystals) + " crystals"));
    screen.push(el("p", "foot", "Free to play. Fair to play. No ads, ever."));
    set(std::move(screen), ScreenMode::plain);
}

void Screens::showPause() {
    ui::Node screen = el("div", "screen pause");
    screen.push(el("h2", "title", "Paused"));
    screen.push(ui::button("btn big primary", "Resume", "resume"));
    screen.push(ui::button("btn", "Restart race", "restart"));
    screen.push(ui::button("btn ghost danger", "Leave race", "quit"));
    set(std::move(screen), ScreenMode::modal);
}

std::string resultTitle(const RaceResult& r) {
    if (r.daily) return "Sprint done";
    if (r.place == 1) return "You won!";
    return ordinal(r.place) + (r.place <= 3 ? " place!" : " place");
}

void Screens::showResults(const RaceResult& r) {
    hud_.hide();
    bool topThree = r.place <= 3;
    bool showNext = !r.daily && topThree && r.def.index < 11;

    ui::Node screen = el("div", "screen results").attr("data-screen", "results");
    screen.push(el("h2", r.daily || topThree ? "title gold" : "title lost", resultTitle(r)));
    screen.push(el("p", "sub", r.daily ? "Today's track · new one tomorrow" : r.def.name));
    if (r.daily) {
        if (env_.icons)
            if (std::string src = env_.icons("trophy"); !src.empty())
                screen.push(el("img", "trophy").attr("src", src).attr("alt", "Trophy"));
    } else {
        int lit = starsForPlace(r.place);
        ui::Node stars = el("div", "stars").attr("aria-label", std::to_string(lit) + " of 3 stars");
        for (int i = 0; i < 3; ++i) stars.push(el("span", i < lit ? "star lit" : "star"));
        screen.push(std::move(stars));
    }
    ui::Node boxes = el("div", "boxes");
    boxes.push(el("div", "box").add(el("small", "", "Time")).add(el("strong", "result-time", formatTime(r.time))));
    if (r.daily)
        boxes.push(el("div", "box").add(el("small", "", "Best today")).add(el("strong", "", formatTime(r.dailyBest))));
    else {
        std::string earned = std::to_string(r.coins);
        earned.insert(earned.begin(), '+');
        boxes.push(el("div", "box").add(el("small", "", "Coins earned")).add(el("strong", "result-coins", earned)));
    }
    screen.push(std::move(boxes));
    if (r.best) screen.push(el("p", "flag", "New best time!"));
    if (r.newTrack) screen.push(el("p", "flag", "New track open!"));
    if (!r.daily && r.place >= 4)
        screen.push(el("p", "hint",
                       "Finish in the top 3 to open the next track. Coins from every race make your ship faster in "
                       "the garage."));
    if (showNext) screen.push(ui::button("btn big primary", "Next track", "next"));
    else screen.push(ui::button("btn big primary", "Race again", r.daily ? "daily" : "restart"));
    screen.push(el("div", "row").add(ui::button("btn", "Menu", "menu")));
    set(std::move(screen), ScreenMode::pop);
}

void Screens::click(std::string_view action, std::string_view arg) {
    if (env_.sound) env_.sound("ui");
    // Race-starting and race-ending actions close the layer before the controller acts.
    auto closeThen = [this](const std::function<void()>& f) {
        close();
        if (f) f();
    };
    if (action == "play") {
        int track = 0;
        for (char c : arg) {
            if (c < '0' || c > '9' || track >= trackCount) return;
            track = track * 10 + (c - '0');
        }
        if (arg.empty() || track >= trackCount) return;
        closeThen([&] { if (act.play) act.play(track); });
    } else if (action == "daily") closeThen(act.daily);
    else if (action == "resume-saved") closeThen(act.resumeSaved);
    else if (action == "resume") closeThen(act.resume);
    else if (action == "quit") closeThen(act.quit);
    else if (action == "restart") closeThen(act.restart);
    else if (action == "next") closeThen(act.next);
    else if (action == "menu" && act.menu) act.menu();
}

}  // namespace zl
