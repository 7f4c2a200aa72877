// A race controller with its screens over fakes of every port, for the controller's tests.
#pragma once

#include <gtest/gtest.h>

#include "game/controller.h"
#include "race/snapshot_json.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_dom.h"
#include "tests/support/recording_sound.h"

namespace zl::test {

class ControllerTest : public ::testing::Test {
protected:
    MemoryStore store;
    ManualClock clock;  // 2026-12-16 12:00 UTC
    RecordingSound sound;
    FakeWindow window;
    RecordingDom dom;
    SaveData save = defaultSave();
    std::vector<int> points;
    std::vector<std::optional<GhostRecord>> boardRuns;  // at each finish: the day's best run, or none
    RaceController ctrl{ControllerEnv{store, clock, sound, window, save, [this](int p) { points.push_back(p); },
                                      [this](const RaceResult&, const GhostRecord* best) {
                                          boardRuns.push_back(best ? std::optional(*best) : std::nullopt);
                                      }}};
    Screens screens{dom, clock, save, ctrl.actions(), ScreenEnv{}};

    void SetUp() override {
        ctrl.attach(screens);
        ctrl.input().viewWidth = 500;
    }

    // Puts the current race over the line with the given result, as its last step would.
    void finish(int place, double time, int coins = 0, int crystals = 0) {
        Race& race = *ctrl.race();
        race.state = RaceState::done;
        race.p.place = place;
        race.p.finished = time;
        race.p.coins = coins;
        race.p.crystals = crystals;
        ctrl.finishRace();
    }

    // Starts track `track`, finishes it, and lets the results come up.
    void raceTo(int track, int place, double time) {
        ctrl.play(track);
        finish(place, time);
        clock.advance(resultsDelayMs);
    }

    std::string uiText() const { return dom.textOf("ui"); }
};

}  // namespace zl::test
