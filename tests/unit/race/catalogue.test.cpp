// The catalogue's TrackDefs, the daily sprint's date rule, the UTC date key, ordinals and the
// seeded random source.
#include <gtest/gtest.h>

#include "race/catalogue.h"
#include "race/random.h"

namespace zl {
namespace {

// The first track is compared as a whole and exactly. The last one allows a tiny difference in the
// values that are summed up in steps, where floating-point rounding may show.
TEST(Catalogue, FirstAndLastTracks) {
    const TrackDef first = trackDef(0);
    EXPECT_EQ(first, (TrackDef{0, 0, "Sunrise Loop", 3, 1013, 0.3, 0.2, 1, 0.975}));
    const TrackDef last = trackDef(11);
    EXPECT_EQ(last.region, 3);
    EXPECT_EQ(last.name, "Star Crown");
    EXPECT_EQ(last.seed, 88122u);
    EXPECT_NEAR(last.curviness, 0.93, 1e-12);
    EXPECT_NEAR(last.hills, 0.8, 1e-12);
    EXPECT_NEAR(last.rocks, 3.5, 1e-12);
    EXPECT_EQ(last.rivalPace, 1.225);
}

// The values fit 0.3 + 0.15 per region + 0.09 per track within it. Track 5 is the third of region
// 1 and gets 0.3 + 0.15 + 0.18 = 0.63; track 6 opens region 2 with 0.3 + 0.30 = 0.6.
TEST(Catalogue, CurvinessStepsBackAtEachRegion) {
    EXPECT_NEAR(trackDef(1).curviness, 0.39, 1e-12);
    EXPECT_NEAR(trackDef(5).curviness, 0.63, 1e-12);
    EXPECT_NEAR(trackDef(6).curviness, 0.6, 1e-12);
}

// The date is the only input, and it changes nothing but the seed, so players agree on the road
// without a server. Index -1 keeps the sprint apart from the catalogue's tracks.
TEST(Catalogue, DailySprintIsTheSameRoadForEveryoneThatDay) {
    const TrackDef day = dailyTrackDef("2025-03-09");
    // FNV-1a of "zephlark-2025-03-09", computed independently.
    EXPECT_EQ(day, (TrackDef{-1, 2, "Daily sprint", 2, 4228130158u, 0.6, 0.5, 3, 0}));
    EXPECT_EQ(dailyTrackDef("2025-03-09"), day);
    EXPECT_NE(dailyTrackDef("2025-03-10").seed, day.seed);
}

TEST(Catalogue, UtcDayKeyUsesTheUtcDate) {
    struct Case {
        double ms;
        const char* key;
    };
    const Case cases[] = {
        {0, "1970-01-01"},
        {1741478400000.0, "2025-03-09"},             // midnight UTC
        {1741478400000.0 - 1, "2025-03-08"},         // a millisecond before
        {1709164800000.0, "2024-02-29"},             // leap day
        {1797379200000.0 + 3600000, "2026-12-16"},  // shortly after midnight UTC
    };
    for (const Case& c : cases) EXPECT_EQ(utcDayKey(c.ms), c.key) << c.ms;
}

// The last digit alone does not decide: 11, 12, 13 and 111 take th, while 21 and 101 take st.
TEST(Catalogue, Ordinals) {
    const std::pair<long long, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                       {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                       {22, "22nd"}, {101, "101st"}, {111, "111th"}, {0, "0th"}};
    for (auto [n, text] : cases) EXPECT_EQ(ordinal(n), text);
}

TEST(SeededRandom, KnownSequenceAndSeedEquivalences) {
    SeededRandom r(1013);
    EXPECT_NEAR(r.next(), 0.021535, 1e-6);
    EXPECT_NEAR(r.next(), 0.197061, 1e-6);
    EXPECT_NEAR(r.next(), 0.693208, 1e-6);

    // Seed 0 gives the same sequence as seed 1, and 4294967296 is 2 to the power 32, which wraps
    // to 0 and so joins them.
    SeededRandom zero(0), one(1), wrapped(4294967296ull);
    for (int i = 0; i < 5; ++i) {
        const double expected = one.next();
        EXPECT_EQ(zero.next(), expected);
        EXPECT_EQ(wrapped.next(), expected);
    }
}

TEST(SeededRandom, IntegerCoversItsBoundsInclusively) {
    SeededRandom r(7);
    bool seen[3] = {};
    for (int i = 0; i < 200; ++i) {
        const int v = r.integer(0, 2);
        // The range checks are ASSERTs because v indexes a three-element array next, and a value
        // outside must stop the test first.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 2);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

}  // namespace
}  // namespace zl
