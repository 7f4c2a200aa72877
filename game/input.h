// The player's hands: the keys held, the steering pointer and a boost press waiting for the
// next race tick. Keys, the pointer and the HUD's boost button all end up as one RaceInput per
// tick (take); nothing here calls into a race.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/window.h"
#include "race/race.h"

namespace zl {

// What a key does in the game: boost (space, arrow up, w), pause (escape, p) or nothing.
enum class KeyRole { other, boost, pause };

class PlayerInput {
public:
    KeyRole keyDown(std::string_view key);
    void keyUp(std::string_view key);
    // A press takes over the steering: the newest finger steers.
    void pointer(PointerPhase phase, int pointerId, double x);
    void focusLost();  // keys are released and the pointer no longer steers

    // -1..1: the keys and the pointer's distance from the centre add before the clamp.
    double steer() const;
    void pressBoost() { boostPressed_ = true; }
    void dropBoost() { boostPressed_ = false; }
    // This tick's input: the steering now, and a waiting boost press, once.
    RaceInput take();

    int pointerId() const { return pointerId_; }
    double viewWidth = 0;  // layout units; set by the surface fit

private:
    std::set<std::string, std::less<>> keysDown_;  // lower-case key names
    std::optional<double> pointerX_;                // layout units; none: the pointer does not steer
    int pointerId_ = -1;
    bool boostPressed_ = false;
};

}  // namespace zl
