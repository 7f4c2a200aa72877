// The Gamepad port: the player's pad in the standard layout, read once per display frame.
// Without a pad (or without the port) nothing of the game changes.
#pragma once

#include <optional>

namespace zl {

// One reading of a pad. Buttons are held or not; the stick and the trigger are analogue.
struct PadState {
    double stickX = 0;        // left stick, -1 (left) to 1 (right)
    double rightTrigger = 0;  // 0 (released) to 1 (pulled)
    bool a = false, b = false, start = false;
    bool up = false, down = false, left = false, right = false;  // the d-pad
    bool operator==(const PadState&) const = default;
};

class Gamepads {
public:
    virtual ~Gamepads() = default;
    // The first connected pad as it is now; none when no pad is connected.
    virtual std::optional<PadState> read() = 0;
};

}  // namespace zl
