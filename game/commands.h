// What the player's keys and gamepad ask of the game: one set of commands for both, so that a
// pad plays as the keyboard does. Held steering keys are PlayerInput's; this maps the presses.
// Pure: the game (game.cpp) carries the commands out where the player is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gamepad.h"
#include "progress/key_bindings.h"

namespace zl {

enum class Command { none, boost, pause, back, up, down, left, right, activate };

// A key's place on the keyboard ("KeyA", "Space", "ArrowLeft": KeyboardEvent.code), so that
// letters steer by where they sit and every layout plays alike. A key reported without its place
// (some on-screen keyboards) is placed by its name.
std::string keyPlace(std::string_view key, std::string_view code);
// A key press in a running race, or anywhere else (menus and dialogs), with the player's keys.
// Enter and Space outside a race are the page's own: they press the focused button.
Command keyCommand(std::string_view place, bool racing, const KeyBindings& keys = {});

inline constexpr double stickDeadZone = 0.15;
inline constexpr double triggerPulled = 0.5;
// The stick's steering: none inside the dead zone, then the rest of its travel spread over 0 to 1.
double stickSteer(double x);

// Turns the pad's readings, one per display frame, into steering and the commands of the
// buttons pressed since the reading before.
class PadReader {
public:
    struct Frame {
        double steer = 0;               // stick and d-pad, -1 to 1; 0 without a pad
        std::vector<Command> commands;  // in a race: boost, pause; elsewhere: moves, activate, back, pause
        bool connected = false;
        bool changed = false;  // a pad was plugged in or pulled out since the last reading
    };
    Frame next(const std::optional<PadState>& now, bool racing);

private:
    std::optional<PadState> last_;
};

}  // namespace zl
