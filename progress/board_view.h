// The daily sprint's world board as the game shows it: the board's answer read into a record, the
// results' rank line ("#42 of 1,310 today · top 4 %") and the board screen with today's top ten,
// the player's own row and the two ghosts to race. Pure: the answer comes from the game's board
// client (game/daily_board.h), which hands it to the Screens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/screen_views.h"
#include "race/ghost.h"

namespace zl {

struct BoardEntry {
    long long rank = 0;
    double time = 0;  // finish time, s
    Perks perks{};
    std::string tag{};  // the board's four letters for the player
};

// The answer of the server's board for one day.
struct BoardAnswer {
    long long runs = 0;               // the day's verified runs, one per player
    std::optional<BoardEntry> mine{};  // the player's row, when the player has a verified run
    long long percentile = 0;          // "top 4 %" with mine
    std::vector<BoardEntry> top{};     // the first ten
    std::optional<GhostRecord> leader{}, ahead{};  // the first run, the slowest run faster than mine
};

// None when the text is not such an answer (a record in it that does not read counts as absent).
std::optional<BoardAnswer> readBoardAnswer(std::string_view text);

// What the game knows of today's board: still asking, the answer, or no answer to be had.
struct BoardState {
    enum class Phase { checking, answered, offline };
    Phase phase = Phase::checking;
    std::string day{};  // the UTC day the board is of
    BoardAnswer answer{};
};

inline constexpr std::string_view rankLineId = "daily-rank";
// The results' line under a daily sprint: "Checking your run…", "#42 of 1,310 today · top 4 %",
// "Not on today's board yet" or "Board offline".
std::string rankLine(const ScreenState& s, const BoardState& board);
// The rank the board gives the run just ahead of the player's: its row's when it is among the
// first ten, else the one before the player's (equal times, which would share it, aside).
long long aheadRank(const BoardAnswer& answer);
// The results' rank line and its way to the board.
void pushRankLine(const ScreenState& s, const BoardState& board, ui::Node& screen);

// back: the action of the board's way back ("results" or "menu").
Screen boardScreen(const ScreenState& s, const BoardState& board, std::string_view back);

}  // namespace zl
