// Race start and end, pause, the stored run, race events and input.
#include "game/controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "race/snapshot_json.h"

namespace zl {

int seasonPoints(int place, bool daily) {
    int points = place == 1 ? 8 : place <= 3 ? 5 : 3;
    return points + (daily ? 4 : 0);
}

namespace {

// Key names as the page reports them, in lower case: "ArrowLeft" and "arrowleft" are one key.
std::string keyName(std::string_view key) {
    std::string name(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

}  // namespace

RaceController::RaceController(ControllerEnv env) : env_(std::move(env)) {}

std::string RaceController::today() const { return utcDayKey(env_.clock.nowMs()); }

TrackDef RaceController::defOf(int track) const { return track < 0 ? dailyTrackDef(today()) : trackDef(track); }

ScreenActions RaceController::actions() {
    return {
        .play = [this](int track) { play(track); },
        .daily = [this] { daily(); },
        .resumeSaved = [this] { resumeSaved(); },
        .persist = [this] { persist(); },
        .menu = [this] { menu(); },
        .resume = [this] { resume(); },
        .quit = [this] { quit(); },
        .restart = [this] { restart(); },
        .next = [this] { next(); },
        .boost = [this] { boost(); },
    };
}

void RaceController::startRace(const TrackDef& trackDef, const RaceSnapshotData* snapshot) {
    env_.sound.unlock();
    ++serial_;
    def = trackDef;
    race = std::make_unique<Race>(trackDef, perksOf(env_.save));
    paused = false;
    ended = false;
    lastBeep = 4;
    if (snapshot) race->restore(*snapshot);
    screens_->showHud(trackDef);
    screens_->updateHud(*race);
    ++env_.save.races;
    writeSave(env_.store, env_.save);
    env_.sound.startMusic();
    if (trackDef.index == 0 && !env_.save.place.contains(0))
        env_.clock.setTimeout(steerHintDelayMs, [this] {
            screens_->toast("Hold left or right to steer. Lean into bends to drift!", "ship");
        });
}

void RaceController::pause() {
    if (!race || paused || ended) return;
    paused = true;
    screens_->showPause();
    storeRun();
}

void RaceController::storeRun() {
    if (!race || !def || ended || race->state == RaceState::done) return;
    RaceSnapshotData snap = race->snapshot();
    if (def->index < 0) snap.day = today();
    env_.store.set(runKey, writeSnapshot(snap));  // a refused write keeps the previous copy
}

std::optional<RaceSnapshotData> RaceController::readRun() {
    StoreRead read = env_.store.get(runKey);
    if (read.status != StoreStatus::ok) return std::nullopt;
    auto run = readSnapshot(read.text);
    if (!run || run->v != 1) return std::nullopt;
    if (run->track < 0 && run->day != today()) return std::nullopt;  // a daily run expires at UTC midnight
    if (run->track >= trackCount) return std::nullopt;
    return run;
}

void RaceController::clearRun() {
    env_.store.remove(runKey);
    if (screens_) screens_->saved.clear();
}

void RaceController::refreshResumeHint() {
    screens_->saved.clear();
    auto run = readRun();
    if (!run) return;
    TrackDef runDef = defOf(run->track);
    Race probe(runDef);
    // Clamped before the cast: a stored position can be anything a number can be.
    int lap = static_cast<int>(std::clamp(std::floor(run->p.z / probe.length) + 1, 1.0, double(probe.laps)));
    screens_->saved = runDef.name + " · lap " + std::to_string(lap) + " of " + std::to_string(probe.laps);
}

void RaceController::playRaceEvents(Race& r) {
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        EventKind kind = r.events[i].kind;
        if (kind == EventKind::lap && r.state != RaceState::done) {
            env_.sound.play("lap");
            if (r.lap() == r.laps) screens_->toast("Final lap!", "trophy");
        } else if (kind == EventKind::finish) {
            env_.sound.play("lap");
            finishRace();
        } else {
            env_.sound.play(eventName(kind));
        }
    }
    r.events.clear();
    if (r.p.drift == 1) env_.sound.play("drift");
}

void RaceController::finishRace() {
    if (!race || !def) return;
    bool daily = def->index < 0;
    int place = race->p.place;
    double time = race->p.finished;
    ended = true;
    env_.sound.stopMusic();
    clearRun();

    SaveData& save = env_.save;
    bool best = false;
    bool newTrack = false;
    int coins = 0;
    if (daily) {
        std::string day = today();
        if (save.daily.day != day) {
            save.daily.day = day;
            save.daily.best = 0;
            save.daily.plays = 0;
        }
        ++save.daily.plays;
        if (save.daily.best == 0 || time < save.daily.best) {
            save.daily.best = time;
            best = true;
        }
        coins = race->p.coins;
    } else {
        int index = def->index;
        coins = coinsForPlace(place) + race->p.coins;
        auto prev = save.place.find(index);
        if (prev == save.place.end() || place < prev->second) {
            bool opensNext = place <= 3 && (prev == save.place.end() || prev->second > 3) && index < trackCount - 1;
            save.place[index] = place;
            newTrack = opensNext;
        }
        auto stored = save.time.find(index);
        if (stored == save.time.end() || time < stored->second) {
            best = stored != save.time.end();  // a first finish records its time without announcing it
            save.time[index] = time;
        }
        if (place == 1) ++save.wins;
    }
    save.coins += coins;
    save.crystals += race->p.crystals;
    if (env_.points) env_.points(seasonPoints(place, daily));
    writeSave(env_.store, save);
    env_.sound.play(daily || place <= 3 ? "win" : "lose");

    RaceResult result{*def, place, time, coins, race->p.crystals, race->p.hits, best, daily, save.daily.best, newTrack};
    int finished = serial_;
    env_.clock.setTimeout(resultsDelayMs, [this, result, finished] {
        if (serial_ != finished) return;  // a race started meanwhile keeps the screen
        screens_->showResults(result);
        race.reset();
    });
}

double RaceController::steerInput() const {
    double s = 0;
    if (keysDown.contains("arrowleft") || keysDown.contains("a")) s -= 1;
    if (keysDown.contains("arrowright") || keysDown.contains("d")) s += 1;
    if (pointerX && viewWidth > 0) s += std::clamp((*pointerX - viewWidth / 2) / (viewWidth * 0.22), -1.0, 1.0);
    return std::clamp(s, -1.0, 1.0);
}

bool RaceController::keyDown(std::string_view key) {
    std::string name = keyName(key);
    keysDown.insert(name);
    bool boostKey = name == " " || name == "arrowup" || name == "w";
    if (boostKey && race && !paused) race->useBoost();
    if (name == "escape" || name == "p") pause();
    return boostKey;
}

void RaceController::keyUp(std::string_view key) { keysDown.erase(keyName(key)); }

void RaceController::pointer(PointerPhase phase, int id, double x) {
    switch (phase) {
        case PointerPhase::down:
            env_.sound.unlock();
            pointerX = x;
            pointerId = id;
            env_.window.capturePointer(id);
            break;
        case PointerPhase::move:
            if (id == pointerId && pointerX) pointerX = x;
            break;
        case PointerPhase::up:
        case PointerPhase::cancel:
            if (id == pointerId) {
                pointerX.reset();
                pointerId = -1;
            }
            break;
    }
}

void RaceController::focusLost() {
    keysDown.clear();
    pointerX.reset();
}

void RaceController::play(int track) {
    clearRun();
    startRace(trackDef(std::clamp(track, 0, trackCount - 1)));
}

void RaceController::daily() {
    clearRun();
    startRace(dailyTrackDef(today()));
}

void RaceController::resumeSaved() {
    auto run = readRun();
    if (!run) {
        refreshResumeHint();  // the run may have expired while the menu was up: drop its "Continue"
        return screens_->showMenu();
    }
    startRace(defOf(run->track), &*run);
}

void RaceController::persist() {
    writeSave(env_.store, env_.save);
    env_.sound.setSound(env_.save.settings.sound);
    env_.sound.setMusic(env_.save.settings.music);
    if (!env_.save.settings.music) env_.sound.stopMusic();
    else if (race) env_.sound.startMusic();
}

void RaceController::menu() {
    race.reset();
    def.reset();
    paused = false;
    env_.sound.stopMusic();
    refreshResumeHint();
    screens_->showMenu();
}

void RaceController::resume() { paused = false; }

void RaceController::quit() {
    storeRun();
    menu();
}

void RaceController::restart() {
    if (!def) return;
    TrackDef fresh = defOf(def->index);
    clearRun();
    startRace(fresh);
}

void RaceController::next() {
    if (!def) return;
    TrackDef nextDef = trackDef(std::min(trackCount - 1, def->index + 1));
    clearRun();
    startRace(nextDef);
}

void RaceController::boost() {
    if (!race || paused) return;
    env_.sound.unlock();
    race->useBoost();
}

}  // namespace zl
