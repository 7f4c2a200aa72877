// The race controller: starts, pauses, resumes and ends races, keeps the stored copy of an
// interrupted race ("zephlark.run.v1"), turns a finish into coins, records and unlocks,
// plays each frame's race events, and turns keys and the pointer into steering and boosts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "game/sound.h"
#include "platform/clock.h"
#include "platform/store.h"
#include "platform/window.h"
#include "progress/save.h"
#include "progress/screens.h"
#include "race/race.h"

namespace zl {

inline constexpr std::string_view runKey = "zephlark.run.v1";
inline constexpr double resultsDelayMs = 1300;
inline constexpr double steerHintDelayMs = 3300;

// Season points for a finish: 8 for a win, 5 for 2nd and 3rd, 3 otherwise; +4 on the daily sprint.
int seasonPoints(int place, bool daily);

// What the controller needs from the rest of the game.
struct ControllerEnv {
    Store& store;
    Clock& clock;
    Sound& sound;
    Window& window;
    SaveData& save;
    std::function<void(int)> points;  // season points to the meta layer
};

class RaceController {
public:
    explicit RaceController(ControllerEnv env);

    // The screens are made after the controller (they take its actions); attach them before use.
    void attach(Screens& screens) { screens_ = &screens; }
    ScreenActions actions();

    void startRace(const TrackDef& def, const RaceSnapshotData* snapshot = nullptr);
    void pause();
    void storeRun();
    std::optional<RaceSnapshotData> readRun();
    void clearRun();
    void refreshResumeHint();
    void playRaceEvents(Race& race);
    void finishRace();
    double steerInput() const;

    // Input
    bool keyDown(std::string_view key);  // true: suppress the key's default action
    void keyUp(std::string_view key);
    void pointer(PointerPhase phase, int pointerId, double x);
    void focusLost();

    // ScreenActions
    void play(int track);
    void daily();
    void resumeSaved();
    void persist();
    void menu();
    void resume();
    void quit();
    void restart();
    void next();
    void boost();

    std::unique_ptr<Race> race;
    std::optional<TrackDef> def;
    bool paused = false;
    bool ended = false;
    int lastBeep = 4;
    double autosave = 0;  // seconds since the last autosave; not reset at a race start
    std::set<std::string, std::less<>> keysDown;
    std::optional<double> pointerX;
    int pointerId = -1;
    double viewWidth = 0;  // layout units; set by the surface fit

private:
    std::string today() const;
    TrackDef defOf(int track) const;  // a negative track: today's daily sprint

    ControllerEnv env_;
    Screens* screens_ = nullptr;
    int serial_ = 0;  // counts race starts, so a late timer knows whether its race is still current
};

}  // namespace zl
