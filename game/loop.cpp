// Surface scale and the frame-rate watch.
#include "game/loop.h"

#include <algorithm>

namespace zl {

double surfaceScale(double ratio, int quality) {
    if (!(ratio > 0)) ratio = 1;
    ratio = std::min(ratio, 2.0);
    quality = std::clamp(quality, 0, 3);
    double dpr = std::max(1.0, ratio * qualityScales[quality]);
    // A display below ratio 1 is never drawn finer than itself once quality drops.
    if (quality > 0 && dpr >= ratio) dpr = ratio;
    return dpr;
}

bool FrameRateWatch::tooSlow(double frameSeconds) {
    if (frameSeconds > 0.25) return false;
    ++frames;
    seconds += frameSeconds;
    if (seconds < 2) return false;
    double rate = frames / seconds;
    frames = 0;
    seconds = 0;
    return rate < 40;
}

}  // namespace zl
