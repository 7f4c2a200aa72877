// The frame loop's pure rules: the fixed race tick with the pose drawn between ticks, the
// surface scale per quality level and the adaptive-quality watch. No clock and no surface
// here; game.cpp applies them.
#pragma once

#include <array>
#include <cstddef>

#include "race/race.h"

namespace zl {

inline constexpr std::array<double, 4> qualityScales{1, 0.75, 0.5, 0.38};
inline constexpr std::array<int, 4> drawDistances{150, 110, 80, 75};
inline constexpr double maxSimSeconds = 0.15;  // a stall slows the race instead of jumping it
inline constexpr double maxAnimSeconds = 0.1;

// Where the ships stand. A frame is drawn between two ticks: blending the poses of the last two
// keeps the picture smooth on displays faster than the tick, without touching the race's rules.
struct ShipPlace {
    double z = 0, x = 0;
};

struct RacePose {
    ShipPlace player;
    std::array<ShipPlace, rivalRoster.size()> cars{};
    std::size_t carCount = 0;
};

RacePose poseOf(const Race& race);
ShipPlace blend(ShipPlace from, ShipPlace to, double alpha);  // alpha 0: from, 1: to
RacePose blend(const RacePose& from, const RacePose& to, double alpha);
void setPose(Race& race, const RacePose& pose);

// A race's fixed tick: every race advances in ticks of exactly 1/60 s whatever the display's
// rate, so the same input gives the same race at 60, 120 or 144 Hz. A frame adds its time,
// capped, and runs the whole ticks it holds; the remainder waits for the next frame.
struct FixedTick {
    double carry = 0;  // s, less than one tick
    RacePose before;   // the race before its last tick

    void start(const Race& race);  // a new race: nothing carried
    int take(double frameSeconds);  // whole ticks to run now
    double alpha() const { return carry / tickSeconds; }  // how far the frame is past the last tick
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
