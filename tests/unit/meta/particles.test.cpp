// The particle overlay against a recording page: its surface, the count by window area, the
// sprites of each kind and colour, the frame's motion and drawing, rebirth at the edges, the
// step cap, hidden pages, reduced motion, resizing, and loops that a later set ends.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "meta/motifs.h"
#include "meta/particles.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_dom.h"

namespace zl {
namespace {

using test::DrawCall;
using test::RecordingCanvas;

const Palette spring{"#4caf50", "#1b5e20", "#f8bbd0", "#ff80ab", "#fff59d"};

// A clock that keeps every frame request, so that a loop that should have ended shows itself.
class FrameQueueClock : public test::ManualClock {
public:
    std::vector<FrameTask> frames;
    void requestFrame(FrameTask task) override { frames.push_back(std::move(task)); }
    // Delivers every pending request at `ms` later; the number delivered.
    std::size_t deliver(double ms) {
        advance(ms);
        std::vector<FrameTask> due;
        due.swap(frames);
        for (auto& task : due) task(mono);
        return due.size();
    }
};

struct Overlay : ::testing::Test {
    RecordingCanvas screen;
    test::RecordingDom dom;
    FrameQueueClock clock;
    test::FakeWindow window;
    double seed = 0;
    // Spread evenly over [0, 1) without a pattern that lines particles up.
    std::function<double()> random = [this] { return seed = std::fmod(seed + 0.6180339887498949, 1.0); };

    std::unique_ptr<ParticleOverlay> make(bool reduce = false) {
        return std::make_unique<ParticleOverlay>(ParticleEnv{screen, dom, clock, window, random, reduce});
    }
    static RecordingCanvas& recorded(Canvas& c) { return static_cast<RecordingCanvas&>(c); }
};

TEST_F(Overlay, PutsAnInertSurfaceOverTheWindowAndTakesItAwayAtItsEnd) {
    auto fx = make();
    const auto* surface = dom.find(fxSurfaceId);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->tag, "canvas");
    EXPECT_EQ(surface->parent, "body");
    EXPECT_EQ(*dom.attr(fxSurfaceId, "aria-hidden"), "true");
    EXPECT_TRUE(dom.hasClass(fxSurfaceId, fxOffClass));  // nothing to show before the first set
    ASSERT_EQ(screen.named("pageSurface").size(), 1u);
    EXPECT_EQ(screen.named("pageSurface")[0].text, fxSurfaceId);
    EXPECT_EQ(fx->cv->width(), 560);
    EXPECT_EQ(fx->cv->height(), 900);

