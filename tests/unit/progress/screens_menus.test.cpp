// The plain screens as the player meets them: the main menu on a first start and with a stored
// run, the daily line, the track picker's regions and locks, the garage's prices, and the
// click dispatcher's rules.
#include "tests/unit/progress/screens_fixture.h"

namespace zl::test {
namespace {

using ScreensMenu = ScreensTest;

// With nothing stored, the race button is the main one and carries track 0 as its argument. The
// layer is a full page here rather than a modal one, so the HUD stays hidden beneath it. The 36 in
// the star line is 12 tracks with 3 stars to win on each.
TEST_F(ScreensMenu, FirstStartOffersTrackZeroAndEmptyStats) {
    screens.showMenu();
    EXPECT_FALSE(dom.isHidden("ui"));
    EXPECT_FALSE(dom.hasClass("ui", "modal"));
    EXPECT_TRUE(dom.isHidden("hud"));
    EXPECT_FALSE(shows("Continue"));

    std::string race = withAction("play");
    EXPECT_EQ(dom.textOf(race), "Race Sunrise Loop");
    EXPECT_EQ(*dom.attr(race, ui::argAttr), "0");
    EXPECT_TRUE(dom.hasClass(race, "primary") && dom.hasClass(race, "big"));
    EXPECT_NE(dom.findText("Stars 0 / 36 · 0 races won · 0 crystals"), "");
    EXPECT_TRUE(shows("Time trial, new every day"));

    // findText gives the id of the element holding the text, or an empty id when there is none.
    // The link is reached through that element's parent, so the credit has to stay a direct child
    // of the anchor.
    std::string brand = dom.findText("by quolma");
    std::string link = dom.find(brand)->parent;
    EXPECT_EQ(dom.find(link)->tag, "a");
    EXPECT_EQ(*dom.attr(link, "target"), "_blank");
    // textOf puts a space between the pieces, and the outer pieces bring a space of their own,
    // hence the doubled spaces.
    EXPECT_EQ(textWithClass("brand-words"), "a  quolma  game");  // three pieces: "a ", "quolma", " game"
    EXPECT_TRUE(dom.hasClass(dom.find(link)->children.back(), "brand-by"));
}

// Places 1, 2 and 3 earn 3 + 2 + 1 = 6 stars, and all three open the track after them. The next
// track is therefore index 3, the first one of region 1. The stored run takes over the primary
// look, which the race button must then give up.
TEST_F(ScreensMenu, StoredRunComesFirstAndTheRaceButtonTurnsPlain) {
    save.place = {{0, 1}, {1, 2}, {2, 3}};
    save.wins = 1;
    save.crystals = 1234567;
    save.coins = 300;
    save.spent = 120;
    screens.saved = "Prism Bay · lap 2 of 3";
    screens.showMenu();

    std::string resume = withAction("resume-saved");
    EXPECT_EQ(dom.textOf(resume), "Continue Prism Bay · lap 2 of 3");
    EXPECT_TRUE(dom.hasClass(resume, "primary") && dom.hasClass(resume, "big"));
    std::string race = withAction("play");
    EXPECT_EQ(dom.textOf(race), "Race: Prism Bay");
    EXPECT_FALSE(dom.hasClass(race, "primary"));
    EXPECT_EQ(screens.regionView, 1);
    EXPECT_TRUE(shows("Stars 6 / 36 · 1 races won · 1,234,567 crystals"));
    EXPECT_EQ(textWithClass("coin-count"), "180");  // the pill shows the spendable coins
}

TEST_F(ScreensMenu, CrystalsAreGroupedTheLocaleWay) {
    // A second Screens on the same page and save, differing only in its number formatter. The
    // lambda is called on the spot to copy the fixture's environment and swap that one member.
    Screens german{dom, clock, save, actions(), [&] {
                       ScreenEnv e = env();
                       e.localeNumber = [](long long n) { return n == 12345 ? "12.345" : std::to_string(n); };
                       return e;
                   }()};
    save.crystals = 12345;
    german.showMenu();
    EXPECT_TRUE(shows("· 12.345 crystals"));

    struct Case {
        long long n;
        const char* text;
    };
    // These cases call the grouping function directly, without a locale. 999 gets no comma, 1000
    // gets its first, and the minus sign is not counted as a digit of the leading group.
    for (auto [n, text] : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{-1234567, "-1,234,567"}})
        EXPECT_EQ(groupDigits(n), text) << n;
}

// A best time shows only when its stored day equals today's UTC key, here 2026-12-16. Yesterday's
// best falls back to the invitation, and so does a best of 0, which stands for no finish yet.
// 83.456 s is one minute and 23.456 s, rounded to 1:23.46.
TEST_F(ScreensMenu, DailyLineShowsTodaysBestOnlyOnItsOwnUtcDay) {
    struct Case {
        const char* day;
        double best;
        const char* line;
    };
    for (auto [day, best, line] : {Case{"2026-12-16", 83.456, "Best today 1:23.46"},
                                   Case{"2026-12-15", 83.456, "Time trial, new every day"},
                                   Case{"2026-12-16", 0, "Time trial, new every day"}}) {
        save.daily.day = day;
        save.daily.best = best;
        screens.showMenu();
        EXPECT_EQ(dom.textOf(withAction("daily")), std::string("Daily sprint ") + line) << day << " " << best;
    }
}

TEST_F(ScreensMenu, TrackPickerOpensOnTheNextTracksRegionWithLocks) {
    // Third place on tracks 0 to 5 is just enough to open track 6, which lies in region 6 / 3 = 2.
    // Track 6 itself has no finish, so tracks 7 and 8 and the whole of region 3 stay closed.
    for (int i = 0; i < 6; ++i) save.place[i] = 3;
    save.time[0] = 83.45;
    screens.showMenu();
    ASSERT_TRUE(tap("Tracks"));
    EXPECT_EQ(screens.regionView, 2);
    EXPECT_TRUE(shows("Storm Front"));
    EXPECT_EQ(dom.find(Screens::rootId)->styles.at("--region"), "#c79bff");

    std::string open = withAction("play", "6");
    EXPECT_FALSE(isDisabled(open));
    // The card shows the track number counted from 1, while its action argument is the index
    // counted from 0.
    EXPECT_EQ(dom.textOf(open), "7 Thunder Pass 3 laps · 6 ships");
    EXPECT_EQ(*dom.attr(dom.find(open)->children.back(), "aria-label"), "0 of 3 stars");
    for (auto closed : {"7", "8"}) {
        std::string card = withAction("play", closed);
        EXPECT_TRUE(isDisabled(card));
        EXPECT_TRUE(dom.textOf(card).ends_with("Finish top 3 on the track before"));
        EXPECT_TRUE(dom.hasClass(dom.find(card)->children.back(), "lock"));
    }
    EXPECT_TRUE(isDisabled("region-tab-3"));
    EXPECT_FALSE(isDisabled("region-tab-2"));
    EXPECT_TRUE(dom.hasClass("region-tab-2", "on"));
    EXPECT_EQ(*dom.attr("region-tab-3", "aria-label"), "Starlight Run");

    // A closed card or tab takes no click and makes no sound.
    sounds.clear();
    EXPECT_FALSE(dom.press(withAction("play", "7")));
    EXPECT_FALSE(dom.press("region-tab-3"));
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(calls.empty());

    // Region 0 is open, so its tab redraws the picker with that region's cards and colour. The
    // finished track now shows its best place and time where an unraced one shows laps and ships.
    ASSERT_TRUE(dom.press("region-tab-0"));
    EXPECT_EQ(dom.textOf(withAction("play", "0")), "1 Sunrise Loop Best: 3rd · 1:23.45");
    EXPECT_EQ(*dom.attr(dom.find(withAction("play", "0"))->children.back(), "aria-label"), "1 of 3 stars");
    EXPECT_EQ(dom.find(Screens::rootId)->styles.at("--region"), "#ffb38a");
    ASSERT_TRUE(tap("← Back"));
    // The one recorded call comes from Back. Opening the picker and changing regions stay inside
    // the screens and tell the game nothing.
    EXPECT_EQ(calls, std::vector<std::string>{"menu"});
}

TEST_F(ScreensMenu, TrackPickerArgumentIsClampedOrTheRememberedRegion) {
    struct Case {
        const char* arg;
        int region;
    };
    screens.regionView = 1;
    // The order of the cases matters, because each click leaves its region behind for the next. An
    // argument that is no number keeps the remembered region, so the first two stay on 1 and the
    // last stays on the 0 set just before it. 9 and 999 are too high and are clamped to region 3.
    for (auto [arg, region] : {Case{"", 1}, Case{"x", 1}, Case{"9", 3}, Case{"999", 3}, Case{"0", 0}, Case{"", 0}}) {
        screens.click("tracks", arg);
        EXPECT_EQ(screens.regionView, region) << '"' << arg << '"';
        EXPECT_TRUE(shows(regions[static_cast<std::size_t>(region)].name)) << arg;
    }
}

// With 160 - 60 = 100 coins to spend, the engine at 120 is out of reach, the hull at 90 is for
// sale and the wings are at their top level.
TEST_F(ScreensMenu, GarageSellsWhatTheCoinsReachAndTheBalanceDrops) {
    save.coins = 160;
    save.spent = 60;  // 100 spendable
    save.perks["wings"] = 4;
    screens.showMenu();
    ASSERT_TRUE(tap("Garage"));

    std::string engine = withAction("perk", "engine");
    std::string hull = withAction("perk", "hull");
    std::string wings = withAction("perk", "wings");
    EXPECT_EQ(dom.textOf(engine), "120");
    EXPECT_TRUE(isDisabled(engine));
    EXPECT_EQ(dom.textOf(hull), "90");
    EXPECT_FALSE(isDisabled(hull));
    EXPECT_EQ(dom.textOf(wings), "Maxed");
    EXPECT_TRUE(isDisabled(wings));
    EXPECT_TRUE(shows("Wings 4/4"));

    // Opening the garage made a sound of its own, so the list is emptied before the disabled
    // button is tried.
    sounds.clear();
    EXPECT_FALSE(dom.press(engine));
    EXPECT_TRUE(sounds.empty());

    ASSERT_TRUE(dom.press(hull));
    EXPECT_EQ(sounds, (std::vector<std::string>{"ui", "buy"}));
    EXPECT_EQ(calls, std::vector<std::string>{"persist"});
    EXPECT_EQ(perkLevel(save, "hull"), 1);
    // A purchase raises the spent sum and leaves the earned coins alone. Spent goes from 60 to
    // 150, so 160 - 150 = 10 coins remain, and the hull's next level costs 200.
    EXPECT_EQ(save.coins, 160);
    EXPECT_TRUE(shows("Hull 1/4"));
    EXPECT_EQ(dom.textOf(withAction("perk", "hull")), "200");
    EXPECT_EQ(textWithClass("coin-count"), "10");

    // A refused upgrade only redraws.
    screens.click("perk", "engine");
    screens.click("perk", "turbo");
    EXPECT_EQ(calls, std::vector<std::string>{"persist"});
    EXPECT_EQ(spendableCoins(save), 10);
}

// The layer has to be hidden before the game gets its call, since the call may start a race or
// open another screen. openAtLastCall records whether the layer was still open at that moment.
TEST_F(ScreensMenu, RaceActionsCloseTheLayerFirstAndBadArgumentsDoNothing) {
    struct Case {
        const char* action;
        const char* arg;
        const char* call;
    };
    for (auto [action, arg, call] : {Case{"play", "4", "play 4"}, Case{"daily", "", "daily"},
                                     Case{"resume-saved", "", "resumeSaved"}, Case{"resume", "", "resume"},
                                     Case{"quit", "", "quit"}, Case{"restart", "", "restart"}, Case{"next", "", "next"}}) {
        // The action of the previous round hid the layer, so the menu is opened again for each
        // case.
        screens.showMenu();
        calls.clear();
        screens.click(action, arg);
        EXPECT_EQ(calls, std::vector<std::string>{call}) << action;
        EXPECT_FALSE(openAtLastCall) << action;
        EXPECT_TRUE(dom.isHidden("ui")) << action;
    }

    screens.showMenu();
    calls.clear();
    sounds.clear();
    // Track indexes run from 0 to 11, so 12 is one past the end and -1 is below the start; the
    // others are no numbers. The unknown action after them is ignored as well, and the menu stays
    // open.
    for (auto arg : {"12", "x", "", "-1"}) screens.click("play", arg);
    screens.click("launch", "");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(dom.isHidden("ui"));
    EXPECT_EQ(sounds, std::vector<std::string>(5, "ui"));  // every delivered click sounds
}

}  // namespace
}  // namespace zl::test
