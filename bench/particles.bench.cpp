// Speed of the seasonal particle overlay: one display frame of snow over a 1920 x 1080 window
// (46 particles, some reborn at the edges as they go; every third frame paints at this size), on
// a canvas that draws nothing, so the figure is the game's own share of the frame; the browser's
// copying of the sprites comes on top (bench/frame-cost measures it).
#include <benchmark/benchmark.h>

#include <random>

#include "bench/alloc_counter.h"
#include "bench/null_canvas.h"
#include "meta/particles.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_dom.h"

namespace zl::bench {
namespace {

void overlayFrame(benchmark::State& state) {
    NullCanvas screen;
    test::RecordingDom dom;
    test::ManualClock clock;
    test::FakeWindow window;
    window.width = 1920;
    window.height = 1080;
    std::minstd_rand generator{7};
    auto random = [&generator] { return std::uniform_real_distribution<double>(0, 1)(generator); };
    ParticleOverlay fx{ParticleEnv{screen, dom, clock, window, random, false}};
    fx.set("snow", Palette{"#4caf50", "#1b5e20", "#f8bbd0", "#ff80ab", "#fff59d"});

    double timestamp = clock.monotonicMs();
    std::size_t allocations = 0;
    for (auto _ : state) {
        timestamp += 1000.0 / 60;
        const std::size_t before = allocationCount();
        fx.frame(timestamp);
        allocations += allocationCount() - before;
        benchmark::DoNotOptimize(fx.ps.data());
    }
    state.counters["particles"] = double(fx.ps.size());
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(overlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zl::bench
