// A whole game over fakes of every port, a pad port with no pad plugged in included.
#pragma once

#include "game/game.h"
#include "tests/support/fake_pads.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_dom.h"
#include "tests/support/recording_sound.h"

namespace zl::test {

struct GameOverFakes {
    RecordingCanvas screen;
    RecordingDom dom;
    ManualClock clock;
    FakeWindow window;
    MemoryStore store;
    RecordingSound sound;
    FakePads pads;
    int published = 0;
    Game game{GameEnv{screen, dom, clock, window, store, sound, [] { return 0.5; }, [this] { ++published; },
                      nullptr, &pads}};
};

}  // namespace zl::test
