// WebGamepads: one reading of the pad through zl_pad_read.
#include "web/gamepad.h"

#include <array>

extern "C" int zl_pad_read(double* values);  // 1 and the values below when a pad is connected

namespace zl {

namespace {
// The order zl_pad_read writes its values in.
enum PadValue { padStick, padTrigger, padA, padB, padStart, padUp, padDown, padLeft, padRight, padValues };
}  // namespace

std::optional<PadState> WebGamepads::read() {
    std::array<double, padValues> v{};
    if (!zl_pad_read(v.data())) return std::nullopt;
    auto held = [&](PadValue i) { return v[i] > 0.5; };
    return PadState{.stickX = v[padStick],
                    .rightTrigger = v[padTrigger],
                    .a = held(padA),
                    .b = held(padB),
                    .start = held(padStart),
                    .up = held(padUp),
                    .down = held(padDown),
                    .left = held(padLeft),
                    .right = held(padRight)};
}

}  // namespace zl
