// The frame loop's pure rules: the fixed race tick with the pose drawn between ticks, the
// surface scale per quality level and the adaptive-quality watch. No clock and no surface
// here; game.cpp applies them.
#pragma once

#include <array>
#include <cstddef>

#include "race/pose.h"
#include "race/race.h"

namespace zl {

inline constexpr std::array<double, 4> qualityScales{1, 0.75, 0.5, 0.38};
inline constexpr std::array<int, 4> drawDistances{150, 110, 80, 75};
inline constexpr double maxSimSeconds = 0.15;  // a stall slows the race instead of jumping it
inline constexpr double maxAnimSeconds = 0.1;

// A race's fixed tick: every race advances in ticks of exactly 1/60 s whatever the display's
// rate, so the same input gives the same race at 60, 120 or 144 Hz. A frame adds its time,
// capped, and runs the whole ticks it holds; the remainder waits for the next frame.
// The tick keeps the race's poses before and after its last tick; a frame draws their blend.
struct FixedTick {
    double carry = 0;  // s, less than one tick
    RacePose before;   // the race before its last tick
    RacePose after;    // the race after it: where it stands

    void start(const Race& race);   // a new race: nothing carried, both poses where it stands
    int take(double frameSeconds);  // whole ticks to run now
    // One tick: step advances race by tickSeconds; the poses around it are kept.
    template <class Step>
    void run(const Race& race, Step step) {
        before = poseOf(race);
        step();
        after = poseOf(race);
    }
    double alpha() const { return carry / tickSeconds; }  // how far the frame is past the last tick
    RacePose pose() const { return blend(before, after, alpha()); }  // where the ships are drawn
};

// Surface pixels per layout unit for a display ratio (0: unknown) at a quality level.
double surfaceScale(double ratio, int quality);

// The attract demo is dimmed and lies under the screens, so it is drawn with at most about a
// million pixels, whatever the window and the display: at a whole fraction of the race's resolution
// (1/2, 1/3 ...), which the page enlarges into blocks. A smooth enlargement of a whole window costs
// a browser without a graphics card more than drawing it at full size; blocks cost next to nothing.
// The demo's own quality level (stepped like a race's, counted over menu frames only) adds one more
// step of coarseness per level.
inline constexpr double demoPixelBudget = 1'000'000;
inline constexpr int maxDemoPixelStep = 4;
// How many of the race's pixels, across and down, one pixel of the demo stands for (1: none lost).
int demoPixelStep(double ratio, int demoQuality, double viewWidth, double viewHeight);

// Counts race frames over 2-second windows; a window below 40 frames per second asks for
// one lower picture quality. Frames longer than 0.25 s (stalls, a hidden window) are ignored.
struct FrameRateWatch {
    int frames = 0;
    double seconds = 0;
    // True when this frame closes a window that ran too slowly.
    bool tooSlow(double frameSeconds);
};

}  // namespace zl
