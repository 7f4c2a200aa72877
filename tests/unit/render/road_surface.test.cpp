// The road's surface: fog palettes, stripes, rails, lane dashes, the start checks and pads.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/unit/render/road_fixture.h"

namespace zl::test {
namespace {

// Checks a drawn frame by reading its filled quads back and finding each one by computed corner
// coordinates. The palette test comes first because the surface test takes its expected colours
// from the same kind of ramps, where level 0 is the plain colour and level 24 the full fog. The
// other tests call frame(), copy the quads out of screen, take the projected edges of a visible
// segment and ask quadAt for the shape that should or should not be there. A change to the road or
// the camera shows up after another frame() and a new filledQuads().
TEST(FogPalette, MixesEachColourTowardTheRegionFog) {
    FogPalette dawn = buildFogPalette(regions[0]);
    struct Case {
        const FogPalette::Ramp& ramp;
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {dawn.roadA, 0, "rgb(58,63,107)"},    {dawn.roadA, 24, "rgb(255,217,192)"},
        {dawn.roadA, 12, "rgb(157,140,150)"},  // halves round upward
        {dawn.roadB, 0, "rgb(52,57,99)"},     {dawn.railA, 24, "rgb(255,209,168)"},
        {dawn.railB, 0, "rgb(255,244,221)"},  {dawn.under, 24, "rgb(232,197,176)"},
        {dawn.line, 0, "rgb(255,255,255)"},   {dawn.line, 24, "rgb(255,217,192)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ramp[c.level], c.expected) << "level " << c.level;
}

class RoadSurface : public RoadFixture {
protected:
    // Matches the first corner and the x of the second, which is enough to tell the shapes of one
    // segment apart. The result points into the caller's vector, so it lasts no longer than that
    // vector stays unchanged; null means no such quad was drawn.
    const Quad* quadAt(const std::vector<Quad>& quads, double x, double y, double x2) const {
        auto near = [](double u, double v) { return std::abs(u - v) < 1e-9; };
        for (const Quad& q : quads)
            if (q.points.size() == 4 && near(q.points[0].first, x) && near(q.points[0].second, y) &&
                near(q.points[1].first, x2))
                return &q;
        return nullptr;
    }
};

TEST_F(RoadSurface, StripesRailsAndLaneDashesFollowTheSegmentIndexAndFog) {
    frame();
    auto quads = filledQuads(screen);
    const FogPalette& fog = *renderer.pal[0];
    int dashes = 0;
    for (const VisibleSegment& v : renderer.visible()) {
        // Segments 0 and 1 carry the start checkerboard, so the stripe and dash rules do not hold
        // there.
        if (v.s->i < 2) continue;
        const auto& a = v.p1;
        // Bands are three segments long: 3 to 5 are striped, 6 to 8 are not.
        bool stripe = (v.s->i / 3) % 2 == 1;
        // Rounds to the nearest of the 25 levels: a fog of 0.27 gives 6.48, which becomes level 6.
        auto level = static_cast<std::size_t>(std::floor(v.fog * 24 + 0.5));
        const Quad* road = quadAt(quads, a.x - a.w, a.y, a.x + a.w);
        ASSERT_NE(road, nullptr) << v.s->i;
        EXPECT_EQ(road->colour, stripe ? fog.roadA[level] : fog.roadB[level]);
        const Quad* rightRail = quadAt(quads, a.x + a.w, a.y, a.x + 1.1 * a.w);
        ASSERT_NE(rightRail, nullptr);
        EXPECT_EQ(rightRail->colour, stripe ? fog.railA[level] : fog.railB[level]);
        const Quad* dash = quadAt(quads, a.x - 0.34 * a.w, a.y, a.x - 0.28 * a.w);
        // The limit is 97.5, so a striped segment with n of 97 has a dash and one with 98 has
        // none.
        bool wantDash = stripe && v.n < 0.65 * 150;
        EXPECT_EQ(dash != nullptr, wantDash) << v.s->i;
        if (dash) {
            EXPECT_EQ(dash->colour, fog.line[level]);
            ++dashes;
        }
        const Quad* under = quadAt(quads, a.x - 1.05 * a.w, a.y + 0.12 * a.w, a.x + 1.05 * a.w);
        EXPECT_EQ(under != nullptr, v.n > 8 && v.n < 90) << v.s->i;
    }
    // Without this the loop would also pass on a frame in which no dash was both wanted and drawn.
    EXPECT_GT(dashes, 3);
    EXPECT_GT(renderer.visible().back().fog, 0.5);  // the far road reaches into the fog
}

TEST_F(RoadSurface, StartLineIsATwoRowCheckerboardWithoutDashes) {
    placeCamera(295, 0.3);  // a few segments before the line, looking across it
    frame();
    auto quads = filledQuads(screen);
    for (int i : {0, 1}) {
        const VisibleSegment* v = visibleAt(i);
        ASSERT_NE(v, nullptr);
        const auto& a = v->p1;
        for (int c = 0; c < 10; ++c) {
            // Ten cells of 0.2 cover the road from -1 to 1; the last one starts at 0.8.
            double u0 = -1 + c * 0.2;
            const Quad* cell = quadAt(quads, a.x + a.w * u0, a.y, a.x + a.w * (u0 + 0.2));
            ASSERT_NE(cell, nullptr) << "segment " << i << " cell " << c;
            // Adding the row shifts the pattern by one cell: cell 0 is dark in row 0 and white in
            // row 1.
            EXPECT_EQ(cell->colour, (c + i) % 2 == 1 ? "#ffffff" : "#141a2e");
        }
        EXPECT_EQ(quadAt(quads, a.x - 0.34 * a.w, a.y, a.x - 0.28 * a.w), nullptr);
    }
}

TEST_F(RoadSurface, PadsAreChevronsUntilTaken) {
    layRoad([](auto& road) { road[25].objs.push_back({7, ObjectKind::pad, 0.62}); });
    frame();
    auto quads = filledQuads(screen);
    const VisibleSegment* v = visibleAt(25);
    ASSERT_NE(v, nullptr);
    double nx = v->p1.x + v->p1.w * 0.62, h = 0.2 * v->p1.w;
    // The second corner is the tip, centred on the pad's lane at the segment's far edge.
    const Quad* pad = quadAt(quads, nx - h, v->p1.y, v->p2.x + v->p2.w * 0.62);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->colour.rfind("rgba(92,240,255,", 0), 0u);
    EXPECT_DOUBLE_EQ(pad->points[3].first, nx);
    // The notch lies 40% of the way to the far edge: with edges at y 100 and 90 it is at 96.
    EXPECT_DOUBLE_EQ(pad->points[3].second, v->p1.y - (v->p1.y - v->p2.y) * 0.4);

    layRoad([](auto& road) { road[25].objs[0].taken = true; });
    frame();
    quads = filledQuads(screen);
    EXPECT_EQ(quadAt(quads, nx - h, v->p1.y, v->p2.x + v->p2.w * 0.62), nullptr);
}

}  // namespace
}  // namespace zl::test
