// Keys and pad buttons to commands, and the pad's steering.
#include "game/commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zl {

// A given code wins unchanged. Without one, only the space and single letters are turned into
// places: "a" and "A" both give "KeyA", while "ArrowUp" or "1" passes through as it is.
std::string keyPlace(std::string_view key, std::string_view code) {
    if (!code.empty()) return std::string(code);
    if (key == " ") return "Space";
    // The cast is needed because isalpha and toupper are undefined for negative values, which a
    // byte of non-ASCII text can be where char is signed.
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])))
        return std::string("Key") + static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return std::string(key);
}

Command keyCommand(std::string_view place, bool racing, const KeyBindings& keys) {
    if (racing) {
        if (keyDoes(keys, KeyAction::pause, place)) return Command::pause;
        if (keyDoes(keys, KeyAction::boost, place)) return Command::boost;
        return Command::none;
    }
    // Tested before the bindings, so outside a race this key goes back even where keyDoes would
    // also count it as pause.
    if (place == alwaysPauseKey) return Command::back;
    if (keyDoes(keys, KeyAction::pause, place)) return Command::pause;  // resumes a paused race
    if (place == "ArrowUp") return Command::up;
    if (place == "ArrowDown") return Command::down;
    if (place == "ArrowLeft") return Command::left;
    if (place == "ArrowRight") return Command::right;
    return Command::none;
}

double stickSteer(double x) {
    // NaN fails every comparison: without the finite test it would pass the dead zone and std::min
    // would make it full steering.
    if (!std::isfinite(x) || std::abs(x) <= stickDeadZone) return 0;
    // Steering grows from 0 at the zone's edge instead of jumping: 0.575 gives 0.425 / 0.85 = 0.5.
    double beyond = (std::abs(x) - stickDeadZone) / (1 - stickDeadZone);
    return std::copysign(std::min(1.0, beyond), x);
}

PadReader::Frame PadReader::next(const std::optional<PadState>& now, bool racing) {
    Frame frame;
    frame.connected = now.has_value();
    frame.changed = now.has_value() != last_.has_value();
    if (!now) {
        // Forgetting the reading makes a pad plugged in again start from an empty state, so a
        // button already held then counts as pressed.
        last_.reset();
        return frame;
    }
    const PadState before = last_.value_or(PadState{});
    auto pressed = [&](bool PadState::*button) { return (*now).*button && !(before.*button); };
    bool pulled = now->rightTrigger >= triggerPulled && !(before.rightTrigger >= triggerPulled);

    double steer = stickSteer(now->stickX) + (now->right ? 1 : 0) - (now->left ? 1 : 0);
    frame.steer = std::clamp(steer, -1.0, 1.0);
    if (racing) {
        if (pressed(&PadState::a) || pulled) frame.commands.push_back(Command::boost);
    } else {
        if (pressed(&PadState::up)) frame.commands.push_back(Command::up);
        if (pressed(&PadState::down)) frame.commands.push_back(Command::down);
        if (pressed(&PadState::left)) frame.commands.push_back(Command::left);
        if (pressed(&PadState::right)) frame.commands.push_back(Command::right);
        if (pressed(&PadState::a)) frame.commands.push_back(Command::activate);
        if (pressed(&PadState::b)) frame.commands.push_back(Command::back);
    }
    if (pressed(&PadState::start)) frame.commands.push_back(Command::pause);
    // Kept in and out of races alike, so the press that starts a race from a menu does not also
    // boost while it is held.
    last_ = now;
    return frame;
}

}  // namespace zl
