// Race start and end, pause, the stored run, the tick and the race events.
#include "game/controller.h"

#include <algorithm>
#include <cmath>

#include "game/loop.h"
#include "progress/finish.h"
#include "race/snapshot_json.h"

namespace zl {

namespace {

// A race of a few minutes: its input record then never grows inside a frame.
constexpr std::size_t expectedTicks = 60 * 180;

}  // namespace

RaceController::RaceController(ControllerEnv env) : env_(std::move(env)) { input_.keys = &env_.save.settings.keys; }

std::string RaceController::today() const { return utcDayKey(env_.clock.nowMs()); }

TrackDef RaceController::defOf(int track) const { return track < 0 ? dailyTrackDef(today()) : trackDef(track); }

ScreenActions RaceController::actions() {
    return {
        .play = [this](int track) { play(track); },
        .daily = [this] { daily(); },
        .resumeSaved = [this] { resumeSaved(); },
        .persist = [this] { persist(); },
        .takeIn = [this] { takeInSave(); },
        .menu = [this] { menu(); },
        .resume = [this] { resume(); },
        .quit = [this] { quit(); },
        .restart = [this] { restart(); },
        .next = [this] { next(); },
        .boost = [this] { boost(); },
    };
}

void RaceController::startRace(const TrackDef& trackDef, const RaceSnapshotData* snapshot) {
    takeInSave();  // its perks, its daily record and its count build on what another page stored
    env_.sound.unlock();
    ++serial_;
    def_ = trackDef;
    race_ = std::make_unique<Race>(trackDef, perksOf(env_.save));
    paused_ = false;
    ended_ = false;
    lastBeep_ = 4;
    input_.dropBoost();
    inputs_.clear();
    inputs_.reserve(expectedTicks);
    // readRun lets only fitting runs through; one that does not fit leaves the race fresh.
    fromStart_ = !(snapshot && race_->restore(*snapshot));
    // A resumed race has no ghost: the ghost runs from the start, tick for tick with the player.
    ghost_.reset();
    if (fromStart_) ghost_ = rival_ ? rivalGhost(trackDef, std::move(*rival_)) : loadGhost(trackDef);
    rival_.reset();
    screens_->showHud(trackDef);
    screens_->updateHud(*race_, ghostGap());
    addCount(env_.save.races, 1);
    saved_.write();
    env_.sound.startMusic();
    if (trackDef.index == 0 && !env_.save.place.contains(0))
        env_.clock.setTimeout(steerHintDelayMs, [this] {
            screens_->toast("Hold left or right to steer. Lean into bends to drift!", "ship");
        });
}

void RaceController::pause() {
    if (!race_ || paused_ || ended_) return;
    paused_ = true;
    input_.dropBoost();  // a paused race takes no boost, not even one pressed just before
    screens_->showPause();
    storeRun();
}

void RaceController::storeRun() {
    if (!race_ || !def_ || ended_ || race_->state == RaceState::done) return;
    RaceSnapshotData snap = race_->snapshot();
    if (def_->index < 0) snap.day = today();
    env_.store.set(runKey, writeSnapshot(snap));  // a refused write keeps the previous copy
}

std::optional<RaceSnapshotData> RaceController::readRun() {
    StoreRead read = env_.store.get(runKey);
    if (read.status != StoreStatus::ok) return std::nullopt;
    auto run = readSnapshot(read.text);
    if (!run || run->v != 1) return std::nullopt;
    if (run->track < 0 && run->day != today()) return std::nullopt;  // a daily run expires at UTC midnight
    if (run->track >= trackCount) return std::nullopt;
    if (Race(defOf(run->track)).snapshotFault(*run)) return std::nullopt;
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
    const TrackDef runDef = defOf(run->track);
    Race probe(runDef);
    if (!probe.restore(*run)) return;
    screens_->saved = runDef.name + " · lap " + std::to_string(probe.lap()) + " of " + std::to_string(probe.laps);
}

std::optional<Ghost> RaceController::loadGhost(const TrackDef& def) {
    if (def.index >= 0) return std::nullopt;
    StoreRead read = env_.store.get(ghostKey);
    if (read.status != StoreStatus::ok) return std::nullopt;
    auto record = zl::readGhost(read.text);
    const DailyRecord& daily = env_.save.daily;
    if (!record || record->day != today() || record->seed != def.seed || record->laps != def.laps ||
        daily.day != today() || record->time < daily.best)
        return std::nullopt;
    const Race start(def, record->perks);
    return Ghost::replay(start, std::move(*record));
}

std::optional<Ghost> RaceController::rivalGhost(const TrackDef& def, GhostRecord record) const {
    if (def.index >= 0 || record.day != today() || record.seed != def.seed || record.laps != def.laps) return std::nullopt;
    const Race start(def, record.perks);
    return Ghost::replay(start, std::move(record));
}

// Another page of the game may have stored a run of today at least as fast meanwhile: it stays.
bool RaceController::fasterGhostStored(double time) {
    StoreRead read = env_.store.get(ghostKey);
    if (read.status != StoreStatus::ok) return false;
    auto stored = zl::readGhost(read.text);
    return stored && stored->day == today() && stored->seed == def_->seed && stored->time <= time;
}

std::optional<double> RaceController::ghostGap() const {
    if (!ghost_ || !race_) return std::nullopt;
    return ghost_->gap(*race_);
}

void RaceController::tick(const RaceInput& input) {
    if (!running()) return;
    const RaceInput consumed = steppedInput(input);
    inputs_.push_back(consumed);
    race_->update(tickSeconds, consumed);
    if (ghost_) ghost_->tick();
}

void RaceController::afterTicks(double frameSeconds) {
    if (!race_) return;
    if (race_->state == RaceState::count) {
        int whole = static_cast<int>(std::ceil(race_->count));
        if (whole < lastBeep_) {
            lastBeep_ = whole;
            env_.sound.play("count");
        }
    }
    playRaceEvents(*race_);
    autosave_ += frameSeconds;
    if (autosave_ > autosaveSeconds) {
        autosave_ = 0;
        storeRun();
    }
}

void RaceController::playRaceEvents(Race& r) {
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        EventKind kind = r.events[i].kind;
        if (env_.save.settings.vibration) {
            if (kind == EventKind::crash) env_.window.vibrate(crashVibrationMs, 1);
            else if (kind == EventKind::boost) env_.window.vibrate(boostVibrationMs, 0.5);
        }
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
    if (!race_ || !def_) return;
    ended_ = true;
    env_.sound.stopMusic();
    clearRun();

    takeInSave();
    FinishOutcome outcome = recordFinish(env_.save, *def_, race_->p, today());
    env_.save = std::move(outcome.save);
    if (env_.points) env_.points(outcome.seasonPoints);
    saved_.write();
    RaceResult& result = outcome.result;
    result.ghostGap = ghostGap();
    result.laps = lapSplits(race_->lapTimes);
    // Today's best daily sprint becomes the ghost and goes to the board, when its inputs hold the
    // whole race.
    std::optional<GhostRecord> best;
    if (result.daily && result.best && fromStart_ && inputs_.size() <= maxGhostTicks)
        best = GhostRecord{.day = today(), .seed = def_->seed, .laps = def_->laps, .perks = race_->perks,
                           .time = result.time, .inputs = inputs_};
    if (best && !fasterGhostStored(result.time)) result.newGhost = env_.store.set(ghostKey, writeGhost(*best));
    if (env_.finished) env_.finished(result, best ? &*best : nullptr);
    env_.sound.play(result.daily || result.place <= 3 ? "win" : "lose");

    int finished = serial_;
    env_.clock.setTimeout(resultsDelayMs, [this, result, finished]() mutable {
        if (serial_ != finished) return;  // a race started meanwhile keeps the screen
        // The race is no longer drawn: the rivals still out there race home, so every gap in
        // the standings is a finish time.
        if (race_) {
            runRivalsHome(*race_, rivalsHomeSeconds);
            result.standings = standings(*race_);
        }
        screens_->showResults(result);
        race_.reset();
    });
}

void RaceController::pointer(PointerPhase phase, int id, double x) {
    if (phase == PointerPhase::down) {
        env_.sound.unlock();
        env_.window.capturePointer(id);
    }
    input_.pointer(phase, id, x);
}

void RaceController::play(int track) {
    clearRun();
    startRace(trackDef(track));
}

void RaceController::daily() {
    clearRun();
    startRace(dailyTrackDef(today()));
}

void RaceController::raceAgainst(GhostRecord record) {
    clearRun();
    rival_ = std::move(record);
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

void RaceController::applySound() {
    const PlayerSettings& s = env_.save.settings;
    env_.sound.setSound(s.sound);
    env_.sound.setMusic(s.music);
    env_.sound.setVolumes(s.effectsVolume, s.musicVolume);
}

void RaceController::persist() {
    saved_.write();
    applySound();
    if (!env_.save.settings.music) env_.sound.stopMusic();
    else if (race_) env_.sound.startMusic();
}

void RaceController::menu() {
    race_.reset();
    def_.reset();
    paused_ = false;
    env_.sound.stopMusic();
    refreshResumeHint();
    screens_->showMenu();
}

void RaceController::resume() { paused_ = false; }

void RaceController::quit() {
    storeRun();
    menu();
}

void RaceController::restart() {
    if (!def_) return;
    TrackDef fresh = defOf(def_->index);
    clearRun();
    startRace(fresh);
}

void RaceController::next() {
    if (!def_) return;
    TrackDef nextDef = trackDef(std::min(trackCount - 1, def_->index + 1));
    clearRun();
    startRace(nextDef);
}

void RaceController::boost() {
    if (!race_ || paused_) return;
    env_.sound.unlock();
    input_.pressBoost();
}

}  // namespace zl
