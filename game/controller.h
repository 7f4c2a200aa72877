// The race controller: starts, pauses, resumes and ends races, keeps the stored copy of an
// interrupted race ("zephlark.run.v1") and the ghost of today's best daily sprint
// ("zephlark.ghost.v1"), advances the running race (and its ghost) one tick at a time with the
// player's input, and plays each frame's race events. The finish's bookkeeping is
// recordFinish (progress/finish.h); the player's keys and pointer are PlayerInput.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/ghost.h"
#include "game/input.h"
#include "game/sound.h"
#include "platform/clock.h"
#include "platform/shared_record.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progress/save.h"
#include "progress/screens.h"
#include "race/race.h"

namespace zl {

inline constexpr std::string_view runKey = "zephlark.run.v1";
inline constexpr std::string_view ghostKey = "zephlark.ghost.v1";
inline constexpr double resultsDelayMs = 1300;
inline constexpr double steerHintDelayMs = 3300;
inline constexpr double autosaveSeconds = 5;
inline constexpr double rivalsHomeSeconds = 240;  // race time the results wait at most for the last rival
// Short enough to feel as a knock, not a buzz: a rock hit, and a boost fired.
inline constexpr int crashVibrationMs = 120;
inline constexpr int boostVibrationMs = 60;

// What the controller needs from the rest of the game.
struct ControllerEnv {
    Store& store;
    Clock& clock;
    Sound& sound;
    Window& window;
    SaveData& save;
    std::function<void(int)> points;  // season points to the meta layer
    // A race finished; best: the run, when it is the day's best daily sprint driven from its start.
    std::function<void(const RaceResult&, const GhostRecord* best)> finished{};
};

class RaceController {
public:
    explicit RaceController(ControllerEnv env);

    // The screens are made after the controller (they take its actions); attach them before use.
    void attach(Screens& screens) { screens_ = &screens; }
    ScreenActions actions();

    // A snapshot that does not fit the race is not restored: the race starts afresh.
    void startRace(const TrackDef& def, const RaceSnapshotData* snapshot = nullptr);
    void pause();
    void storeRun();
    std::optional<RaceSnapshotData> readRun();  // only a run that a race of its track accepts
    void clearRun();
    void refreshResumeHint();
    // Today's stored ghost for a fresh race of `def`: none unless it is today's daily sprint's,
    // its run is no better than today's best, and it replays to its recorded time.
    std::optional<Ghost> loadGhost(const TrackDef& def);

    // One tick of the running race with its input, steering in hundredths (what a ghost stores),
    // and of its ghost: the only way a race advances.
    void tick(const RaceInput& input);
    // After a frame's ticks: the countdown beeps, the race's events, and the autosave.
    void afterTicks(double frameSeconds);
    void playRaceEvents(Race& race);
    void finishRace();

    // Input from the window (keys and the pad come through the game's commands); a boost
    // waits for the next tick.
    void pointer(PointerPhase phase, int pointerId, double x);
    void focusLost() { input_.focusLost(); }
    PlayerInput& input() { return input_; }

    // ScreenActions
    void play(int track);
    void daily();
    // Today's daily sprint beside another player's run (a record of the board) as its ghost; the
    // sprint alone when the record is no run of today's sprint.
    void raceAgainst(GhostRecord record);
    void resumeSaved();
    void persist();
    // Hands the save's sound switches and volumes to the sound engine.
    void applySound();
    // Takes in the save another page of the game stored since (SharedRecord): every change to the
    // save starts with it, in the same task as its write. True when the save changed.
    bool takeInSave() { return saved_.takeIn(); }
    SharedRecord<SaveData>& saved() { return saved_; }
    void menu();
    void resume();
    void quit();
    void restart();
    void next();
    void boost();

    Race* race() const { return race_.get(); }
    const std::optional<TrackDef>& def() const { return def_; }
    bool paused() const { return paused_; }
    bool ended() const { return ended_; }
    bool running() const { return race_ && !paused_ && !ended_; }
    int raceSerial() const { return serial_; }  // counts race starts
    const Ghost* ghost() const { return ghost_ ? &*ghost_ : nullptr; }
    std::optional<double> ghostGap() const;  // seconds behind the ghost; none without one
    // The current race's inputs, one per tick since its start (or its resumption): replaying
    // them on a race started the same way gives the same race.
    const std::vector<RaceInput>& inputs() const { return inputs_; }

private:
    std::string today() const;
    TrackDef defOf(int track) const;  // a negative track: today's daily sprint
    bool fasterGhostStored(double time);
    std::optional<Ghost> rivalGhost(const TrackDef& def, GhostRecord record) const;

    ControllerEnv env_;
    SharedRecord<SaveData> saved_{env_.store, saveKey, env_.save, readSave, saveText};
    Screens* screens_ = nullptr;
    PlayerInput input_;
    std::unique_ptr<Race> race_;
    std::optional<TrackDef> def_;  // outlives the race after the finish, for restart and next
    bool paused_ = false;
    bool ended_ = false;
    int lastBeep_ = 4;
    double autosave_ = 0;  // seconds since the last autosave; not reset at a race start
    std::vector<RaceInput> inputs_;
    bool fromStart_ = false;       // inputs_ hold the whole race: it was not resumed
    std::optional<Ghost> ghost_;  // beside a daily sprint: the best run earlier today
    std::optional<GhostRecord> rival_;  // the ghost the next race start takes instead of the player's own
    int serial_ = 0;  // a late timer knows by it whether its race is still current
};

}  // namespace zl
