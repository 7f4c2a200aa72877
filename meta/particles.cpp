// The particle overlay: each kind's motifs, colours, sizes and motion, the sprites drawn once
// per kind, and the frame that only moves particles and copies those sprites.
#include "meta/particles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "meta/motifs.h"
#include "platform/ui.h"

namespace zl {

namespace {

constexpr std::string_view goldLight = "#ffe48a";
constexpr std::string_view goldAccent = "#e0a225";
constexpr double spriteMotifSize = 20;

}  // namespace

// What a kind looks like and how its particles move.
struct ParticleRules {
    std::string_view kind;
    std::array<std::string_view, 2> motifs;  // an empty second one: the kind has one motif
    double rMin, rSpan;                      // r := rMin + rSpan U
    bool rising = false;                     // born at the bottom, drifting up
    bool flutter = false;                    // wide sideways drift over a slow, steady fall
    bool sway = false;                       // rocks gently instead of spinning
    double opacity = 0.8;
    double share = 1;  // of the window's particle count
};

namespace {

// The last row holds for every kind not named before it.
const std::array<ParticleRules, 9> kinds{{
    {"snow", {"snowflake"}, 4, 7},
    {"petals", {"blossom"}, 6, 7},
    {"leaves", {"leaf"}, 6, 7},
    {"bats", {"bat", "pumpkin"}, 8, 8, false, true, true},
    {"lanterns", {"lantern", "star"}, 9, 8, true, false, true, 0.75},
    {"stars", {"star", "crescent"}, 6, 7},
    {"confetti", {"confetti", "firework"}, 6, 7},
    {"sunbeams", {"sun"}, 10, 14, true, false, false, 0.22, 0.4},
    {"", {"sun"}, 6, 7},
}};

const ParticleRules& rulesFor(std::string_view kind) {
    for (const ParticleRules& rules : kinds)
        if (rules.kind == kind) return rules;
    return kinds.back();
}

// The sprite colours of a kind, each drawn with every motif of the kind. Gold changes the
// palette's light and accent; kinds with colours of their own keep them and take gold only
// as their second colour.
std::vector<std::string> spriteColours(std::string_view kind, const Palette& p, std::string_view light,
                                       std::string_view accent) {
    if (kind == "leaves") return {p.base, p.accent, "#e8b030"};
    if (kind == "confetti") return {p.accent, p.glow, p.base, "#7ee0a8"};
    if (kind == "bats") return {"#1a1024", p.base};
    return {std::string(light), std::string(accent)};
}

}  // namespace

int particleCount(std::string_view kind, double W, double H) {
    double byArea = std::min<double>(maxParticles, std::max(0.0, W * H) / pixelsPerParticle);
    return int(std::lround(byArea * rulesFor(kind).share));
}

double paintsPerSecond(double W, double H) {
    return std::clamp(fxPixelsPerSecond / std::max(1.0, W * H), fxMinPaints, fxMaxPaints);
}

ParticleOverlay::ParticleOverlay(ParticleEnv env) : reduce(env.reduce), env_(std::move(env)) {
    env_.dom.appendToBody(ui::el("canvas", fxOffClass).id(fxSurfaceId).attr("aria-hidden", "true"));
    cv = env_.canvas.pageSurface(fxSurfaceId);
    size();
}

ParticleOverlay::~ParticleOverlay() {
    loop_.reset();
    env_.dom.remove(fxSurfaceId);
}

void ParticleOverlay::size() {
    W = std::max(0.0, env_.window.innerWidth());
    H = std::max(0.0, env_.window.innerHeight());
    cv->resize(int(std::lround(W)), int(std::lround(H)));  // one surface pixel per layout pixel
    emptied();
}

void ParticleOverlay::emptied() {
    drawn_.clear();
    painted_ = -std::numeric_limits<double>::infinity();  // the next frame paints at once
}

void ParticleOverlay::onVisibility(bool pageHidden) {
    hidden = pageHidden;
    // The frames stopped while the page was away: the first one back moves as far as one frame.
    if (!hidden) last = env_.clock.monotonicMs();
}

void ParticleOverlay::set(std::string_view wanted, const Palette& palette, bool golden) {
    kind = reduce ? "none" : std::string(wanted);
    ps.clear();
    loop_.reset();
    cv->clearRect(0, 0, W, H);
    emptied();
    if (kind == "none") {
        rules_ = nullptr;
        sprites.clear();
        env_.dom.setClass(fxSurfaceId, fxOffClass, true);
        return;
    }
    env_.dom.setClass(fxSurfaceId, fxOffClass, false);

    rules_ = &rulesFor(kind);
    std::string_view light = golden ? goldLight : std::string_view(palette.light);
    std::string_view accent = golden ? goldAccent : std::string_view(palette.accent);
    sprites.clear();
    for (std::string_view motif : rules_->motifs) {
        if (motif.empty()) continue;
        for (const std::string& colour : spriteColours(kind, palette, light, accent)) {
            sprites.push_back(cv->createSurface(spriteSide, spriteSide));
            paintMotif(*sprites.back(), motif, spriteSide / 2.0, spriteSide / 2.0, spriteMotifSize, colour, accent);
        }
    }

    int count = particleCount(kind, W, H);
    for (int i = 0; i < count; ++i) ps.push_back(spawn(true));
    last = env_.clock.monotonicMs();
    loop_ = std::make_shared<char>();
    requestFrame();
}

Particle ParticleOverlay::spawn(bool initial) {
    const ParticleRules& k = *rules_;
    auto U = [this] { return env_.random(); };
    Particle p;
    p.r = k.rMin + k.rSpan * U();
    p.x = U() * W;
    p.y = initial ? U() * H : k.rising ? H + 20 : -20;
    p.vx = (U() - 0.5) * (k.flutter ? 60 : 18);
    p.vy = k.flutter ? 10 : (18 + 30 * U()) * (k.rising ? -1 : 1);
    p.rot = 6 * U();
    p.vr = (U() - 0.5) * 1.5;
    int n = int(sprites.size());
    p.k = std::clamp(int(std::floor(U() * n)), 0, n - 1);
    p.ph = 6 * U();
    return p;
}

void ParticleOverlay::requestFrame() {
    env_.clock.requestFrame([this, loop = std::weak_ptr<char>(loop_)](double timestampMs) {
        if (loop.expired()) return;  // a later set or the overlay's end stopped this loop
        frame(timestampMs);
        requestFrame();
    });
}

void ParticleOverlay::frame(double timestampMs) {
    double dt = std::clamp((timestampMs - last) / 1000, 0.0, maxParticleStep);
    last = timestampMs;
    if (hidden || !rules_) return;  // a hidden page keeps its last picture

    // Particles move every frame; the picture is renewed less often (see paintsPerSecond), and
    // a frame that leaves the surface alone costs the browser nothing.
    bool paints = timestampMs - painted_ >= 1000 / paintsPerSecond(W, H) - paintSlackMs;
    if (paints) {
        painted_ = timestampMs;
        // Only what the last picture covered is wiped: the surface is mostly empty, and
        // clearing all of it would make the browser touch every pixel of the window.
        for (const Box& b : drawn_) cv->clearRect(b.x, b.y, b.w, b.h);
        drawn_.clear();
        cv->setGlobalAlpha(rules_->opacity);
    }
    for (Particle& p : ps) {
        p.ph += dt;
        p.x += (p.vx + std::sin(p.ph * 1.3) * 12) * dt;
        p.y += p.vy * dt;
        p.rot += p.vr * dt;
        if (p.y > H + 30 || p.y < -40 || p.x < -40 || p.x > W + 40) {
            p = spawn(false);  // reborn at its edge; drawn from the next picture on
            continue;
        }
        if (paints) draw(p);
    }
    if (paints) {
        cv->setTransform(1, 0, 0, 1, 0, 0);
        cv->setGlobalAlpha(1);
    }
}

void ParticleOverlay::draw(const Particle& p) {
    double angle = rules_->sway ? std::sin(p.ph) * 0.2 : p.rot;
    double c = std::cos(angle), s = std::sin(angle);
    cv->setTransform(c, s, -s, c, p.x, p.y);
    cv->drawImage(*sprites[std::size_t(p.k)], -p.r, -p.r, 2 * p.r, 2 * p.r);
    // The turned sprite's bounds, a pixel wider for its smoothed edge, in whole pixels.
    double half = p.r * (std::abs(c) + std::abs(s)) + 1;
    double x0 = std::floor(p.x - half), y0 = std::floor(p.y - half);
    drawn_.push_back({x0, y0, std::ceil(p.x + half) - x0, std::ceil(p.y + half) - y0});
}

}  // namespace zl
