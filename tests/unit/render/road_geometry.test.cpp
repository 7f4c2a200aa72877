// Projection, the camera's near clipping, crest culling and the sense of bends.
#include <gtest/gtest.h>

#include "tests/unit/render/road_fixture.h"

namespace zl::test {
namespace {

// Checks the road's shape on screen, first through project() alone with worked numbers, then
// through whole frames of the fixture's road. The frame tests lay a road or place the camera,
// render, and read renderer.visible(), which runs from near to far and holds the result of the
// latest frame.
TEST(RoadProjection, PlacesRowsAndWidthsAsTheCameraSeesThem) {
    struct Case {
        const char* what;
        double x, y, z, W, H;
        ProjectedPoint expected;
    };
    // In the rounding cases 256 + 256/512 = 256.5 must give 257, and its negative counterpart 256
    // - 256.5 = -0.5 must give 0, not -1.
    const Case cases[] = {
        {"look-ahead point: row 0.91 H, half-width span", 0, -cameraHeight, cameraDistance, 560, 900, {280, 819, 560}},
        {"wide window: span is 0.8 H", 0, -cameraHeight, cameraDistance, 1000, 900, {500, 819, 720}},
        {"ship on the right edge: road centre span px left", -roadHalfWidth, -cameraHeight, cameraDistance, 560, 900,
         {-280, 819, 560}},
        {"a half rounds upward", 1.0 / 512, 0, cameraDepth, 512, 900, {257, 378, 512000}},
        {"a negative half rounds upward too", -(1 + 1.0 / 512), 0, cameraDepth, 512, 900, {0, 378, 512000}},
    };
    for (const Case& c : cases) {
        ProjectedPoint p = project(c.x, c.y, c.z, c.W, c.H);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.w, c.expected.w) << c.what;
    }
}

using RoadGeometry = RoadFixture;

TEST_F(RoadGeometry, StraightFlatRoadClimbsToTheHorizonOnTheCentreLine) {
    frame();
    const auto& list = renderer.visible();
    ASSERT_GT(list.size(), 40u);
    // Starts at the bottom edge. Each far edge must lie strictly above the last, so no listed
    // segment is flat or turned over.
    double lastRow = H;
    for (const VisibleSegment& v : list) {
        EXPECT_EQ(v.p1.x, W / 2);
        EXPECT_EQ(v.p2.x, W / 2);
        EXPECT_LT(v.p2.y, lastRow);
        EXPECT_GT(v.p2.y, H * horizonFraction);
        lastRow = v.p2.y;
    }
}

TEST_F(RoadGeometry, RoadStartsAtTheBottomEdgeWhereverTheCameraStands) {
    for (double f : {0.0, 0.5, 0.957, 0.96}) {
        placeCamera(20, f);
        frame();
        ASSERT_FALSE(renderer.visible().empty());
        const VisibleSegment& first = renderer.visible().front();
        // The first segment straddles the bottom edge, which leaves no bare strip under the road.
        EXPECT_GE(first.p1.y, H) << "f = " << f;
        EXPECT_LT(first.p2.y, H) << "f = " << f;
        EXPECT_GE(first.n, 1);
    }
}

TEST_F(RoadGeometry, BendsTurnTheRoadAndTheSkyTheSameWay) {
    for (double curve : {2.0, -2.0}) {
        layRoad([&](auto& road) {
            for (Segment& s : road) s.curve = curve;
        });
        // The scroll adds up over frames, so the second bend has to start from zero again. Curve 2
        // then gives 0.006.
        renderer.skyX = 0;
        frame(0.1);
        const VisibleSegment& far = renderer.visible().back();
        EXPECT_EQ(far.p2.x > W / 2, curve > 0) << "curve " << curve;
        // For the left bend the comparison above would also pass on a dead straight road.
        EXPECT_NE(far.p2.x, W / 2);
        EXPECT_DOUBLE_EQ(renderer.skyX, 0.1 * curve * 0.5 * 0.06);
    }
}

TEST_F(RoadGeometry, BendDoesNotJumpWhenTheCameraCrossesASegmentEdge) {
    layRoad([](auto& road) {
        for (Segment& s : road) s.curve = 6;
    });
    // Dereferences visibleAt(40) unchecked, so segment 40 has to be in view from both places.
    auto farX = [&](int segment, double f) {
        placeCamera(segment, f);
        frame();
        return visibleAt(40)->p1.x;
    };
    // The two places are a ten-thousandth of a segment apart, so a larger difference would be a
    // visible jump.
    EXPECT_NEAR(farX(20, 0.9999), farX(21, 0), 1.5);
}

TEST_F(RoadGeometry, CrestHidesTheRoadBehindItWithItsObjects) {
    // Climb to a crest at segment 30, then fall away steeply.
    layRoad([](auto& road) {
        // Carries the height from segment to segment so the road has no steps: 30 climbs of 150
        // reach 4500, then 15 drops of 600 end at -4500.
        double y = 0;
        for (Segment& s : road) {
            double dy = s.i < 30 ? 150 : (s.i < 45 ? -600 : 0);
            s.y1 = y;
            s.y2 = y += dy;
        }
        road[28].objs.push_back({1, ObjectKind::rock, 0});
        road[33].objs.push_back({2, ObjectKind::rock, 0});
    });
    race.cars.push_back(rivalAt(0, 33.5 * segmentLength));
    frame();
    EXPECT_NE(visibleAt(28), nullptr);
    // Segment 30, the first to fall, is left unchecked.
    for (int hidden = 31; hidden < 45; ++hidden) EXPECT_EQ(visibleAt(hidden), nullptr) << hidden;
    // The one rock drawn is that of segment 28, in front of the crest.
    EXPECT_EQ(drawsOf(sprites.rock).size(), 1u);
    for (const Image& frame : sprites.rivals[0]) EXPECT_TRUE(drawsOf(frame).empty());
    double lastRow = H;
    for (const VisibleSegment& v : renderer.visible()) {
        EXPECT_LT(v.p2.y, lastRow);
        lastRow = v.p2.y;
    }
}

TEST_F(RoadGeometry, ABareRoadDrawsOnlyTheSky) {
    layRoad([](auto& road) { road.clear(); });
    frame();
    EXPECT_TRUE(renderer.visible().empty());
    // One draw means that the ship is left out as well as the road.
    EXPECT_EQ(screen.named("drawImage").size(), 1u);
}

}  // namespace
}  // namespace zl::test