    fx.reset();
    EXPECT_EQ(dom.find(fxSurfaceId), nullptr);
}

TEST_F(Overlay, CountsOneParticlePer26000SquarePixelsUpTo46) {
    struct Case {
        double w, h;
        std::string_view kind;
        std::size_t count;
    };
    for (const Case& c : std::initializer_list<Case>{
             {560, 900, "snow", 19},
             {560, 900, "sunbeams", 8},
             {360, 520, "petals", 7},
             {360, 520, "sunbeams", 3},
             {1920, 1080, "confetti", 46},
             {1920, 1080, "sunbeams", 18},
             {560, 900, "drizzle", 19},  // an unknown kind falls in full number
             {0, 0, "snow", 0},
         }) {
        window.width = c.w;
        window.height = c.h;
        auto fx = make();
        fx->set(c.kind, spring);
        EXPECT_EQ(fx->ps.size(), c.count) << c.w << "x" << c.h << " " << c.kind;
        EXPECT_EQ(int(c.count), particleCount(c.kind, c.w, c.h));
    }
}

// The motif a sprite shows: the one whose drawing, colours aside, it repeats at the sprite's centre.
std::string_view motifOf(const RecordingCanvas& sprite, const std::vector<std::string_view>& motifs) {
    for (std::string_view motif : motifs) {
        RecordingCanvas reference;
        paintMotif(reference, motif, spriteSide / 2.0, spriteSide / 2.0, 20, "#000000", "#000000");
        bool same = reference.calls.size() == sprite.calls.size();
        for (std::size_t k = 0; same && k < reference.calls.size(); ++k)
            same = sprite.calls[k].op == reference.calls[k].op && sprite.calls[k].args == reference.calls[k].args;
        if (same) return motif;
    }
    return "";
}

// What a player would see go wrong: a season's particles of the wrong motif, sprites that repeat
// (a colour lost), a golden season without its gold, or gold where the season has none.
TEST_F(Overlay, EachKindShowsItsMotifsInDistinctColoursAndGoldOnlyWhenGolden) {
    struct Case {
        std::string_view kind;
        bool golden;
        std::set<std::string_view> motifs;
    };
    const std::set<std::string> gold{"#ffe48a", "#e0a225"};
    const std::vector<std::string_view> allMotifs{"snowflake", "bat",  "pumpkin",  "leaf",    "confetti", "firework",
                                                  "lantern",   "star", "crescent", "blossom", "sun"};
    for (const Case& c : std::initializer_list<Case>{
             {"snow", false, {"snowflake"}},
             {"snow", true, {"snowflake"}},
             {"bats", false, {"bat", "pumpkin"}},
             {"leaves", true, {"leaf"}},
             {"confetti", false, {"confetti", "firework"}},
             {"lanterns", false, {"lantern", "star"}},
             {"stars", true, {"star", "crescent"}},
             {"petals", false, {"blossom"}},
             {"sunbeams", false, {"sun"}},
             {"drizzle", false, {"sun"}},  // a kind this version does not know
         }) {
        auto fx = make();
        fx->set(c.kind, spring, c.golden);
        ASSERT_FALSE(fx->sprites.empty()) << c.kind;
        std::set<std::string_view> shown;
        std::set<std::vector<std::string>> looks;  // each sprite's colours and motif
        for (const auto& canvas : fx->sprites) {
            const RecordingCanvas& sprite = recorded(*canvas);
            EXPECT_EQ(sprite.width(), spriteSide);
            const std::string_view motif = motifOf(sprite, allMotifs);
            shown.insert(motif);
            std::vector<std::string> look{std::string(motif)};
            bool hasGold = false;
            for (const DrawCall& call : sprite.calls)
                if (!call.text.empty()) {
                    look.push_back(call.text);
                    hasGold = hasGold || gold.contains(call.text);
                }
            EXPECT_EQ(hasGold, c.golden) << c.kind << " " << motif;
            EXPECT_TRUE(looks.insert(look).second) << c.kind << ": two sprites look the same";
        }
        EXPECT_EQ(shown, c.motifs) << c.kind;
        for (const Particle& p : fx->ps) EXPECT_LT(std::size_t(p.k), fx->sprites.size()) << c.kind;
    }
}

TEST_F(Overlay, EachKindStartsScatteredWithItsOwnSizeAndDirection) {
    struct Case {
        std::string_view kind;
        double rMin, rMax;
        int direction;  // +1 falling, -1 rising
    };
    for (const Case& c : std::initializer_list<Case>{
             {"snow", 4, 11, 1},
             {"lanterns", 9, 17, -1},
             {"bats", 8, 16, 1},
             {"sunbeams", 10, 24, -1},
             {"petals", 6, 13, 1},
         }) {
        auto fx = make();
        fx->set(c.kind, spring);
        double lowest = 900, highest = 0;
        for (const Particle& p : fx->ps) {
            EXPECT_GE(p.r, c.rMin) << c.kind;
            EXPECT_LT(p.r, c.rMax) << c.kind;
            EXPECT_GT(p.vy * c.direction, 0) << c.kind;
            EXPECT_TRUE(p.x >= 0 && p.x < 560) << c.kind;
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
        EXPECT_LT(lowest, 200) << c.kind;  // over the whole window, not in a band at one edge
        EXPECT_GT(highest, 700) << c.kind;
        if (c.kind == "bats") {
            for (const Particle& p : fx->ps) EXPECT_EQ(p.vy, 10);
        }
    }
}

TEST_F(Overlay, AFrameMovesEveryParticleAndDrawsItsSpriteAtItsSize) {
    auto fx = make();
    fx->set("snow", spring);
    RecordingCanvas& cv = recorded(*fx->cv);
    cv.clear();
    std::vector<Particle> before = fx->ps;
    ASSERT_EQ(clock.deliver(16), 1u);

    auto images = cv.named("drawImage");
    ASSERT_EQ(images.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Particle &was = before[i], &now = fx->ps[i];
        EXPECT_NEAR(now.ph, was.ph + 0.016, 1e-9);
        EXPECT_NEAR(now.y, was.y + was.vy * 0.016, 1e-9);
        EXPECT_NEAR(now.x, was.x + (was.vx + std::sin(now.ph * 1.3) * 12) * 0.016, 1e-9);
        EXPECT_NEAR(now.rot, was.rot + was.vr * 0.016, 1e-9);
        EXPECT_EQ(images[i].image, recorded(*fx->sprites[std::size_t(now.k)]).serial());
        EXPECT_EQ(images[i].args, std::vector<double>({-now.r, -now.r, 2 * now.r, 2 * now.r}));
    }
    EXPECT_EQ(cv.named("setGlobalAlpha").back().args[0], 1);  // left as the next user expects
    EXPECT_EQ(cv.named("setTransform").back().args, std::vector<double>({1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(clock.frames.size(), 1u);  // and the loop goes on
}

// Particles move every display frame; the picture is renewed 30 times a second, and fewer on a
// window so large that copying its surface each time would cost the page too much.
TEST_F(Overlay, ThePictureIsRenewedAtMost30TimesASecondWhileParticlesMoveEveryFrame) {
    struct Case {
        double w, h;
        double displayHz;
        std::size_t pictures;  // in one second
    };
    for (const Case& c : std::initializer_list<Case>{
             {560, 900, 60, 30},
             {560, 900, 144, 29},  // every fifth frame
             {560, 900, 30, 30},
             {1920, 1080, 60, 20},
         }) {
        window.width = c.w;
        window.height = c.h;
        auto fx = make();
        fx->set("snow", spring);
        RecordingCanvas& cv = recorded(*fx->cv);
        cv.clear();
        double ph = fx->ps[0].ph;
        std::size_t pictures = 0;
        for (int frame = 0; frame < int(c.displayHz); ++frame) {
            std::size_t drawn = cv.named("drawImage").size();
            clock.deliver(1000 / c.displayHz);
            if (cv.named("drawImage").size() > drawn) ++pictures;
        }
        EXPECT_EQ(pictures, c.pictures) << c.w << "x" << c.h << " at " << c.displayHz << " Hz";
        EXPECT_NEAR(fx->ps[0].ph, ph + 1, 1e-6) << "moved by every frame";
    }
}

// Only the spots the last picture covered are wiped, each holding its whole turned sprite.
TEST_F(Overlay, ANewPictureWipesWhereTheLastOneDrewAndNothingElse) {
    auto fx = make();
    fx->set("snow", spring);
    RecordingCanvas& cv = recorded(*fx->cv);
    clock.deliver(16);
    std::vector<Particle> drawn = fx->ps;
    cv.clear();
    clock.deliver(17);  // too soon: the picture stays
    EXPECT_TRUE(cv.calls.empty());
    clock.deliver(17);

    auto wipes = cv.named("clearRect");
    ASSERT_EQ(wipes.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Particle& p = drawn[i];
        const std::vector<double>& box = wipes[i].args;
        // The sprite's corners, turned as it was drawn, lie inside the wiped box.
        double c = std::cos(p.rot), s = std::sin(p.rot);
        for (double dx : {-p.r, p.r})
            for (double dy : {-p.r, p.r}) {
                double x = p.x + c * dx - s * dy, y = p.y + s * dx + c * dy;
                EXPECT_TRUE(x > box[0] && x < box[0] + box[2] && y > box[1] && y < box[1] + box[3]) << i;
            }
        EXPECT_LE(box[2], 2 * p.r * std::sqrt(2.0) + 4) << "no more than the sprite needs";
    }
    EXPECT_TRUE(cv.calls.front().op == "clearRect" && cv.named("drawImage").size() == drawn.size());
}

// Sunbeams glow faintly, lanterns and bats rock gently, everything else spins.
TEST_F(Overlay, EachKindHasItsOpacityAndTurn) {
    struct Case {
        std::string_view kind;
        double opacity;
        bool sways;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"sunbeams", 0.22, false},
             {"lanterns", 0.75, true},
             {"bats", 0.8, true},
             {"snow", 0.8, false},
             {"drizzle", 0.8, false},
         }) {
        auto fx = make();
        fx->set(c.kind, spring);
        RecordingCanvas& cv = recorded(*fx->cv);
        cv.clear();
        clock.deliver(16);
        EXPECT_EQ(cv.named("setGlobalAlpha").front().args[0], c.opacity) << c.kind;
        const Particle& p = fx->ps[0];
        double angle = c.sways ? std::sin(p.ph) * 0.2 : p.rot;
        std::vector<double> turn = cv.named("setTransform").front().args;
        EXPECT_NEAR(turn[0], std::cos(angle), 1e-9) << c.kind;
        EXPECT_NEAR(turn[1], std::sin(angle), 1e-9) << c.kind;
        EXPECT_NEAR(turn[4], p.x, 1e-9) << c.kind;
        EXPECT_NEAR(turn[5], p.y, 1e-9) << c.kind;
    }
}

TEST_F(Overlay, AParticleThatLeavesIsRebornAtItsEdgeAndSkipsThatFrame) {
    struct Case {
        std::string_view kind;
        double x, y;    // just inside the edge it is about to cross
        double vx, vy;  // toward that edge
        double bornAt;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"snow", 280, 900 + 29.99, 0, 100, -20},       // falls out at the bottom
             {"lanterns", 280, -39.99, 0, -100, 900 + 20},  // rises out at the top
             {"sunbeams", 280, -39.99, 0, -100, 900 + 20},
             {"bats", -39.99, 450, -100, 10, -20},          // drifts out sideways
         }) {
        auto fx = make();
        fx->set(c.kind, spring);
        Particle& leaving = fx->ps[0];
        leaving.x = c.x;
        leaving.y = c.y;
        leaving.vx = c.vx;
        leaving.vy = c.vy;
        RecordingCanvas& cv = recorded(*fx->cv);
        cv.clear();
        clock.deliver(16);
        EXPECT_EQ(fx->ps[0].y, c.bornAt) << c.kind;
        EXPECT_GE(fx->ps[0].x, 0) << c.kind;
        EXPECT_EQ(cv.named("drawImage").size(), fx->ps.size() - 1) << c.kind;
        EXPECT_EQ(fx->ps.size(), std::size_t(particleCount(c.kind, 560, 900))) << c.kind;  // never fewer
    }
}

TEST_F(Overlay, AStallMovesParticlesByAtMostAtwentiethOfASecond) {
    auto fx = make();
    fx->set("snow", spring);
    double ph = fx->ps[0].ph;
    clock.deliver(60'000);  // a minute without frames
    EXPECT_NEAR(fx->ps[0].ph, ph + maxParticleStep, 1e-9);

    // Hidden for a minute: back on screen, the first frame moves by that frame's time alone.
    ph = fx->ps[0].ph;
    fx->onVisibility(true);
    clock.advance(60'000);
    fx->onVisibility(false);
    clock.deliver(10);
    EXPECT_NEAR(fx->ps[0].ph, ph + 0.010, 1e-9);
}

TEST_F(Overlay, AHiddenPageDrawsNothingAndKeepsItsLastPicture) {
    auto fx = make();
    fx->set("petals", spring);
    fx->onVisibility(true);
    std::vector<double> ys;
    for (const Particle& p : fx->ps) ys.push_back(p.y);
    RecordingCanvas& cv = recorded(*fx->cv);
    cv.clear();
    clock.deliver(16);
    clock.deliver(16);
    EXPECT_TRUE(cv.calls.empty());
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_EQ(fx->ps[i].y, ys[i]);
    EXPECT_EQ(clock.frames.size(), 1u);  // the loop waits for the page to come back

    fx->onVisibility(false);
    clock.deliver(16);
    EXPECT_EQ(cv.named("drawImage").size(), ys.size());
}

TEST_F(Overlay, ReducedMotionKeepsItOffWhateverIsAsked) {
    auto fx = make(true);
    for (std::string_view kind : {"snow", "sunbeams", "drizzle"}) {
        fx->set(kind, spring, true);
        EXPECT_EQ(fx->kind, "none");
        EXPECT_TRUE(fx->ps.empty());
        EXPECT_TRUE(fx->sprites.empty());
        EXPECT_TRUE(dom.hasClass(fxSurfaceId, fxOffClass));
        EXPECT_FALSE(fx->running());
        EXPECT_TRUE(clock.frames.empty());
    }
}

TEST_F(Overlay, EachSetStartsAfreshAndEndsTheLoopBeforeIt) {
    auto fx = make();
    fx->set("snow", spring);
    EXPECT_FALSE(dom.hasClass(fxSurfaceId, fxOffClass));
    fx->set("confetti", spring);  // replaces the snow and its loop
    EXPECT_EQ(fx->sprites.size(), 8u);
    EXPECT_EQ(clock.frames.size(), 2u);
    EXPECT_EQ(clock.deliver(16), 2u);
    EXPECT_EQ(clock.frames.size(), 1u);  // only the confetti's loop asks again

    RecordingCanvas& cv = recorded(*fx->cv);
    cv.clear();
    fx->set("none", spring);
    EXPECT_TRUE(dom.hasClass(fxSurfaceId, fxOffClass));
    EXPECT_TRUE(fx->ps.empty());
    EXPECT_FALSE(fx->running());
    EXPECT_EQ(cv.named("clearRect").size(), 1u);  // the last picture goes
    cv.clear();
    EXPECT_EQ(clock.deliver(16), 1u);
    EXPECT_TRUE(clock.frames.empty());
    EXPECT_TRUE(cv.calls.empty());

    fx->set("petals", spring);
    fx.reset();  // a frame already asked for finds the overlay gone and does nothing
    EXPECT_EQ(clock.deliver(16), 1u);
    EXPECT_TRUE(clock.frames.empty());
}

TEST_F(Overlay, ResizingRefitsTheSurfaceAndKeepsEveryParticle) {
    auto fx = make();
    fx->set("snow", spring);
    clock.deliver(16);  // a picture on the old size
    std::vector<Particle> before = fx->ps;
    window.width = 1920;
    window.height = 1080;
    fx->size();
    EXPECT_EQ(fx->cv->width(), 1920);
    EXPECT_EQ(fx->cv->height(), 1080);
    EXPECT_EQ(fx->W, 1920);
    EXPECT_EQ(fx->H, 1080);
    ASSERT_EQ(fx->ps.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(fx->ps[i].x, before[i].x);
        EXPECT_EQ(fx->ps[i].y, before[i].y);
    }
    RecordingCanvas& cv = recorded(*fx->cv);
    cv.clear();
    clock.deliver(16);  // the emptied surface is painted again at once
    EXPECT_TRUE(cv.named("clearRect").empty()) << "resizing left nothing to wipe";
    EXPECT_EQ(cv.named("drawImage").size(), before.size());
}

}  // namespace
}  // namespace zl
