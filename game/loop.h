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

// How often the menus' backdrop, the attract demo, is drawn. It is drawn at a race's resolution,
// which a slow machine cannot draw every frame in a large window. Frames are judged a second at
// a time: a second in which more than one frame in ten came late (over 25 ms, a missed display
// refresh at 60 Hz or 50 Hz) makes the backdrop draw less often: every 2nd frame, then every 4th,
// then a still picture drawn again only when asked (the surface was resized, which clears it); a
// second with most frames late makes it still at once.
// One stall in a second of smooth frames changes nothing. The demo race runs on all the while.
// The first second after the menus come up is not judged, and shows a still picture: a page still
// starting is slow anywhere.
struct BackdropPace {
    static constexpr int stillLevel = 3;
    static constexpr double lateSeconds = 0.025;
    int level = 0;  // 0 every frame, 1 every 2nd, 2 every 4th, 3 still
    // Whether this menu frame draws the backdrop; frameSeconds is the frame's length.
    bool draw(double frameSeconds);
    void redraw() { dirty_ = true; }  // the next frame draws, whatever the level
    void restart();                   // the menus come up again: the first second goes unjudged

private:
    int frame_ = 0;
    int frames_ = 0;
    int late_ = 0;
    double seconds_ = 0;
    bool judged_ = false;  // the first second has passed
    bool dirty_ = true;
};

// Counts race frames over 2-second windows; a window below 40 frames per second asks for
// one lower picture quality. Frames longer than 0.25 s (stalls, a hidden window) are ignored.
struct FrameRateWatch {
    int frames = 0;
    double seconds = 0;
    // True when this frame closes a window that ran too slowly.
    bool tooSlow(double frameSeconds);
};

}  // namespace zl
