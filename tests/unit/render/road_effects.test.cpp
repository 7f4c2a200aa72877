// The cached sky and its scroll, the crash shake, drift sparks, the engine glow and speed lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "tests/unit/render/road_fixture.h"

namespace zl::test {
namespace {

// Renders frames of the fixture's race and judges the effects by the calls recorded on the screen
// and the sky tiles, and by the renderer's own fields. RoadEffects adds helpers that clear the
// tiles' recordings and tell which tiles a frame copied. The renderer keeps its sky, shake and
// speed lines from one frame to the next, so the frames within a test build on one another and
// their order matters.
class RoadEffects : public RoadFixture {
protected:
    // Dereferences the surface, so a caller that may meet a tile without one has to test for it
    // first.
    static RecordingCanvas& surfaceOf(const SkyTile& tile) { return static_cast<RecordingCanvas&>(*tile.surface); }
    // Run before a render, this makes any call found on a tile afterwards proof that this render
    // painted it.
    void clearSkyCalls() {
        for (const SkyTile& tile : renderer.sky.tiles)
            if (tile.surface) surfaceOf(tile).clear();
    }
    // The sky copies of the last frame: where each tile landed on the screen.
    std::vector<std::pair<const SkyTile*, double>> skyCopies() const {
        // The pointers lead into renderer.sky.tiles and hold only while its elements stay in
        // place. Sprite draws match no tile's serial and drop out.
        std::vector<std::pair<const SkyTile*, double>> out;
        for (const DrawCall& d : screen.named("drawImage"))
            for (const SkyTile& tile : renderer.sky.tiles)
                if (tile.surface && d.image == surfaceOf(tile).serial()) out.push_back({&tile, d.args[0]});
        return out;
    }
};

TEST_F(RoadEffects, SkyIsDrawnOnceForEachSizeRegionAndLook) {
    struct Case {
        const char* what;
        double W, H, dpr;
        int region;
        std::optional<SkyLook> look;
        double sw, sh;
        std::size_t stars;
        const char* top;
    };
    // The colours are not in gradient order: the third is the top stop, the first the middle one
    // and the second the last.
    const SkyLook night{"sky-night", {"#4a5bd6", "#e6e9ff", "#0a0e26"}};
    // Each case differs from the one before in window size, dpr, region or look. It has to,
    // because the tiles' calls are cleared first and a reused sky would leave no colour stops to
    // read. The sky is 1980 times dpr wide until the window outgrows it: 3000 px gives 3002.
    const Case cases[] = {
        {"portrait", 560, 900, 1, 0, {}, 1980, 900, 0, "#7fb6e8"},
        {"wide window", 1000, 900, 1, 0, {}, 1980, 900, 0, "#7fb6e8"},
        {"dpr 2", 560, 900, 2, 1, {}, 3960, 1800, 0, "#3c8fd1"},
        {"very wide", 3000, 900, 1, 2, {}, 3002, 900, 0, "#1b1d3d"},
        {"starlight", 560, 900, 1, 3, {}, 1980, 900, 120, "#05061a"},
        {"sky look keeps the stars", 560, 900, 1, 3, night, 1980, 900, 120, "#0a0e26"},
        {"sky look", 560, 900, 1, 0, night, 1980, 900, 0, "#0a0e26"},
    };
    for (const Case& c : cases) {
        race.def.region = c.region;
        renderer.skyLook = c.look;
        clearSkyCalls();
        screen.clear();
        renderer.render(screen, race, c.W, c.H, c.dpr, 0);
        // Sum of the tile widths so far. Each tile must start exactly there, so tiles neither
        // overlap nor leave a gap, and the final sum is the sky's width.
        double covered = 0;
        // Positions are in whole-sky coordinates, so a star that straddles two tiles and is
        // painted on both counts once.
        std::set<std::pair<double, double>> stars;
        for (const SkyTile& tile : renderer.sky.tiles) {
            const RecordingCanvas& sky = surfaceOf(tile);
            EXPECT_EQ(tile.x, covered) << c.what;
            EXPECT_LE(sky.width(), skyTileWidth);
            EXPECT_EQ(sky.height(), c.sh) << c.what;
            covered += sky.width();
            ASSERT_EQ(sky.named("translate").at(0).args[0], -tile.x);
            auto stops = sky.named("addColorStop");
            ASSERT_EQ(stops.size(), 3u) << c.what;
            EXPECT_EQ(stops[0].text, c.top) << c.what;
            if (c.look) {
                EXPECT_EQ(stops[1].text, "#4a5bd6");
                EXPECT_EQ(stops[2].text, "#e6e9ff");
            }
            for (const DrawCall& r : sky.named("fillRect")) {
                // Only stars are 2 css px wide; other fills on the tile are passed over.
                if (r.args[2] != 2 * c.dpr) continue;
                stars.insert({r.args[0], r.args[1]});
                EXPECT_LT(r.args[1], 0.4 * c.sh) << c.what;
                EXPECT_LT(r.args[0], tile.x + sky.width());
                EXPECT_GT(r.args[0] + r.args[2], tile.x);
            }
            auto layers = sky.named("drawImage");
            ASSERT_EQ(layers.size(), 2u);
            EXPECT_EQ(layers[0].image, serialOf(sprites.layers[c.region][0]));
            // Each tile draws the layer at the full sky width and keeps just its own part, so the
            // picture runs on across tile edges.
            EXPECT_EQ(layers[0].args[2], c.sw);
        }
        EXPECT_EQ(covered, c.sw) << c.what;
        EXPECT_EQ(stars.size(), c.stars) << c.what;

        // The same frame again copies the cached sky without drawing it anew.
        clearSkyCalls();
        renderer.render(screen, race, c.W, c.H, c.dpr, 0);
        for (const SkyTile& tile : renderer.sky.tiles) EXPECT_TRUE(surfaceOf(tile).calls.empty()) << c.what;
    }
}

TEST_F(RoadEffects, SkyScrollShowsTheWrappedSkyAcrossTheScreen) {
    for (double dpr : {1.0, 2.0}) {
        for (double skyX : {0.0, 1.0, 2.5, -0.5, 6.6}) {
            renderer.skyX = skyX;
            screen.clear();
            renderer.render(screen, race, W, H, dpr, 0);
            double sw = renderer.sky.width, view = W * dpr;
            // One unit of skyX is 600 css px. The second fmod brings negative scrolls into range:
            // at dpr 1, skyX -0.5 gives -300, then 1680 in a sky 1980 wide.
            double a = std::floor(std::fmod(std::fmod(skyX * 600 * dpr, sw) + sw, sw) + 0.5);
            auto copies = skyCopies();
            ASSERT_FALSE(copies.empty());
            EXPECT_LE(copies.size(), 3u);
            // Screen column X must show sky column (X + a) mod sw, and every column is covered.
            std::vector<std::pair<double, double>> spans;
            for (auto [tile, at] : copies) {
                // At skyX 2.5 and dpr 1, a is 1500, so a tile with x 0 belongs at 480: 0 - 480 -
                // 1500 + 3960 = 1980, a whole turn.
                EXPECT_EQ(std::fmod(tile->x - at - a + 2 * sw, sw), 0) << skyX << " dpr " << dpr;
                spans.push_back({at, at + tile->surface->width()});
            }
            std::sort(spans.begin(), spans.end());
            // Right end of the unbroken cover from column 0. With the spans sorted by left edge,
            // one starting beyond it would reveal a gap.
            double reach = 0;
            for (auto [from, to] : spans) {
                EXPECT_LE(from, reach);
                reach = std::max(reach, to);
            }
            EXPECT_GE(reach, view) << skyX << " dpr " << dpr;
        }
    }
    // The copies are made in device pixels, unshaken, before anything else.
    auto calls = screen.calls;
    auto firstCopy = std::find_if(calls.begin(), calls.end(), [](const DrawCall& d) { return d.op == "drawImage"; });
    EXPECT_EQ((firstCopy - 1)->op, "setTransform");
}

// The menus paint a tile when it first comes into view: the first picture paints the shown part
// of the sky alone, a scroll paints each newly shown tile once, and the copies still cover the
// screen. A race (the default) paints every tile with its first frame.
TEST_F(RoadEffects, OnDemandSkyPaintsEachTileWhenFirstShown) {
    const double dpr = 2;
    renderer.skyOnDemand = true;
    std::set<const SkyTile*> shown;
    // The repeated 0.0 and the return to 0.5 must paint nothing, since those tiles were shown
    // before.
    for (double skyX : {0.0, 0.0, 0.5, 1.0, 0.5}) {
        renderer.skyX = skyX;
        clearSkyCalls();
        screen.clear();
        renderer.render(screen, race, W, H, dpr, 0);
        std::set<const SkyTile*> now;
        for (auto [tile, at] : skyCopies()) now.insert(tile);
        ASSERT_FALSE(now.empty());
        for (const SkyTile& tile : renderer.sky.tiles) {
            const bool paintedNow = tile.surface && !surfaceOf(tile).calls.empty();
            EXPECT_EQ(paintedNow, now.count(&tile) && !shown.count(&tile)) << "skyX " << skyX << " tile " << tile.x;
            EXPECT_EQ(tile.painted, now.count(&tile) || shown.count(&tile)) << "skyX " << skyX << " tile " << tile.x;
        }
        // Added only after the checks, which need the tiles shown by earlier frames alone.
        shown.insert(now.begin(), now.end());
    }
    // Offsets 0, 600 and 1200 with a view of 1120 device px reach only columns 0 to 2320 of 3960.
    EXPECT_LT(shown.size(), renderer.sky.tiles.size()) << "a tile never shown is never painted";

    renderer.skyOnDemand = false;
    renderer.render(screen, race, W, H, dpr, 0);
    for (const SkyTile& tile : renderer.sky.tiles) EXPECT_TRUE(tile.painted) << tile.x;
}

TEST_F(RoadEffects, CrashShakesFromTheNextFrameAndFades) {
    // The first translate on the screen is the shake's, and it is recorded even when the offset is
    // zero.
    auto shakeOffset = [&] { return screen.named("translate").at(0).args; };
    // Offsets use the draw minus 0.5, so 0.75 gives the factor 0.25 below.
    nextRandom = 0.75;
    race.p.crashT = 1;
    frame(0.1);
    EXPECT_EQ(shakeOffset(), (std::vector<double>{0, 0}));
    EXPECT_EQ(renderer.shake, 0.8);
    // A falling crashT starts no new shake. This frame is drawn with the stored 0.8, an offset of
    // 2.8 by 2 px, and then 0.1 s takes off 0.25.
    race.p.crashT = 0.5;
    frame(0.1);
    EXPECT_NEAR(shakeOffset()[0], 0.25 * 0.8 * 14, 1e-12);
    EXPECT_NEAR(shakeOffset()[1], 0.25 * 0.8 * 10, 1e-12);
    EXPECT_NEAR(renderer.shake, 0.55, 1e-12);
    frame(0);  // paused: still jittering, no decay
    EXPECT_NEAR(renderer.shake, 0.55, 1e-12);
    EXPECT_NE(shakeOffset()[0], 0);
    // 0.3 s would take off 0.75, more than the 0.55 left, so the shake stops at zero instead of
    // turning negative.
    frame(0.3);
    EXPECT_EQ(renderer.shake, 0);
}

TEST_F(RoadEffects, DriftSparksFlyAwayFromTheSteering) {
    race.p.drift = 1;
    race.steerNow = 1;
    nextRandom = 0.5;
    frame();
    auto sparks = screen.named("fillRect");
    ASSERT_EQ(sparks.size(), 6u);
    // The ship is 190.4 px wide, so steering right puts the sparks at 280 - 85.68 = 194.32, left
    // of the centre.
    double shipW = 560 * 0.34;
    for (const DrawCall& s : sparks) {
        EXPECT_DOUBLE_EQ(s.args[0], W / 2 - shipW * 0.45);
        EXPECT_EQ(s.args[2], 3);
    }
    auto fills = screen.named("setFillStyle");
    EXPECT_EQ(fills.back().text, "rgba(255,210,80,.9)");
}

TEST_F(RoadEffects, EngineGlowIsAddedWhileBoostingOrAfterARing) {
    struct Case {
        double boostT, ringT;
        double radius;  // of shipW, at a random draw of 0.5
    };
    // The last case has both timers running: the boost's radius wins and the two are not added.
    for (Case c : {Case{0, 0, 0}, Case{1, 0, 0.32}, Case{0, 1, 0.2}, Case{1, 1, 0.32}}) {
        race.p.boostT = c.boostT;
        race.p.ringT = c.ringT;
        frame();
        auto lighter = screen.named("setCompositeOperation");
        if (c.radius == 0) {
            EXPECT_TRUE(lighter.empty());
            continue;
        }
        ASSERT_EQ(lighter.size(), 1u);
        EXPECT_EQ(lighter[0].text, "lighter");
        auto scale = screen.named("scale");
        ASSERT_EQ(scale.size(), 1u);
        // The glow's size comes from the scale alone, 60.928 px for a boost and 38.08 px after a
        // ring, which lets one gradient serve both.
        EXPECT_NEAR(scale[0].args[0], 560 * 0.34 * c.radius, 1e-9);
    }
    // The gradient made for the first glowing frame serves every later one.
    EXPECT_TRUE(screen.named("createRadialGradient").empty());
}

TEST_F(RoadEffects, SpeedLinesRadiateOutsideTheCentreAndAge) {
    std::uint32_t state = 12345;
    // Replaces the fixture's constant draw with a repeatable sequence in [0, 1), so that the lines
    // differ from one another. The renderer calls this member anew for each draw, so the change
    // takes effect at once.
    random = [&] {
        state = state * 1664525u + 1013904223u;
        return state / 4294967296.0;
    };
    frame();
    EXPECT_TRUE(screen.named("stroke").empty());  // cruising: no lines

    race.p.boostT = 1;
    frame(0.02);
    ASSERT_EQ(renderer.lines.size(), 24u);
    ASSERT_EQ(screen.named("stroke").size(), 1u);
    EXPECT_EQ(screen.named("setStrokeStyle").back().text, "rgba(255,255,255,.5)");
    // base() of the reverse iterator points just past the last restore, so path holds only the
    // calls after it, the speed lines among them.
    auto lastRestore = std::find_if(screen.calls.rbegin(), screen.calls.rend(),
                                    [](const DrawCall& d) { return d.op == "restore"; });
    std::vector<DrawCall> path(lastRestore.base(), screen.calls.end());
    int lines = 0;
    for (std::size_t k = 0; k + 1 < path.size(); ++k) {
        if (path[k].op != "moveTo") continue;
        ++lines;
        double px = path[k].args[0] - W / 2, py = path[k].args[1] - 0.45 * H;
        double ex = path[k + 1].args[0] - W / 2, ey = path[k + 1].args[1] - 0.45 * H;
        // The start lies outside a box reaching 112 px sideways and 135 px up and down from the
        // centre (280, 405).
        EXPECT_TRUE(std::abs(px) >= 0.2 * W || std::abs(py) >= 0.15 * H);
        // A zero cross product also fits a line through the centre, so the next check asks that
        // the end lie farther out.
        EXPECT_NEAR(px * ey, py * ex, 1e-6);  // on a ray from the centre, pointing outward
        EXPECT_GT(ex * ex + ey * ey, px * px + py * py);
    }
    // Fewer than the 24 stored lines may be drawn, but more than half must be.
    EXPECT_GT(lines, 12);

    // A copy, because the next frame works on renderer.lines itself.
    auto before = renderer.lines;
    frame(0);
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(renderer.lines[k].l, before[k].l);
    frame(0.5);  // older than a third of a second: every line has been reborn
    for (const SpeedLine& l : renderer.lines) EXPECT_EQ(l.l, 0);
}

}  // namespace
}  // namespace zl::test
