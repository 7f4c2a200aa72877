// Keys, the steering pointer and boost presses, turned into a RaceInput per tick.
#include "game/input.h"

#include <algorithm>
#include <cctype>

namespace zl {

namespace {

// Key names as the page reports them, in lower case: "ArrowLeft" and "arrowleft" are one key.
std::string keyName(std::string_view key) {
    std::string name(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

}  // namespace

KeyRole PlayerInput::keyDown(std::string_view key) {
    std::string name = keyName(key);
    keysDown_.insert(name);
    if (name == " " || name == "arrowup" || name == "w") return KeyRole::boost;
    if (name == "escape" || name == "p") return KeyRole::pause;
    return KeyRole::other;
}

void PlayerInput::keyUp(std::string_view key) { keysDown_.erase(keyName(key)); }

void PlayerInput::pointer(PointerPhase phase, int id, double x) {
    switch (phase) {
        case PointerPhase::down:
            pointerX_ = x;
            pointerId_ = id;
            break;
        case PointerPhase::move:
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
    double s = 0;
    if (keysDown_.contains("arrowleft") || keysDown_.contains("a")) s -= 1;
    if (keysDown_.contains("arrowright") || keysDown_.contains("d")) s += 1;
    if (pointerX_ && viewWidth > 0) s += std::clamp((*pointerX_ - viewWidth / 2) / (viewWidth * 0.22), -1.0, 1.0);
    return std::clamp(s, -1.0, 1.0);
}

RaceInput PlayerInput::take() {
    RaceInput input{steer(), boostPressed_};
    boostPressed_ = false;
    return input;
}

}  // namespace zl
