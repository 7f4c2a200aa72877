// The player key and the device id (made from the platform's random bytes, kept in the store),
// the key's display form and the reading of a typed key, and the pure half of the cloud
// synchronisation: the record repaired to the wire's grammar, the request of a logical sync, and
// how its answer is merged into the meta store's record. Sending it is sync.h's business.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "meta/catalogue.h"
#include "meta/store.h"
#include "platform/random_bytes.h"
#include "platform/store.h"
#include "protocol/sync.h"

namespace zl {

using protocol::keyAlphabet;
using protocol::isPlayerKey;  // "qk_" and 20 characters of keyAlphabet, or the older "qp_" and 24 of a-z and 0-9

// Shared by the games of the family on one origin: no game id in these keys.
inline constexpr std::string_view playerKeyKey = "quolma.player";
inline constexpr std::string_view deviceIdKey = "quolma.device";
inline constexpr std::string_view keyOnKey = "quolma.keyon";  // "1": synchronisation on

// count characters of keyAlphabet, one per random byte (byte mod 32).
std::string randomKeyText(RandomBytes& random, std::size_t count);

// A stored key as a careless device may have kept it: white space around it, a byte-order mark in
// front, capitals. Look-alikes are not mapped as in a typed key: an older key may hold i, l, o and
// u, and mapping them would name another account. None when it is still no key.
std::optional<std::string> repairStoredKey(std::string_view stored);
// The device's player key, made and stored on first need; empty when the store cannot be used. A
// stored key that repairStoredKey mends is stored mended; one beyond repair is replaced.
std::string playerKey(Store& store, RandomBytes& random);
// The stored key, mended; empty when none is stored or it is beyond repair. Makes none.
std::string storedPlayerKey(Store& store);
// True when the account of the device's key is out of reach: the store holds a key beyond repair,
// or none while the key is on. The key made in its place starts a new account.
bool playerKeyLost(Store& store);
// The device id (12 characters of keyAlphabet), made and stored on first need; empty likewise.
std::string deviceId(Store& store, RandomBytes& random);

// "QUV-" and the key's characters after its prefix in capitals, in groups of five (a current
// key) or six (an older key), joined with "-".
std::string keyDisplay(std::string_view key);
// A typed key in its stored form, forgiving case, spaces, separators, a leading "QUV" and the
// look-alikes O (zero), I and L (one) and U (v); none when it cannot be a key.
std::optional<std::string> parseKey(std::string_view text);

bool keyActive(Store& store);  // false also when the store cannot be read
void activateKey(Store& store);
void adoptKey(Store& store, std::string_view key);  // the joined key, switched on

// Brings the record within the protocol's grammar and limits before a sync is made of it,
// dropping only what is bad: item ids and season keys off the grammar, items and seasons beyond
// the limits (the last ones), a daily day that is no day key; counts are clamped into range.
// True when something changed (the caller saves).
bool repairForSync(MetaRecord& record);

// The id of the next logical sync: one above every id used. Past the protocol's range it starts at
// 1 again, and the server's refusal names the last id it applied, which the next attempt follows.
int nextSyncId(const MetaRecord& record);

// The request of logical sync id. It carries the gems new to the ledger: pend, or the whole
// balance on the first synchronisation of a key. A join of a synchronised device also names the
// key it leaves and the gems that account had acknowledged (the balance less pend): those move
// with the device, so they are counted in one account only and the player keeps them.
protocol::SyncRequest syncRequest(const MetaRecord& record, std::string_view game, int id,
                                  std::optional<std::string_view> joinKey, std::string_view player,
                                  std::string_view device);

// Merges the answer of the outgoing sync (id, made when pend was sentPend) into the record: the
// gems changed since it was made stay pending, the balance stays within 0..countMax, items the
// catalogue does not know are skipped, season points take the larger value and claims are
// united, and the daily record is the answer's when its day is later. The sync is settled (out is
// cleared, seq := id). The caller saves.
void mergeSyncAnswer(MetaRecord& record, const protocol::SyncAnswer& answer, int sentPend, int id,
                     const CatalogueLookup& lookup);

// The record's signature for "changed since the last synchronisation":
// pend | the number of owned items | the seasons' JSON | the daily gift's last day.
std::string syncSig(const MetaRecord& record);

}  // namespace zl
