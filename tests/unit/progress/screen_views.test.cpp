// The screens as plain trees, built from a state with no page behind it: what the menu, the track
// picker and the settings show for the state they read, and the looks handed back for the page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "progress/screen_views.h"

namespace zl {
namespace {

using ui::Node;

// Collects a node's own text and then that of its children, depth first, joined by single spaces.
// Nodes without text add no space, so an expected string may run across several elements, as "Best
// today 1:23.46" can, without the test knowing how they are nested.
std::string textOf(const Node& n) {
    std::string out = n.text;
    for (auto& c : n.children)
        if (std::string inner = textOf(c); !inner.empty()) out += (out.empty() ? "" : " ") + inner;
    return out;
}

TEST(ScreenViews, TheMenuShowsTheStoredRunTheLayersBarAndTodaysBest) {
    SaveData save;
    save.daily.day = "2026-12-16";
    save.daily.best = 83.456;
    ScreenState s{.save = save, .today = "2026-12-16", .saved = "Prism Bay · lap 2 of 3",
                  .metaBar = ui::el("div", "qm-bar", "Winter season")};
    Screen menu = menuScreen(s);
    EXPECT_EQ(menu.mode, ScreenMode::plain);
    EXPECT_EQ(menu.back, "") << "the menu has no way back";
    const std::string text = textOf(menu.node);
    // The best time of 83.456 seconds is shown as minutes and rounded to hundredths, 1:23.46.
    // While a stored run is on offer, the race button reads "Race:" with a colon; without one,
    // further down, it reads "Race Sunrise Loop".
    for (std::string_view shown : {"Continue Prism Bay · lap 2 of 3", "Race: Sunrise Loop", "Winter season",
                                   "Best today 1:23.46", "Stars 0 / 36 · 0 races won · 0 crystals"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;

    // The save itself is not touched: yesterday's best disappears only because daily.day no longer
    // matches today.
    s.today = "2026-12-17";
    s.saved.clear();
    s.metaBar.reset();
    const std::string tomorrow = textOf(menuScreen(s).node);
    EXPECT_NE(tomorrow.find("Race Sunrise Loop"), std::string::npos) << tomorrow;
    EXPECT_NE(tomorrow.find("Time trial, new every day"), std::string::npos) << "yesterday's best is gone";
    EXPECT_EQ(tomorrow.find("Winter season"), std::string::npos);
}

TEST(ScreenViews, TheTrackPickerHandsItsRegionColoursToThePage) {
    SaveData save;
    Screen tracks = tracksScreen(ScreenState{.save = save}, 2);
    EXPECT_EQ(tracks.back, "menu");
    // One look for the root and one for each region tab. This has to be an ASSERT, as the loop
    // below indexes styles up to regionCount.
    ASSERT_EQ(tracks.styles.size(), 1u + regionCount);
    EXPECT_EQ(tracks.styles[0].id, screenRootId);
    // The root takes the colour of the region passed in, here 2, whereas each tab has the colour
    // of its own region.
    EXPECT_EQ(tracks.styles[0].value, regionColors[2]);
    for (int r = 0; r < regionCount; ++r) {
        EXPECT_EQ(tracks.styles[1 + r].id, "region-tab-" + std::to_string(r));
        EXPECT_EQ(tracks.styles[1 + r].value, regionColors[r]);
    }
}

TEST(ScreenViews, SettingsSayProgressWasSetAsideOnlyOutsideTheRace) {
    SaveData save;
    // setAside holds for both calls, so the second argument alone decides whether the line
    // appears.
    ScreenState s{.save = save, .setAside = true};
    EXPECT_NE(textOf(settingsScreen(s, false).node).find(progressSetAsideLine), std::string::npos);
    Screen paused = settingsScreen(s, true);
    EXPECT_EQ(textOf(paused.node).find(progressSetAsideLine), std::string::npos);
    EXPECT_EQ(textOf(paused.node).find("Reset progress"), std::string::npos);
    EXPECT_EQ(paused.mode, ScreenMode::modal);
    EXPECT_EQ(paused.back, "back-pause");
}

// Finishers by time with a tie in the player's favour, then the ships still out by distance.
TEST(ScreenViews, StandingsFollowTheFinishAndTheLapsTheLines) {
    Race race(trackDef(0));
    race.p.finished = 60;
    race.p.z = race.finishZ();
    // A time of 0 stands for a ship that is still racing. Vela's 60 equals the player's time and
    // makes the tie.
    const double times[] = {61, 59.5, 60, 0, 0};  // Kestrel, Nimbus, Vela, Orrin, Zephyr
    const double distance[] = {0, 0, 0, 100, 200};
    // Both arrays are indexed by car, so track 0 must not field more than five rivals.
    for (std::size_t i = 0; i < race.cars.size(); ++i) {
        race.cars[i].finished = times[i];
        // Every finished ship gets the same z, past the line, so distance cannot settle their
        // order and only the times can.
        race.cars[i].z = times[i] > 0 ? race.finishZ() + 500 : distance[i];
    }
    std::vector<std::string> order;
    for (const Standing& s : standings(race)) order.push_back(s.name + (s.time > 0 ? "" : " out"));
    // By time: Nimbus 59.5, the player and Vela 60, Kestrel 61. Then by distance: Zephyr at 200
    // ahead of Orrin at 100.
    EXPECT_EQ(order, (std::vector<std::string>{"Nimbus", "You", "Vela", "Kestrel", "Zephyr out", "Orrin out"}));
    EXPECT_TRUE(standings(Race(dailyTrackDef("2026-12-16"))).empty()) << "a sprint has no field";
    // The input holds times since the start and the result each lap alone: 41 - 20.5 = 20.5 and 60
    // - 41 = 19.
    EXPECT_EQ(lapSplits({20.5, 41, 60}), (std::vector<double>{20.5, 20.5, 19}));
}

TEST(ScreenViews, ResultsShowTheStandingsWithGapsAndTheLapsWithTheBestMarked) {
    SaveData save;
    RaceResult race{.def = trackDef(0), .place = 2, .time = 60.52};
    race.standings = {{"Nimbus", "#43cf6b", 60}, {"You", "", 60.52, true}, {"Vela", "#ffc93c", 75.3},
                      {"Orrin", "#a46cff", 0}};
    // These are already single laps, which add up to the player's 60.52, not running times as
    // lapSplits takes them.
    race.laps = {20.5, 19.02, 21};
    Screen shown = resultsScreen(ScreenState{.save = save}, race);
    const std::string text = textOf(shown.node);
    // The winner's row shows the full time and the others their gap to it: 60.52 - 60 gives +0.52
    // and 75.3 - 60 gives +15.30. Orrin's time of 0 has no gap and shows a dash.
    for (std::string_view line : {"Standings 1 Nimbus 1:00.00 2 You +0.52 3 Vela +15.30 4 Orrin —",
                                  "Lap times Lap 1 0:20.50 Lap 2 Best 0:19.02 Lap 3 0:21.00"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    ASSERT_EQ(shown.styles.size(), 3u) << "a dot for each rival, the player's own is the page's";
    EXPECT_EQ(shown.styles[0].id, "standing-dot-1");
    EXPECT_EQ(shown.styles[0].value, "#43cf6b");
    // A gap of a minute or more changes to minutes and seconds.
    EXPECT_EQ(behindWinner(64.2), "+1:04.20");

    // Two equal laps: only the first is marked as the best.
    RaceResult sprint{.def = dailyTrackDef("2026-12-16"), .place = 1, .time = 50, .daily = true, .laps = {25, 25}};
    const std::string sprintText = textOf(resultsScreen(ScreenState{.save = save}, sprint).node);
    EXPECT_EQ(sprintText.find("Standings"), std::string::npos);
    EXPECT_NE(sprintText.find("Lap times Lap 1 Best 0:25.00 Lap 2 0:25.00"), std::string::npos) << sprintText;
}

}  // namespace
}  // namespace zl
