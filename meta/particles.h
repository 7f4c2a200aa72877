// ParticleOverlay: the season's falling (or rising) particles on a transparent surface over the
// whole window, element "qm-fx", with a display-frame loop of its own beside the game's. It
// never takes pointer input and sits above the game's screens and below the meta panel (the
// stylesheet stacks it). It takes its kind and colours as plain values: which season or effect
// they come from is the meta layer's business. One overlay lives for the life of the game.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "meta/palette.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dom.h"
#include "platform/window.h"

namespace zl {

inline constexpr std::string_view fxSurfaceId = "qm-fx";
inline constexpr std::string_view fxOffClass = "off";  // hides the surface completely
inline constexpr int spriteSide = 48;                  // pixels of one pre-drawn particle image
inline constexpr int maxParticles = 46;
inline constexpr double pixelsPerParticle = 26000;     // window area per particle, layout pixels
inline constexpr double maxParticleStep = 0.05;        // seconds one frame may move a particle
// The browser copies the whole window-sized surface each time its picture changes, so pictures
// come at most 30 times a second, and fewer on large windows to keep the pixels copied a second
// under fxPixelsPerSecond; never fewer than 20, at which particles still drift a pixel or two
// between pictures.
inline constexpr double fxMaxPaints = 30, fxMinPaints = 20;  // pictures per second
inline constexpr double fxPixelsPerSecond = 30e6;
inline constexpr double paintSlackMs = 2;  // display frames arrive a little early or late

struct Particle {
    double x = 0, y = 0;    // centre, layout pixels
    double vx = 0, vy = 0;  // pixels per second
    double r = 0;           // half the drawn size, pixels
    double rot = 0;         // rotation, radians
    double vr = 0;          // rotation speed, radians per second
    int k = 0;              // index into the sprites
    double ph = 0;          // phase, seconds
};

struct ParticleEnv {
    Canvas& canvas;  // any surface of the page: the overlay takes its own and makes sprites with it
    Dom& dom;
    Clock& clock;  // display frames and their time base (monotonic milliseconds)
    Window& window;
    std::function<double()> random;  // unseeded, uniform in [0, 1): looks only
    bool reduce = false;             // the player asked the system for reduced motion: stay off
};

struct ParticleRules;  // a kind's motifs, size, motion and opacity

// How many particles a W x H window gets of a kind: one per 26000 square pixels, at most 46,
// and 40 % of that for the large sunbeams.
int particleCount(std::string_view kind, double W, double H);

// How many times a second the overlay renews its picture on a W x H window.
double paintsPerSecond(double W, double H);

class ParticleOverlay {
public:
    // Adds the surface to the page, off, sized to the window.
    explicit ParticleOverlay(ParticleEnv env);
    ~ParticleOverlay();  // takes the surface out of the page and ends the loop
    ParticleOverlay(const ParticleOverlay&) = delete;
    ParticleOverlay& operator=(const ParticleOverlay&) = delete;

    // Starts afresh with a kind ("snow", "petals", "leaves", "bats", "lanterns", "stars",
    // "confetti", "sunbeams"; "none" turns the overlay off) in the palette's colours, or in gold.
    // With reduced motion the overlay stays off whatever the kind.
    void set(std::string_view kind, const Palette& palette, bool golden = false);

    // The overlay's owner forwards the window's resize and visibility events here.
    void size();  // fits the surface to the window; the particles keep their places
    void onVisibility(bool hidden);

    // One display frame at the frame's time stamp (monotonic milliseconds).
    void frame(double timestampMs);

    bool running() const { return loop_ != nullptr; }

    // The overlay's state, to read (tests, the debug handle); only the overlay changes it.
    std::unique_ptr<Canvas> cv;  // the page's surface "qm-fx"
    std::vector<Particle> ps;
    std::string kind = "none";
    std::vector<std::unique_ptr<Canvas>> sprites;  // spriteSide square, per motif and colour
    double last = 0;                               // time stamp of the previous frame, ms
    double W = 0, H = 0;                           // the window's inner size, layout pixels
    bool reduce = false;
    bool hidden = false;  // the page is hidden: frames draw nothing

private:
    struct Box {
        double x, y, w, h;
    };
    Particle spawn(bool initial);
    void draw(const Particle& p);  // one sprite, its bounds kept in drawn_
    void emptied();                // the surface was cleared whole
    void requestFrame();

    ParticleEnv env_;
    const ParticleRules* rules_ = nullptr;  // the current kind's; none while off
    std::shared_ptr<char> loop_;            // the running loop; a frame of an older loop finds it gone
    std::vector<Box> drawn_;                // what the picture on the surface covers, to wipe next
    double painted_ = 0;                    // time stamp of the last picture, ms (-inf: none on it)
};

}  // namespace zl
