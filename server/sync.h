// The game server's accounts and what one synchronisation does to them, over the wire records of
// protocol/: the rules of the two request shapes and the merge into an account. Pure functions
// over records, so every rule of the exchange is tested without a socket or a database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/sync.h"

namespace zl::server {

// What one player key holds: the account as an answer shows it. Gems are shared by every game of
// the family that syncs the key, and stay within 0..protocol::countMax.
using Account = protocol::SyncAnswer;
using protocol::Refusal;
using protocol::SyncRequest;

// The last sync of the older shape applied for one player, device and game: a request that
// repeats its seq is a retry whose answer was lost, and adds only what it carries beyond `delta`.
struct SyncMark {
    int64_t seq = 0;
    int64_t delta = 0;
};

// The daily hello: game, platform kind, and whether this is the first hello of the game on
// the device.
struct Hello {
    std::string game;
    std::string platform;
    bool firstOnDevice = false;
};

// What one account may hold. Accounts grow only by union; beyond these sizes something is filling
// them on purpose. A sync that would grow an account past them is refused (422, which the game
// shows once and does not send again), but one that adds no item and no season is always taken,
// whatever the account holds: no player is shut out of their own gems.
struct AccountQuota {
    size_t items = 4000;
    size_t seasons = 4 * protocol::maxSeasons;
    size_t answerBytes = 256 * 1024;  // the account as a sync's answer writes it
};

std::variant<Hello, Refusal> parseHello(std::string_view body);

// The account with `added` gems and the request's progress merged in, or why it cannot take them.
std::variant<Account, Refusal> mergeInto(Account account, const SyncRequest& request, int64_t added,
                                         const AccountQuota& quota = {});

// The older shape (a seq, no id): the account after `request`, given the account as stored and
// the mark of the request's player, device and game (none when that device never synced this
// account for the game). A seq below the mark is refused (409), except 1: a count that starts
// again (a join, or a device whose game record was reset) is a fresh start.
struct SyncApplied {
    Account account;
    SyncMark mark;
};
std::variant<SyncApplied, Refusal> applySync(const Account& account, const std::optional<SyncMark>& mark,
                                            const SyncRequest& request, const AccountQuota& quota = {});

// The exactly-once shape: what a request does, given the last id applied for its device and game
// (0: none yet) and the digest of that request. Ids may skip (a device's refused syncs use theirs
// up) but never come back; the last id again is a repeat only when it is the same request, so a
// device whose count started afresh is told the last id instead of being answered as if applied.
// `digest` is requestDigest(request), worked out before the request waits for its turn.
enum class IdTurn { apply, repeat, stale };
IdTurn idTurn(int64_t last, std::string_view lastDigest, const SyncRequest& request, std::string_view digest);
std::string requestDigest(const SyncRequest& request);  // the same for the same request, read anew

// What the account a joining device leaves gives up: the gems it had acknowledged as the device
// last saw them, at most what it still holds.
int64_t movedGems(const Account& left, const SyncRequest& join);

// An account's stored form beside its gems (inv, seasons and daily as JSON), and back. A stored
// text that cannot be read gives an empty account part rather than a crash.
std::string accountDocument(const Account& account);
Account readAccountDocument(int64_t gems, std::string_view document);
bool sameParts(const Account& a, const Account& b);  // the stored documents of both are the same

// A JSON error body: {"error": reason}.
std::string errorBody(std::string_view reason);

}  // namespace zl::server
