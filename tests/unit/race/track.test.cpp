// The track generator against reference figures of every catalogue track, and the shape rules
// every generated road keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "race/track.h"

namespace zl {
namespace {

// The road generator is tested in three ways: totals for each catalogue track, exact places of a
// few objects on track 0, and rules of shape that hold whatever the seed. TrackFigures holds the
// expected totals of one track, and the first test counts the generated objects again and
// compares. The figures depend on the generator's random draws, so a deliberate change there needs
// new figures, while the rules of shape should still hold.
struct TrackFigures {
    int index;
    std::size_t segments;
    int counts[objectKindCount];  // rock, crystal, ring, pad, cloud, island, pillar
    int maxId;
};

// Reference figures of the twelve catalogue tracks: any change in the generator's draws moves them.
const TrackFigures catalogue[] = {
    {0, 1257, {12, 91, 7, 2, 57, 43, 28}, 240},    {1, 1310, {11, 91, 8, 3, 64, 38, 29}, 244},
    {2, 1271, {25, 91, 7, 3, 56, 46, 22}, 250},    {3, 1415, {15, 101, 8, 3, 58, 64, 21}, 271},
    {4, 1445, {30, 104, 8, 3, 54, 48, 44}, 292},   {5, 1411, {32, 100, 8, 1, 71, 42, 31}, 286},
    {6, 1502, {25, 108, 9, 3, 66, 58, 24}, 293},   {7, 1507, {37, 108, 9, 4, 67, 48, 34}, 309},
    {8, 1572, {45, 110, 9, 2, 69, 57, 28}, 322},   {9, 1645, {49, 117, 10, 4, 81, 57, 23}, 343},
    {10, 1682, {52, 122, 10, 1, 72, 59, 41}, 357}, {11, 1685, {57, 123, 9, 2, 75, 58, 35}, 360},
};

TEST(GenerateTrack, CatalogueFigures) {
    for (const TrackFigures& want : catalogue) {
        SCOPED_TRACE(want.index);
        const auto segs = generateTrack(trackDef(want.index));
        ASSERT_EQ(segs.size(), want.segments);
        int counts[objectKindCount] = {};
        int maxId = 0;
        std::set<int> ids;
        for (const Segment& s : segs) {
            for (const TrackObject& o : s.objs) {
                // The kind's numeric value is the index, so the columns of the figures have to
                // stay in the order of ObjectKind.
                ++counts[static_cast<int>(o.kind)];
                maxId = std::max(maxId, o.id);
                // The set refuses an id it already holds, which is how a duplicate shows, even on
                // different segments.
                EXPECT_TRUE(ids.insert(o.id).second) << "duplicate id " << o.id;
            }
        }
        for (int k = 0; k < objectKindCount; ++k) EXPECT_EQ(counts[k], want.counts[k]) << kindName(ObjectKind(k));
        // The highest id is checked apart from the counts because ids can have gaps: track 0 has
        // 240 objects and highest id 240, but track 3 has 270 objects and highest id 271.
        EXPECT_EQ(maxId, want.maxId);
    }
}

TEST(GenerateTrack, FirstObjectsOfSunriseLoop) {
    const auto segs = generateTrack(trackDef(0));
    auto located = [&](int id) {
        for (const Segment& s : segs)
            for (const TrackObject& o : s.objs)
                if (o.id == id) return std::tuple(s.i, o.kind, o.x);
        // An id that is not found gives segment -1, so the comparison fails with a readable
        // result.
        return std::tuple(-1, ObjectKind::rock, 0.0);
    };
    EXPECT_EQ(located(1), std::tuple(85, ObjectKind::ring, 0.0));
    // Ids 2 to 8 form one row of seven crystals, four segments apart from 120 to 144.
    for (int j = 0; j < 7; ++j) EXPECT_EQ(located(2 + j), std::tuple(120 + 4 * j, ObjectKind::crystal, 0.62));
    EXPECT_EQ(std::get<0>(located(9)), 167);
    EXPECT_EQ(std::get<1>(located(9)), ObjectKind::rock);
    // Pads due at 140 and 370 fall on bends and are skipped; the first lies at 600.
    for (int i : {140, 370})
        for (const TrackObject& o : segs[i].objs) EXPECT_NE(o.kind, ObjectKind::pad);
    EXPECT_TRUE(std::any_of(segs[600].objs.begin(), segs[600].objs.end(),
                            [](auto& o) { return o.kind == ObjectKind::pad; }));

    EXPECT_EQ(segs[50].curve, 0);
    EXPECT_EQ(segs[50].y1, 0);
    EXPECT_NEAR(segs[50].y2, 0.223, 0.001);
    // The bend eases in: segment 50 is still straight and 51 turns only slightly, while the climb
    // already starts within segment 50.
    EXPECT_NEAR(segs[51].curve, -0.0102, 0.0001);
}

TEST(GenerateTrack, ShapeRulesHoldOnEveryTrack) {
    std::vector<TrackDef> defs;
    for (int i = 0; i < trackCount; ++i) defs.push_back(trackDef(i));
    defs.push_back(dailyTrackDef("2026-12-16"));
    for (const TrackDef& def : defs) {
        SCOPED_TRACE(def.seed);
        const auto segs = generateTrack(def);
        const int n = static_cast<int>(segs.size());
        // Whatever hills came before, the road has to be back at height 0 where it ends.
        EXPECT_NEAR(segs.back().y2, 0, 1e-9);
        for (int i = 0; i < n; ++i) {
            const Segment& s = segs[i];
            // The last segment has no next one to compare with. Elsewhere the shared edge must
            // match exactly, with no tolerance, so that the road has no step in it.
            if (i + 1 < n) {
                ASSERT_EQ(s.y2, segs[i + 1].y1);
            }
            // The first 50 and the last 130 segments are straight; with 1257 segments that means
            // up to 49 and from 1127 on.
            if (i < 50 || i >= n - 130) {
                ASSERT_EQ(s.curve, 0) << i;
            }
            // Objects run from the outermost to the one nearest the middle, equal distances
            // allowed. Starting at 1 also passes over empty and single-object segments.
            for (std::size_t k = 1; k < s.objs.size(); ++k)
                ASSERT_GE(std::abs(s.objs[k - 1].x), std::abs(s.objs[k].x)) << "segment " << i << " not sorted";
            for (const TrackObject& o : s.objs) {
                // Scenery may stand anywhere, but what a ship can meet keeps clear of the start
                // and the lap line: with 1257 segments it lies on 60 to 1236.
                if (!isScenery(o.kind)) {
                    ASSERT_TRUE(i >= 60 && i < n - 20) << kindName(o.kind) << " at " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace zl
