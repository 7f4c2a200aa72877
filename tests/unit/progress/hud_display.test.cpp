// The HUD's time format, change key and redraw, and the toasts' lifetimes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "progress/hud.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_dom.h"

namespace zl {
namespace {

// Rounding comes before the split into minutes and seconds: 59.996 becomes 60.00 and so 1:00.00,
// not 0:60.00. There is no hours part, and a negative time shows as zero.
TEST(FormatTime, RoundsToHundredthsAndNeverCapsMinutes) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (auto [seconds, text] : {Case{0, "0:00.00"}, Case{65.432, "1:05.43"}, Case{59.994, "0:59.99"},
                                 Case{59.996, "1:00.00"}, Case{3600.5, "60:00.50"}, Case{-3, "0:00.00"}})
        EXPECT_EQ(formatTime(seconds), text) << seconds;
}

TEST(FormatGap, SignedHundredthsWithATrueMinus) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (auto [seconds, text] : {Case{0.404, "+0.40"}, Case{-1.234, "\u22121.23"}, Case{0.004, "0.00"},
                                 Case{-0.004, "0.00"}, Case{75.2, "+75.20"}, Case{-0.005, "\u22120.01"},
                                 Case{std::nan(""), "0.00"}})
        EXPECT_EQ(formatGap(seconds), text) << seconds;
}

class HudTest : public ::testing::Test {
protected:
    // Declared before hud, which is built from it: members are initialised in the order of
    // declaration.
    test::RecordingDom dom;
    Hud hud{dom};
    Race race{trackDef(0)};

    void SetUp() override { hud.show(race.def); }
};

// Time is cut to whole tenths (12.37 gives 123), the charge is counted in 40ths (0.5 gives 20) and
// the countdown is rounded up (2.2 gives 3).
TEST_F(HudTest, KeyJoinsTheEightShownValues) {
    race.t = 12.37;
    race.p.boost = 0.5;
    race.p.coins = 7;
    race.count = 2.2;
    EXPECT_EQ(hudKey(race), "6|1|123|20|false|7|count|3");
}

TEST_F(HudTest, UnchangedRaceTouchesThePageOnce) {
    hud.update(race);
    // The first update may write as much as it likes; the second has the same key and must write
    // nothing.
    int after = dom.writes;
    hud.update(race);
    EXPECT_EQ(dom.writes, after);
    race.t = 0.1;  // one tenth more is a new key
    race.state = RaceState::race;
    hud.update(race);
    EXPECT_GT(dom.writes, after);
}

TEST_F(HudTest, BadgeLapAndPills) {
    race.state = RaceState::race;
    // One and a half track lengths lie in the second lap of three.
    race.p.z = race.length * 1.5;  // lap 2, ahead of every rival
    race.t = 65.432;
    race.p.coins = 12;
    hud.update(race);
    EXPECT_EQ(dom.textOf("hud-place"), "1");
    EXPECT_EQ(dom.textOf("hud-field"), "st / 6");
    EXPECT_EQ(dom.textOf("hud-lap"), "Lap 2/3");
    EXPECT_EQ(dom.textOf("hud-time"), "1:05.43");
    EXPECT_EQ(dom.textOf("hud-coins"), "12");
    EXPECT_EQ(dom.textOf("hud-track"), "Sunrise Loop");
    EXPECT_FALSE(dom.isHidden("hud-pos"));
    EXPECT_FALSE(dom.isHidden("hud"));
}

// The gap pill shows only beside a ghost, says ahead or behind in its text and its class, and
// goes with the next race that has no ghost.
TEST_F(HudTest, GhostGapAheadBehindAndGone) {
    struct Case {
        std::optional<double> gap;
        bool hidden;
        const char* text;
        bool ahead, behind;
    };
    // 0.001 rounds to zero hundredths, so the pill is neither ahead nor behind. In the last row
    // the text only labels a failure, since the loop stops at the hidden check.
    const Case cases[] = {{0.4, false, "+0.40", false, true},
                          {-1.234, false, "\u22121.23", true, false},
                          {0.001, false, "0.00", false, false},
                          {std::nullopt, true, "0.00", false, false}};
    for (const Case& c : cases) {
        race.t += 0.1;  // a new key each time
        hud.update(race, c.gap);
        EXPECT_EQ(dom.isHidden("hud-gap"), c.hidden) << c.text;
        if (c.hidden) continue;
        EXPECT_EQ(dom.textOf("hud-gap-time"), c.text);
        EXPECT_EQ(dom.hasClass("hud-gap", "ahead"), c.ahead) << c.text;
        EXPECT_EQ(dom.hasClass("hud-gap", "behind"), c.behind) << c.text;
    }
    // A visible gap first, so that the hiding below is the work of show() itself.
    hud.update(race, 2.0);
    hud.show(race.def);
    EXPECT_TRUE(dom.isHidden("hud-gap"));
}

