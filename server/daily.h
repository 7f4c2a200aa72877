// The daily sprint's world board: what a submitted run is, the check that its inputs give its
// time on that day's track, and the board as the API answers it. A verified run proves that its
// inputs finish the day's track at its time with its perks, not that a person pressed them.
// Pure: storage and routes live elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol/sync.h"
#include "race/ghost.h"

namespace zl::server {

using protocol::Refusal;

// Largest bodies: a submission holds a record of at most maxDailyTicks inputs (at most two
// letters of steering code and a boost tick each), a board question a few names.
inline constexpr std::size_t dailyBodyLimit = 128 * 1024;
inline constexpr std::size_t boardBodyLimit = 1024;
// Five minutes: far beyond any finish of the two-lap sprint, and the most ticks one
// verification drives.
inline constexpr std::size_t maxDailyTicks = 60 * 300;
inline constexpr std::size_t boardTop = 10;

struct DailySubmission {
    std::string game;
    std::string day;     // the UTC day of the sprint, YYYY-MM-DD
    std::string device;
    std::string key;     // the player key, empty when the player has none on
    GhostRecord record;
};

// Whose run it is: the key, or the device without one.
std::string dailyPlayer(const std::string& key, const std::string& device);

// A run as the board keeps it.
struct DailyRun {
    std::string game, day, player;
    std::int64_t ticks = 0;  // the finish tick, countdown included
    double time = 0;         // the race clock at the finish, s
    Perks perks;
    std::string inputs;      // a digest of the inputs the race read: one set stands once per day
    std::string record;      // the record as writeGhost writes it
};

// {game, day, device, player?, run: the record}; strict like every call (400).
std::variant<DailySubmission, Refusal> decodeSubmission(std::string_view body);
// The run when its day is `today` or the day before, its inputs bounded, its perks within their
// levels and a replay of its day's track with them finishes at exactly its time; else why not.
std::variant<DailyRun, Refusal> verifySubmission(const DailySubmission& submission, std::string_view today);
// The day before a YYYY-MM-DD key.
std::string dayBefore(std::string_view day);
// A digest of the inputs from `from` on (those of the countdown move nothing, so they are left out).
std::string inputsDigest(const std::vector<RaceInput>& inputs, std::size_t from);

struct BoardQuestion {
    std::string game, day, player;
};
// {game, day, player? (the key), device?}: one of the two names the player.
std::variant<BoardQuestion, Refusal> decodeBoardQuestion(std::string_view body);

struct BoardRow {
    std::int64_t rank = 0;
    std::int64_t ticks = 0;
    double time = 0;
    Perks perks;
    std::string player;
};

struct DailyBoard {
    std::int64_t runs = 0;              // verified runs of the day, one per player
    std::optional<BoardRow> mine;       // the player's row, when the player has a run
    std::vector<BoardRow> top;          // the first boardTop rows
    std::string leader, ahead;          // records (writeGhost) of the first run and of the slowest
                                        // strictly faster than the player's; empty when none
};

// Equal finish ticks share a rank: the rank of a row is one more than the runs strictly faster.
std::vector<BoardRow> rankRows(std::vector<BoardRow> ordered);

// A player's four letters on the board: an HMAC of its id under the server's secret, in
// consonants only, so no tag spells a word and none names anyone.
std::string playerTag(std::string_view secret, std::string_view player);

// The answer of /api/daily/board; tags stand for the players.
std::string encodeBoard(const DailyBoard& board, std::string_view secret);

}  // namespace zl::server
