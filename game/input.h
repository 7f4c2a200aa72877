// The player's hands: the keys held, the steering pointer, the pad's steering and a boost press
// waiting for the next race tick. Keys, the pointer, the pad and the HUD's boost button all end
// up as one RaceInput per tick (take); nothing here calls into a race.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/window.h"
#include "progress/key_bindings.h"
#include "race/race.h"

namespace zl {

class PlayerInput {
public:
    // Keys by their place on the keyboard (keyPlace, game/commands.h): "ArrowLeft", "KeyA" ...
    void keyDown(std::string_view place) { keysDown_.emplace(place); }
    void keyUp(std::string_view place);
    // A press takes over the steering: the newest finger steers.
    void pointer(PointerPhase phase, int pointerId, double x);
    void focusLost();  // keys are released and the pointer no longer steers

    // The pad's stick and d-pad, -1..1, as read at the display frame; 0 without a pad.
    void padSteer(double s) { padSteer_ = s; }

    // -1..1: the keys, the pointer's distance from the centre and the pad add before the clamp.
    double steer() const;
    void pressBoost() { boostPressed_ = true; }
    void dropBoost() { boostPressed_ = false; }
    // This tick's input: the steering now, and a waiting boost press, once.
    RaceInput take();

    int pointerId() const { return pointerId_; }
    double viewWidth = 0;  // layout units; set by the surface fit
    const KeyBindings* keys = nullptr;  // the player's keys; none: the game's own


private:
    std::set<std::string, std::less<>> keysDown_;  // places of the keys held
    std::optional<double> pointerX_;                // layout units; none: the pointer does not steer
    int pointerId_ = -1;
    double padSteer_ = 0;
    bool boostPressed_ = false;
};

}  // namespace zl
