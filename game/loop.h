// The frame loop's pure rules: the surface scale per quality level and the adaptive-quality
// watch. No clock and no surface here; game.cpp applies them.
#pragma once

#include <array>

namespace zl {

inline constexpr std::array<double, 4> qualityScales{1, 0.75, 0.5, 0.38};
inline constexpr std::array<int, 4> drawDistances{150, 110, 80, 75};
inline constexpr double maxSimSeconds = 0.15;   // a stall slows the race instead of jumping it
inline constexpr double simStepSeconds = 1.0 / 60;
inline constexpr double maxAnimSeconds = 0.1;

// Surface pixels per layout unit for a display ratio (0: unknown) at a quality level.
double surfaceScale(double ratio, int quality);

// Counts race frames over 2-second windows; a window below 40 frames per second asks for
// one lower picture quality. Frames longer than 0.25 s (stalls, a hidden window) are ignored.
struct FrameRateWatch {
    int frames = 0;
    double seconds = 0;
    // True when this frame closes a window that ran too slowly.
    bool tooSlow(double frameSeconds);
};

}  // namespace zl
