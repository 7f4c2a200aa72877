// The player key and the device id (made from the platform's random bytes, kept in the store),
// the key's display form and the reading of a typed key, and the pure half of the cloud
// synchronisation: what a request carries, which answers count, and how an answer is merged into
// the meta store's record. Sending the request is the layer's business.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/catalogue.h"
#include "meta/store.h"
#include "platform/random_bytes.h"
#include "platform/store.h"

namespace zl {

// The digits and the lower-case letters without i, l, o and u: nothing a reader can mistake.
inline constexpr std::string_view keyAlphabet = "0123456789abcdefghjkmnpqrstvwxyz";

// Shared by the games of the family on one origin: no game id in these keys.
inline constexpr std::string_view playerKeyKey = "quolma.player";
inline constexpr std::string_view deviceIdKey = "quolma.device";
inline constexpr std::string_view keyOnKey = "quolma.keyon";  // "1": synchronisation on

// "qk_" and 20 characters of keyAlphabet, or the older "qp_" and 24 of a-z and 0-9.
bool isPlayerKey(std::string_view text);
// count characters of keyAlphabet, one per random byte (byte mod 32).
std::string randomKeyText(RandomBytes& random, std::size_t count);

// A stored key as a careless device may have kept it: white space around it, a byte-order mark in
// front, capitals. Look-alikes are not mapped as in a typed key: an older key may hold i, l, o and
// u, and mapping them would name another account. None when it is still no key.
std::optional<std::string> repairStoredKey(std::string_view stored);
// The device's player key, made and stored on first need; empty when the store cannot be used. A
// stored key that repairStoredKey mends is stored mended; one beyond repair is replaced.
std::string playerKey(Store& store, RandomBytes& random);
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

// What a synchronisation sends: the whole balance on the first synchronisation of a key and when
// joining, else the gems changed here since the last one.
struct SyncRequest {
    std::string game;
    int delta = 0;
    int seq = 0;
    std::vector<std::string> inv;
    std::map<std::string, SeasonRecord, std::less<>> seasons;
    DailyGiftRecord daily;
    bool join = false;
    std::string player;  // the typed key when joining, else the device's key
    std::string device;
};
SyncRequest syncRequest(const MetaRecord& record, std::string_view game, std::optional<std::string_view> joinKey,
                        std::string_view player, std::string_view device);
nlohmann::ordered_json syncRequestJson(const SyncRequest& request);

// A success answer of the game server. One without a whole-number gems or a list inv is no answer.
struct SyncResponse {
    int gems = 0;
    std::vector<std::string> inv;  // the texts of the answer's list
    std::map<std::string, SeasonRecord, std::less<>> seasons;  // its map entries that are maps
    std::optional<DailyGiftRecord> daily;                      // when it is a map with a text last
};
std::optional<SyncResponse> readSyncResponse(const nlohmann::ordered_json& answer);

// Merges an answer into the record after a request that sent delta and seq: the gems changed while
// it was under way stay pending, the balance never goes below 0, items the catalogue does not know
// are skipped, season points take the larger value and claims are united, and the daily record
// is the answer's when its day is later. The caller saves.
void mergeSyncAnswer(MetaRecord& record, const SyncResponse& answer, int delta, int seq,
                     const CatalogueLookup& lookup);

// The record's signature for "changed since the last synchronisation":
// pend | the number of owned items | the seasons' JSON | the daily gift's last day.
std::string syncSig(const MetaRecord& record);

}  // namespace zl