TEST_F(HudTest, DailySprintShowsItsLabelWithoutABadge) {
    // No update follows: show() alone sets the label and hides the place badge.
    hud.show(dailyTrackDef("2026-12-16"));
    EXPECT_EQ(dom.textOf("hud-track"), "Daily sprint");
    EXPECT_TRUE(dom.isHidden("hud-pos"));
}

TEST_F(HudTest, BoostButtonStates) {
    struct Case {
        double boost, boostT;
        bool ready, boosting;
        const char* fill;
    };
    // The button is ready from a charge of 0.2 on, but not during a boost, even with 80 % left.
    for (auto c : {Case{0.19, 0, false, false, "19%"}, Case{0.2, 0, true, false, "20%"},
                   Case{0.8, 1.5, false, true, "80%"}}) {
        race.p.boost = c.boost;
        race.p.boostT = c.boostT;
        hud.lastKey.clear();  // 0.19 and 0.2 share a key: the charge is keyed in 40ths
        hud.update(race);
        EXPECT_EQ(dom.hasClass("hud-boost", "ready"), c.ready) << c.boost;
        EXPECT_EQ(dom.hasClass("hud-boost", "boosting"), c.boosting) << c.boost;
        EXPECT_EQ(dom.find("hud-boost")->styles.at("--fill"), c.fill);
    }
}

TEST_F(HudTest, CountdownThenGoThenNothing) {
    struct Case {
        RaceState state;
        double count, t;
        const char* text;  // nullptr: hidden
    };
    // The count rounds up, so 0.3 still shows 1. GO! lasts up to and including 0.8 seconds of race
    // time; 0.81 lies in the same tenth but is already hidden.
    for (auto c : {Case{RaceState::count, 3, 0, "3"}, Case{RaceState::count, 2.0, 0, "2"},
                   Case{RaceState::count, 0.3, 0, "1"}, Case{RaceState::race, 0, 0.8, "GO!"},
                   Case{RaceState::race, 0, 0.81, nullptr}, Case{RaceState::race, 0, 40, nullptr}}) {
        race.state = c.state;
        race.count = c.count;
        race.t = c.t;
        hud.lastKey.clear();  // race time is keyed in tenths
        hud.update(race);
        EXPECT_EQ(dom.isHidden("hud-count"), c.text == nullptr) << c.count << " " << c.t;
        if (c.text) {
            EXPECT_EQ(dom.textOf("hud-count"), c.text);
        }
    }
}

// The toasts appear at 0, 300 and 600 ms. The third pushes out "one" at once, long before its time
// is up, and the other two each run on their own clock.
TEST(Toasts, TheNewestTwoStayEachGoneAfterTwoAndAHalfSeconds) {
    test::RecordingDom dom;
    test::ManualClock clock;
    Toasts toasts(dom, clock, [](std::string_view name) { return name == "trophy" ? "data:trophy" : ""; });
    toasts.toast("one");
    clock.advance(300);
    toasts.toast("two", "trophy");
    clock.advance(300);
    toasts.toast("<b>three</b>", "nonsense");
    auto shown = dom.childIds("toasts");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(dom.textOf(shown[0]), "two");
    // The icon is the toast's first child, and its source is whatever the lookup function returned
    // for the name.
    EXPECT_EQ(dom.find(dom.childIds(shown[0])[0])->attrs.at("src"), "data:trophy");
    EXPECT_EQ(dom.childIds(shown[1]).size(), 1u);  // an unknown icon gives text alone
    // Markup in a message is shown as plain characters and never becomes elements.
    EXPECT_EQ(dom.textOf(shown[1]), "<b>three</b>");

    // The clock now reads 2301 ms, so "three" is only 1701 ms old and not fading yet.
    clock.advance(1701);  // 2001 ms after "two": fading
    EXPECT_TRUE(dom.hasClass(shown[0], "out"));
    EXPECT_FALSE(dom.hasClass(shown[1], "out"));
    clock.advance(500);  // 2501 ms after "two"
    EXPECT_EQ(dom.childIds("toasts"), std::vector<std::string>{shown[1]});
    // At 3101 ms "three" is 2501 ms old and goes as well.
    clock.advance(300);
    EXPECT_TRUE(dom.childIds("toasts").empty());
}

}  // namespace
}  // namespace zl
