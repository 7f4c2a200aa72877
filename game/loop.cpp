// The fixed tick, the poses between ticks, the surface scale and the frame-rate watch.
#include "game/loop.h"

#include <algorithm>
#include <cmath>

namespace zl {

void FixedTick::start(const Race& race) {
    carry = 0;
    before = after = poseOf(race);
}

int FixedTick::take(double frameSeconds) {
    carry += std::clamp(frameSeconds, 0.0, maxSimSeconds);
    // A hair of tolerance: sixty frames of 1/60 s each make sixty ticks despite rounding.
    const int ticks = static_cast<int>(std::floor(carry / tickSeconds + 1e-9));
    carry = std::max(0.0, carry - ticks * tickSeconds);
    return ticks;
}

double surfaceScale(double ratio, int quality) {
    if (!(ratio > 0)) ratio = 1;
    ratio = std::min(ratio, 2.0);
    quality = std::clamp(quality, 0, 3);
    double dpr = std::max(1.0, ratio * qualityScales[quality]);
    // A display below ratio 1 is never drawn finer than itself once quality drops.
    if (quality > 0 && dpr >= ratio) dpr = ratio;
    return dpr;
}

bool BackdropPace::draw(double frameSeconds) {
    if (frameSeconds <= 0.25) {  // a hidden window's pauses say nothing of the drawing
        ++frames_;
        late_ += frameSeconds > lateSeconds;
        seconds_ += frameSeconds;
    }
    if (seconds_ >= 1) {
        // Mostly late: the backdrop goes still at once, rather than a second at a time.
        if (judged_ && late_ * 2 > frames_) level = stillLevel;
        else if (judged_ && late_ * 10 > frames_ && level < stillLevel) ++level;
        judged_ = true;
        frames_ = late_ = 0;
        seconds_ = 0;
    }
    // Until the first second has passed the picture stands still: the splash or the results are
    // coming up over it, and a page still starting has no time to spare.
    const bool due = judged_ && level < stillLevel && frame_++ % (1 << level) == 0;
    if (!due && !dirty_) return false;
    dirty_ = false;
    return true;
}

void BackdropPace::restart() {
    frames_ = late_ = 0;
    seconds_ = 0;
    judged_ = false;
    dirty_ = true;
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
