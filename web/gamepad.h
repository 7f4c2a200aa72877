// WebGamepads: the Gamepad port over the browser's Gamepad API (see web/gamepad.js): the first
// connected pad, preferring one in the standard layout, read when asked (once per display frame).
// Not implemented: rumble, more than one player, the right stick.
#pragma once

#include "platform/gamepad.h"

namespace zl {

class WebGamepads final : public Gamepads {
public:
    std::optional<PadState> read() override;
};

}  // namespace zl
