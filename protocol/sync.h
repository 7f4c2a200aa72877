// The synchronisation's wire, written once for the game and the game server: the records a sync
// carries, their strict codec, the grammars of keys, ids and day keys, every limit, and the merge
// rules both sides apply. The game adds its pending bookkeeping around it, the server its storage.
//
// Two request shapes share one codec. A request with an `id` is the exactly-once shape: `id`
// numbers the device's logical syncs for one game, the server applies an id only when it is above
// the last one it applied for that device and game, answers the same request with that last id
// again from the account as it stands, and refuses anything else (409, with the last id). A request with a `seq` instead is
// the older shape, which keeps its own rules on the server and is outside that guarantee.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/calendar.h"
#include "platform/record_codec.h"

namespace zl::protocol {

// One range for every count on the wire and in an account: gems, season points, gift totals and
// sync ids all lie in 0..countMax, a delta in -countMax..countMax. It is the game's own int range,
// so nothing the server answers is out of the game's reach.
inline constexpr int64_t countMax = 2147483647;
inline constexpr std::size_t maxItems = 2000;    // ids in one request's inv
inline constexpr std::size_t maxSeasons = 400;   // entries in one request's seasons
inline constexpr std::size_t maxTierList = 32;   // entries of a free or prem list as sent
inline constexpr int tierCount = 10;             // reward tiers 0..9
inline constexpr int dailySteps = 7;             // daily gift steps 0..6
inline constexpr std::size_t maxIdLength = 64;   // item ids

// The digits and the lower-case letters without i, l, o and u: nothing a reader can mistake.
inline constexpr std::string_view keyAlphabet = "0123456789abcdefghjkmnpqrstvwxyz";

bool isPlayerKey(std::string_view text);  // "qk_" + 20 of keyAlphabet, or the older "qp_" + 24 of a-z0-9
bool isDeviceId(std::string_view text);   // 12 of a-z0-9
bool isGameId(std::string_view text);     // 2..24 of a-z0-9 and "-"
bool isItemId(std::string_view text);     // 1..64 of a-z0-9 and "-"
bool isSeasonKey(std::string_view text);  // 2..24 of a-z0-9 and "-", "-", four digits: "winter-2026"
using zl::isDayKey;                       // YYYY-MM-DD with a month 01..12 and a day 01..31
int64_t clampCount(int64_t n);            // into 0..countMax

// Points and claimed reward tiers of one season occurrence.
struct SeasonProgress {
    int pts = 0;
    std::vector<int> free{};  // tier indexes 0..9, each once, in claiming order
    std::vector<int> prem{};
    bool operator==(const SeasonProgress&) const = default;
};
using SeasonMap = std::map<std::string, SeasonProgress, std::less<>>;

// The daily gift: the day key of the last claimed gift ("" when none), the next step, the count.
struct DailyGift {
    std::string last{};
    int step = 0;
    int total = 0;
    bool operator==(const DailyGift&) const = default;
};

// The two records a sync shares with the game's stored record, in wire order, read as the wire
// reads them: a member may be missing, one present must fit (readSome), and the reason a refusal
// names when it does not.
const codec::Table<SeasonProgress>& seasonTable();
const codec::Table<DailyGift>& dailyTable();

struct SyncRequest {
    std::string game;
    std::string player;  // the account: the typed key when joining
    std::string device;
    int64_t delta = 0;   // gems new to the ledger: earned minus spent here and not yet acknowledged
    std::optional<int64_t> id;  // exactly-once shape: the device's logical sync number for the game
    int64_t seq = 0;            // older shape, when id is none
    std::vector<std::string> inv;
    SeasonMap seasons;
    DailyGift daily;
    bool join = false;
    // A join of the exactly-once shape names the key the device leaves and the gems that account
    // had acknowledged as the device last saw them: those move with the device, as far as the old
    // account still holds them, so they are counted in one account only.
    std::string from;
    int64_t move = 0;
    bool operator==(const SyncRequest&) const = default;
};

// A success answer: the account as it stands after the sync.
struct SyncAnswer {
    int64_t gems = 0;
    std::optional<int64_t> id;  // the request's id, for the exactly-once shape
    std::vector<std::string> inv;
    SeasonMap seasons;
    DailyGift daily;
};

// A request refused: the HTTP status, a short reason, and for an id already used the last id the
// server applied for that device.
struct Refusal {
    int status = 400;
    std::string error;
    std::optional<int64_t> last{};
};

std::string encodeRequest(const SyncRequest& request);
// Strict: one JSON object and nothing after it (a NUL byte included), no member twice, every
// member of its grammar and within its limits; anything else is refused whole (400).
std::variant<SyncRequest, Refusal> decodeRequest(std::string_view body);

std::string encodeAnswer(const SyncAnswer& answer);
// The same answer for an account whose parts are already written by encodeParts (as a server
// stores them): they are not written again.
std::string encodeAnswer(int64_t gems, std::optional<int64_t> id, std::string_view parts);
// Strict in its syntax like a request; an account may have grown past a request's limits, so
// within inv and seasons what does not fit the grammar is skipped rather than the whole answer.
// None when it is not an answer: no gems in range, no inv list.
std::optional<SyncAnswer> decodeAnswer(std::string_view body);

// The account parts of an answer (inv, seasons, daily) alone, as a server stores them beside the
// balance, and back: what cannot be read gives an empty part rather than a refusal.
std::string encodeParts(const SyncAnswer& account);
SyncAnswer decodeParts(std::string_view document);

std::string encodeRefusal(const Refusal& refusal);  // {"error": ..., "last": ...}
std::optional<Refusal> decodeRefusal(int status, std::string_view body);

// The account side of the merge rules, shared by the server's accounts and the game's record:
// items and claims are united in first-seen order, points take the larger value, the daily gift
// is the one with the later day.
void addItem(std::vector<std::string>& items, std::string_view id);
void addItems(std::vector<std::string>& items, const std::vector<std::string>& ids);  // each in turn, in linear time
void mergeSeason(SeasonProgress& held, const SeasonProgress& other);
bool laterDaily(const DailyGift& held, const DailyGift& other);  // other replaces held

}  // namespace zl::protocol
