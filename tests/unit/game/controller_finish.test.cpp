// The finish's bookkeeping: coins, best places and times, opened tracks, the daily record,
// season points, the results screen and its timing.
#include "tests/unit/game/controller_fixture.h"

namespace zl::test {
namespace {

TEST_F(ControllerTest, FourthPlaceEarnsPlaceCoinsPlusPickupsAndLoses) {
    ctrl.play(2);
    finish(4, 95.5, 12, 12);
    EXPECT_EQ(save.coins, 18 + 12);
    EXPECT_EQ(save.crystals, 12);
    EXPECT_EQ(points, std::vector<int>{3});
    EXPECT_EQ(sound.played.back(), "lose");
    EXPECT_EQ(save.place.at(2), 4);
    EXPECT_EQ(save.wins, 0);
    EXPECT_EQ(loadSave(store), save);  // written at once
}

// The game open in two pages on one device: each finish and each garage purchase builds on what
// the other page stored, so the coins of both races add up and are spent once.
TEST_F(ControllerTest, TwoPagesCoinsAddUp) {
    SaveData otherSave = defaultSave();
    RecordingDom otherDom;
    RaceController other{ControllerEnv{store, clock, sound, window, otherSave, {}}};
    Screens otherScreens{otherDom, clock, otherSave, other.actions(), ScreenEnv{}};
    other.attach(otherScreens);
    ctrl.saved().load();
    other.saved().load();

    ctrl.play(0);
    other.play(0);
    finish(1, 60, 10, 10);  // 60 + 10 coins
    Race& race = *other.race();
    race.state = RaceState::done;
    race.p.place = 2;
    race.p.finished = 65;
    race.p.coins = race.p.crystals = 5;
    other.finishRace();  // 40 + 5 coins
    EXPECT_EQ(otherSave.coins, 115);
    EXPECT_EQ(otherSave.races, 2);
    EXPECT_EQ(otherSave.crystals, 15);
    EXPECT_EQ(otherSave.place.at(0), 1);  // the better place, from the first page
    EXPECT_EQ(loadSave(store), otherSave);

    otherScreens.click("perk", "hull");  // 90 of the 115
    screens.click("perk", "hull");       // the second level, 200, is beyond the 25 left
    EXPECT_EQ(save, otherSave);
    EXPECT_EQ(save.spent, 90);
    EXPECT_EQ(perkLevel(save, "hull"), 1);
}

TEST_F(ControllerTest, CountsAtTheirBoundStayThere) {
    save.coins = save.crystals = save.wins = save.races = maxCount;
    ctrl.play(0);
    finish(1, 50, 5, 5);
    EXPECT_EQ(std::vector({save.coins, save.crystals, save.wins, save.races}), std::vector(4, maxCount));
}

TEST_F(ControllerTest, PlacesTimesAndOpenedTracks) {
    struct Step {
        int place;
        double time;
        bool newTrack, best;
        int bestPlace;
    };
    // Track 0 again and again. First finish 3rd opens the next track and records its time
    // without a best; a later 2nd improves the place but opens nothing; a slower 1st adds a
    // win but no best time; a faster 5th is a best time that keeps the best place.
    for (auto s : {Step{3, 90, true, false, 3}, Step{2, 85, false, true, 2}, Step{1, 88, false, false, 1},
                   Step{5, 80, false, true, 1}}) {
        raceTo(0, s.place, s.time);
        EXPECT_EQ(save.place.at(0), s.bestPlace);
        EXPECT_EQ(uiText().find("New track open!") != std::string::npos, s.newTrack) << s.place;
        EXPECT_EQ(uiText().find("New best time!") != std::string::npos, s.best) << s.place;
    }
    EXPECT_EQ(save.time.at(0), 80);
    EXPECT_EQ(save.wins, 1);
    EXPECT_TRUE(isTrackOpen(save, 1));
}

TEST_F(ControllerTest, WinningTheLastTrackOpensNothing) {
    raceTo(11, 1, 100);
    EXPECT_EQ(uiText().find("New track open!"), std::string::npos);
    EXPECT_NE(uiText().find("Race again"), std::string::npos);  // no next track after the last
    EXPECT_EQ(points, std::vector<int>{8});
}

TEST_F(ControllerTest, DailyRecordPerUtcDay) {
    save.daily = {"2026-12-15", 50, 4};  // yesterday's record is replaced
    ctrl.daily();
    finish(1, 70, 9, 9);
    EXPECT_EQ(save.daily.day, "2026-12-16");
    EXPECT_EQ(save.daily.plays, 1);
    EXPECT_EQ(save.daily.best, 70);
    EXPECT_EQ(save.coins, 9);  // no place coins on the daily sprint
    clock.advance(resultsDelayMs);
    EXPECT_NE(uiText().find("New best time!"), std::string::npos);
    EXPECT_NE(uiText().find("Sprint done"), std::string::npos);

    ctrl.restart();
    finish(1, 75);
    clock.advance(resultsDelayMs);
    EXPECT_EQ(save.daily.plays, 2);
    EXPECT_EQ(save.daily.best, 70);
    EXPECT_EQ(uiText().find("New best time!"), std::string::npos);
    EXPECT_EQ(points, (std::vector<int>{12, 12}));
    EXPECT_EQ(sound.count("win"), 2);
    EXPECT_EQ(save.wins, 0);
}

TEST_F(ControllerTest, ResultsComeAfterTheDelayThenTheRaceIsDroppedButItsDefKept) {
    ctrl.play(0);
    finish(2, 90, 3, 3);
    EXPECT_TRUE(ctrl.ended());
    EXPECT_TRUE(ctrl.race());
    EXPECT_FALSE(screens.isOpen());
    clock.advance(resultsDelayMs - 1);
    EXPECT_FALSE(screens.isOpen());
    clock.advance(1);
    EXPECT_TRUE(screens.isOpen());
    EXPECT_FALSE(ctrl.race());
    ASSERT_TRUE(ctrl.def());
    EXPECT_NE(uiText().find("2nd place!"), std::string::npos);
    EXPECT_NE(uiText().find("+43"), std::string::npos);  // 40 for 2nd + 3 picked up
    EXPECT_TRUE(dom.isHidden("hud"));
    // The rivals, near the start when the player crossed the line here, raced home undrawn:
    // every ship of the standings has a time.
    const std::string text = uiText();
    for (std::string_view ship : {"You", "Kestrel", "Nimbus", "Vela", "Orrin", "Zephyr"})
        EXPECT_NE(text.find(ship), std::string::npos) << ship;
    EXPECT_EQ(text.find("—"), std::string::npos) << text;

    dom.click("screens", "next");
    ASSERT_TRUE(ctrl.race());
    EXPECT_EQ(ctrl.race()->def.index, 1);
}

TEST_F(ControllerTest, ARaceStartedBeforeTheResultsKeepsTheScreenToItself) {
    ctrl.play(0);
    finish(1, 80);
    ctrl.play(1);
    clock.advance(resultsDelayMs);
    ASSERT_TRUE(ctrl.race());
    EXPECT_EQ(ctrl.race()->def.index, 1);
    EXPECT_FALSE(screens.isOpen());
    EXPECT_FALSE(dom.isHidden("hud"));
}

TEST_F(ControllerTest, TitlesOfTheResults) {
    struct Case {
        int place;
        bool daily;
        const char* title;
    };
    for (auto c : {Case{1, false, "You won!"}, Case{2, false, "2nd place!"}, Case{3, false, "3rd place!"},
                   Case{5, false, "5th place"}, Case{1, true, "Sprint done"}})
        EXPECT_EQ(resultTitle(RaceResult{.place = c.place, .daily = c.daily}), c.title);
}

TEST_F(ControllerTest, EveryStartCountsAndWrites) {
    ctrl.play(0);
    ctrl.pause();
    ctrl.restart();
    ctrl.quit();
    ctrl.resumeSaved();
    EXPECT_EQ(save.races, 3);
    EXPECT_EQ(loadSave(store).races, 3);
}

TEST_F(ControllerTest, SteeringHintOnlyBeforeTrackZeroHasAPlace) {
    ctrl.play(0);
    clock.advance(steerHintDelayMs);
    EXPECT_NE(dom.textOf("toasts").find("Hold left or right to steer."), std::string::npos);

    save.place[0] = 4;
    ctrl.play(0);
    clock.advance(Toasts::removeMs);
    ctrl.play(0);
    clock.advance(steerHintDelayMs);
    EXPECT_EQ(dom.textOf("toasts"), "");
}

}  // namespace
}  // namespace zl::test
