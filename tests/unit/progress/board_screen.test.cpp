// The daily board on screen: the results' rank line that changes in place as the answer comes,
// the board with its top ten and the player's own row, its ghosts to race, and its way back.
#include <gtest/gtest.h>

#include "progress/board_view.h"
#include "tests/unit/progress/screens_fixture.h"

namespace zl::test {
namespace {

GhostRecord record(double time) { return {.day = "2026-12-16", .seed = 1, .laps = 2, .perks = {}, .time = time, .inputs = {}}; }

BoardState answered(long long mineRank) {
    BoardState b{.phase = BoardState::Phase::answered, .day = "2026-12-16"};
    for (long long rank = 1; rank <= 10; ++rank)
        b.answer.top.push_back({rank, 40 + static_cast<double>(rank), {4, 4, 4, rank == 1 ? 3 : 4}, "TAG" + std::to_string(rank)});
    b.answer.runs = 1310;
    b.answer.mine = BoardEntry{mineRank, 56.25, {1, 0, 2, 0}, "MINE"};
    b.answer.percentile = 4;
    b.answer.leader = record(41);
    b.answer.ahead = record(56);
    return b;
}

class BoardScreen : public ScreensTest {
protected:
    std::vector<double> raced;  // the times of the records raced against
    void SetUp() override {
        screens.act.board = [this] { calls.push_back("board"); };
        screens.act.raceAgainst = [this](const GhostRecord& r) { raced.push_back(r.time); };
    }
    void dailyResults() {
        RaceResult r{.def = dailyTrackDef("2026-12-16"), .place = 1, .time = 56.25, .daily = true, .dailyBest = 56.25};
        screens.showResults(r);
    }
};

TEST_F(BoardScreen, TheRankLineChangesInPlaceUnderADailySprintsResults) {
    screens.setBoard({.phase = BoardState::Phase::checking});
    dailyResults();
    EXPECT_EQ(dom.textOf(rankLineId), "Checking your run…");
    EXPECT_EQ(*dom.attr(rankLineId, "aria-live"), "polite");
    const std::string focused = dom.focused;
    screens.setBoard(answered(42));
    EXPECT_EQ(dom.textOf(rankLineId), "#42 of 1,310 today · top 4 %");
    EXPECT_EQ(dom.focused, focused);  // not rebuilt: focus stays where the player is
    screens.setBoard({.phase = BoardState::Phase::offline});
    EXPECT_EQ(dom.textOf(rankLineId), "Board offline");
}

TEST_F(BoardScreen, TopTenTheOwnRowAndTheGhostsToRace) {
    screens.setBoard(answered(42));
    dailyResults();
    ASSERT_TRUE(tap("Today's board"));
    EXPECT_EQ(calls, std::vector<std::string>{"board"});
    EXPECT_EQ(*dom.attr(Screens::rootId, "data-screen"), "board");
    EXPECT_TRUE(shows("#1 0:41.00 TAG1 E4 W4 B4 H3 Engine 4, Wings 4, Booster 4, Hull 3"));
    EXPECT_TRUE(shows("#10 0:50.00 TAG10"));
    // Below the ten, after a gap.
    EXPECT_TRUE(shows("… #42 0:56.25 MINE")) << shown();
    EXPECT_TRUE(shows("· you E1 W0 B2 H0"));
    EXPECT_EQ(dom.textOf(dom.focused), "Race the ghost of #41");
    ASSERT_TRUE(tap("Race the ghost of #41"));
    EXPECT_EQ(raced, std::vector<double>{56});
    EXPECT_FALSE(screens.isOpen());

    // The leader: the only ghost when the player is second; none to race when first.
    screens.setBoard(answered(2));
    screens.showBoard();
    EXPECT_FALSE(shows("Race the ghost of"));
    ASSERT_TRUE(tap("Race the leader"));
    EXPECT_EQ(raced, (std::vector<double>{56, 41}));
    BoardState first = answered(1);
    first.answer.ahead.reset();
    screens.setBoard(first);
    screens.showBoard();
    EXPECT_FALSE(shows("Race the leader"));
}

TEST_F(BoardScreen, OfflineEmptyAndTheWayBack) {
    dailyResults();
    screens.setBoard({.phase = BoardState::Phase::checking});
    ASSERT_TRUE(tap("Today's board"));
    EXPECT_TRUE(shows("Loading today's board…"));
    screens.setBoard({.phase = BoardState::Phase::offline});  // the answer redraws the board
    EXPECT_TRUE(shows("Board offline."));
    ASSERT_TRUE(tap("Try again"));
    EXPECT_EQ(calls, (std::vector<std::string>{"board", "board"}));
    screens.setBoard({.phase = BoardState::Phase::answered, .day = "2026-12-16"});
    EXPECT_TRUE(shows("No runs on today's board yet. Be the first!"));
    EXPECT_TRUE(screens.back());  // to the results it was opened from
    EXPECT_EQ(*dom.attr(Screens::rootId, "data-screen"), "results");

    screens.showMenu();
    ASSERT_TRUE(tap("Today's board"));
    EXPECT_TRUE(screens.back());
    EXPECT_EQ(*dom.attr(Screens::rootId, "data-screen"), "menu");
}

}  // namespace
}  // namespace zl::test
