// Keys, the steering pointer and boost presses, turned into a RaceInput per tick.
#include "game/input.h"

#include <algorithm>

namespace zl {

// Window events update the held keys and the pointer as they arrive, and take() later turns
// whatever they left, with the pad's value, into one tick's input.
void PlayerInput::keyUp(std::string_view place) {
    if (auto held = keysDown_.find(place); held != keysDown_.end()) keysDown_.erase(held);
}

void PlayerInput::pointer(PointerPhase phase, int id, double x) {
    switch (phase) {
        case PointerPhase::down:
            pointerX_ = x;
            pointerId_ = id;
            break;
        case PointerPhase::move:
            // After focusLost the id still matches, so the check for a position is what keeps a
            // lost pointer from steering again.
            if (id == pointerId_ && pointerX_) pointerX_ = x;
            break;
        case PointerPhase::up:
        case PointerPhase::cancel:
            if (id == pointerId_) {
                pointerX_.reset();
                pointerId_ = -1;
            }
            break;
    }
}

void PlayerInput::focusLost() {
    keysDown_.clear();
    pointerX_.reset();  // its id is kept: a lost pointer does not come back by moving
}

double PlayerInput::steer() const {
    static const KeyBindings ownKeys;
    const KeyBindings& bound = keys ? *keys : ownKeys;
    auto held = [&](KeyAction action) {
        return std::any_of(keysDown_.begin(), keysDown_.end(),
                           [&](const std::string& key) { return keyDoes(bound, action, key); });
    };
    double s = 0;
    if (held(KeyAction::left)) s -= 1;
    if (held(KeyAction::right)) s += 1;
    // Full steering is reached 22 % of the width from the centre: at width 400, x = 244 gives 44 /
    // 88 = 0.5. A width of 0 would divide by zero.
    if (pointerX_ && viewWidth > 0) s += std::clamp((*pointerX_ - viewWidth / 2) / (viewWidth * 0.22), -1.0, 1.0);
    s += padSteer_;
    return std::clamp(s, -1.0, 1.0);
}

RaceInput PlayerInput::take() {
    RaceInput input{steer(), boostPressed_};
    // Held steering carries on into later ticks, but one press must not boost twice.
    boostPressed_ = false;
    return input;
}

}  // namespace zl
