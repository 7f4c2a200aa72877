// The game server's accounts and what one synchronisation does to them: reading a request,
// refusing bad input, and merging the request into the account. Pure functions over records, so
// every rule of the exchange is tested without a socket or a database.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zl::server {

// Points and claimed reward tiers of one season occurrence (key as in "winter-2026").
struct SeasonProgress {
    int64_t pts = 0;
    std::vector<int> free;  // tier indexes 0..9, in claiming order
    std::vector<int> prem;
};

// The daily gift's state: the day key of the last claimed gift ("" when none).
struct DailyRecord {
    std::string last;
    int64_t step = 0;
    int64_t total = 0;
};

// What one player key holds. Gems are shared by every game of the family that syncs the key.
struct Account {
    int64_t gems = 0;  // never below 0
    std::vector<std::string> inv;
    std::map<std::string, SeasonProgress> seasons;
    DailyRecord daily;
};

struct SyncRequest {
    std::string game;
    std::string player;
    std::string device;
    int64_t delta = 0;  // gems to add; negative when the device spent more than it gained
    int64_t seq = 0;    // the device's sequence number for this game, from 1
    std::vector<std::string> inv;
    std::map<std::string, SeasonProgress> seasons;
    DailyRecord daily;
    bool join = false;  // joining the account of a typed key: the key must exist
};

// The last synchronisation applied for one player, device and game: a request that repeats its
// seq is a retry whose answer was lost, and adds only what it carries beyond `delta`.
struct SyncMark {
    int64_t seq = 0;
    int64_t delta = 0;
};

// A request refused: the HTTP status and a short reason for the JSON error body.
struct Refusal {
    int status = 400;
    std::string error;
};

// The daily hello: game, platform kind, and whether this is the first hello of the game on
// the device.
struct Hello {
    std::string game;
    std::string platform;
    bool firstOnDevice = false;
};

// Limits of one request and of an account; beyond them a request is refused whole.
inline constexpr int64_t maxGemsDelta = 1'000'000'000;
inline constexpr int64_t maxGems = int64_t(1) << 50;
inline constexpr int64_t maxSeq = (int64_t(1) << 53) - 1;  // exact in the game's own numbers
inline constexpr int64_t maxPoints = 1'000'000'000;
inline constexpr size_t maxItems = 2000;
inline constexpr size_t maxSeasons = 400;

bool isPlayerKey(std::string_view text);
bool isDeviceId(std::string_view text);
bool isGameId(std::string_view text);

std::variant<SyncRequest, Refusal> parseSyncRequest(std::string_view body);
std::variant<Hello, Refusal> parseHello(std::string_view body);

// The account after `request`, given the account as stored and the mark of the request's player,
// device and game (none when that device never synced this account for the game). A seq below
// the mark is refused (409), except 1: a count that starts again (a join, or a device whose game
// record was reset) is a fresh start, and refusing it would shut that device out for good.
struct SyncApplied {
    Account account;
    SyncMark mark;
};
std::variant<SyncApplied, Refusal> applySync(const Account& account, const std::optional<SyncMark>& mark,
                                            const SyncRequest& request);

// The answer's JSON: gems, inv, seasons, daily.
std::string syncAnswer(const Account& account);
// An account's stored form beside its gems (inv, seasons and daily as JSON), and back. A stored
// text that cannot be read gives an empty account part rather than a crash.
std::string accountDocument(const Account& account);
Account readAccountDocument(int64_t gems, std::string_view document);

// A JSON error body: {"error": reason}.
std::string errorBody(std::string_view reason);

}  // namespace zl::server
