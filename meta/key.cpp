// Player key, device id, display and parsing, and the synchronisation's request and merge.
#include "meta/key.h"

#include <algorithm>
#include <iterator>
#include <utility>


namespace zl {

using json = nlohmann::ordered_json;

namespace {

bool inAlphabet(char c) { return keyAlphabet.find(c) != std::string_view::npos; }
using protocol::countMax;
bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

template <typename Pred>
bool allOf(std::string_view text, std::size_t size, Pred pred) {
    // The length is compared first, so text of another size is refused without looking at its
    // characters.
    return text.size() == size && std::all_of(text.begin(), text.end(), pred);
}

// The stored value as repair reads it (stored mended when it differs), else a new one made by make
// and stored; empty when the store fails either way.
template <typename Repair, typename Make>
std::string storedOrMade(Store& store, std::string_view key, Repair repair, Make make) {
    StoreRead read = store.get(key);
    // A failed read is not a missing value: making a new one here could replace a good key that
    // merely could not be read. Only missing or unrepairable values go on to make.
    if (read.status == StoreStatus::failed) return {};
    if (read.status == StoreStatus::ok)
        if (std::optional<std::string> value = repair(read.text)) {
            if (*value != read.text) store.set(key, *value);  // a failed write mends it again next time
            return *value;
        }
    std::string made = make();
    // A value that could not be stored is not handed out, since the next call would make a
    // different one.
    return store.set(key, made) ? made : std::string();
}

std::string_view trimSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Sets n to itself clamped into [low, high]; true when that changed it.
bool clampInto(int& n, long long low, long long high) {
    // Clamped as long long, so the bounds need no narrowing first; the result lies between them
    // and must fit an int.
    const int clamped = static_cast<int>(std::clamp<long long>(n, low, high));
    // exchange stores the clamped value and returns the old one for the comparison.
    return std::exchange(n, clamped) != clamped;
}

}  // namespace

std::string randomKeyText(RandomBytes& random, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    random.fill(bytes.data(), bytes.size());
    std::string text;
    // 256 is a multiple of 32, so with evenly spread bytes each of the 32 characters is equally
    // likely.
    for (std::uint8_t b : bytes) text += keyAlphabet[b % 32];
    return text;
}

std::optional<std::string> repairStoredKey(std::string_view stored) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = trimSpace(stored);
    // Trimmed a second time because white space may also follow the byte order mark.
    if (text.starts_with(byteOrderMark)) text = trimSpace(text.substr(byteOrderMark.size()));
    std::string key(text);
    // Only ASCII capitals are lowered, independent of the locale; isPlayerKey then judges the
    // mended text.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!isPlayerKey(key)) return std::nullopt;
    return key;
}

std::string playerKey(Store& store, RandomBytes& random) {
    return storedOrMade(store, playerKeyKey, repairStoredKey, [&] { return "qk_" + randomKeyText(random, 20); });
}

// Unlike playerKey this only reads: it neither makes a key nor writes the mended form back.
// Missing, unreadable and failed all give an empty string.
std::string storedPlayerKey(Store& store) {
    StoreRead read = store.get(playerKeyKey);
    if (read.status != StoreStatus::ok) return {};
    return repairStoredKey(read.text).value_or("");
}

// A key is lost when its stored text is beyond repair, or when it is missing although the key was
// switched on. A failed read does not count as lost.
bool playerKeyLost(Store& store) {
    StoreRead read = store.get(playerKeyKey);
    if (read.status == StoreStatus::ok) return !repairStoredKey(read.text);
    return read.status == StoreStatus::missing && keyActive(store);
}

std::string deviceId(Store& store, RandomBytes& random) {
    // An id is either valid as it stands or replaced; nothing is mended.
    return storedOrMade(
        store, deviceIdKey,
        [](std::string_view id) { return protocol::isDeviceId(id) ? std::optional<std::string>(id) : std::nullopt; },
        [&] { return randomKeyText(random, 12); });
}

std::string keyDisplay(std::string_view key) {
    // Drops the three-character prefix, such as "qk_". The min is there because substr throws when
    // it starts past the end of a shorter key.
    std::string body(key.substr(std::min<std::size_t>(3, key.size())));
    for (char& c : body)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Both key lengths come out as four groups: 20 characters in fives, 24 in sixes.
    const std::size_t group = body.size() == 20 ? 5 : 6;
    std::string out = "QUV";
    for (std::size_t i = 0; i < body.size(); i += group) out += '-' + body.substr(i, group);
    return out;
}

std::optional<std::string> parseKey(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // A leading "quv" (after any white space) is the display form's prefix, taken off once.
    const std::size_t first = s.find_first_not_of(" \t\n\r\f\v");
    // Must happen before the loop below, which would turn the "u" into "v" and count the prefix as
    // part of the body.
    if (first != std::string::npos && s.compare(first, 3, "quv") == 0) s.erase(first, 3);
    std::string body;
    for (char c : s) {
        if (isSpace(c) || c == '-' || c == '_' || c == '.') continue;
        // Characters easily mistaken for one another are read as one: o as 0, i and l as 1, u as
        // v.
        if (c == 'o') c = '0';
        else if (c == 'i' || c == 'l') c = '1';
        else if (c == 'u') c = 'v';
        body += c;
    }
    // The length decides the kind of key. "QUV-" and four groups of five lose prefix and dashes,
    // leave 20 characters and get "qk_" in front.
    if (allOf(body, 20, inAlphabet)) return "qk_" + body;
    if (allOf(body, 24, isLowerAlnum)) return "qp_" + body;
    return std::nullopt;
}

bool keyActive(Store& store) {
    StoreRead read = store.get(keyOnKey);
    // Only the exact text "1" counts as on; a missing value or a failed read is off.
    return read.status == StoreStatus::ok && read.text == "1";
}

void activateKey(Store& store) { store.set(keyOnKey, "1"); }

void adoptKey(Store& store, std::string_view key) {
    // The key goes in before the flag, so a stop between the two does not switch on a key not yet
    // written.
    store.set(playerKeyKey, key);
    activateKey(store);
}

// Brings the record within the protocol's limits and tells whether anything had to change.
bool repairForSync(MetaRecord& r) {
    // Every clamp runs: |= rather than a short-circuiting ||.
    bool changed = clampInto(r.gems, 0, countMax);
    changed |= clampInto(r.pend, -countMax, countMax);
    changed |= clampInto(r.seq, 0, countMax);
    const std::size_t items = r.inv.size();
    // Malformed ids go first, so they take no places from valid ones when the list is cut to
    // maxItems. The size comparison below covers both steps.
    std::erase_if(r.inv, [](const std::string& id) { return !protocol::isItemId(id); });
    if (r.inv.size() > protocol::maxItems) r.inv.resize(protocol::maxItems);
    changed |= r.inv.size() != items;
    changed |= std::erase_if(r.seasons, [](const auto& entry) { return !protocol::isSeasonKey(entry.first); }) > 0;
    while (r.seasons.size() > protocol::maxSeasons) r.seasons.erase(std::prev(r.seasons.end())), changed = true;
    for (auto& [key, season] : r.seasons) changed |= clampInto(season.pts, 0, countMax);
    if (!r.daily.last.empty() && !protocol::isDayKey(r.daily.last)) r.daily.last.clear(), changed = true;
    // The step stays within the index range of dailyGifts.
    changed |= clampInto(r.daily.step, 0, protocol::dailySteps - 1);
    changed |= clampInto(r.daily.total, 0, countMax);
    return changed;
}

int nextSyncId(const MetaRecord& r) {
    // A request still out may carry a higher id than the last one answered: seq 7 with out 8 gives
    // 9. At countMax the count starts again at 1.
    const int used = std::max(r.seq, r.out ? r.out->id : 0);
    return used < countMax ? used + 1 : 1;
}

protocol::SyncRequest syncRequest(const MetaRecord& r, std::string_view game, int id,
                                  std::optional<std::string_view> joinKey, std::string_view player,
                                  std::string_view device) {
    protocol::SyncRequest request;
    request.game = std::string(game);
    // A synced record sends only its unsent change, one never synced its whole balance: with 120
    // gems and pend 20 that is 20 or 120.
    request.delta = r.synced ? r.pend : r.gems;
    request.id = id;
    request.inv = r.inv;
    for (const auto& [key, season] : r.seasons) request.seasons.emplace(key, season);
    request.daily = r.daily;
    request.join = joinKey.has_value();
    request.player = std::string(joinKey ? *joinKey : player);
    request.device = std::string(device);
    // Gems move only when a synced record changes from one key to a different one.
    if (joinKey && r.synced && !player.empty() && *joinKey != player) {
        request.from = std::string(player);
        // pend already travels as delta, so it is taken out here: 120 gems with pend 20 move 100.
        request.move = std::clamp<long long>(static_cast<long long>(r.gems) - r.pend, 0, countMax);
    }
    return request;
}

void mergeSyncAnswer(MetaRecord& r, const protocol::SyncAnswer& answer, int sentPend, int id,
                     const CatalogueLookup& lookup) {
    // What is left in pend changed while the sync was under way: it goes with the next one.
    r.pend = static_cast<int>(std::clamp<long long>(static_cast<long long>(r.pend) - sentPend, -countMax, countMax));
    // Say 20 was sent and 5 more came in meanwhile: pend falls from 25 to 5, and an answer of 120
    // gems gives 125.
    r.gems = static_cast<int>(std::clamp<long long>(answer.gems + r.pend, 0, countMax));
    r.synced = true;
    r.seq = id;
    r.out.reset();

    // Items are only added, never removed. Ids the lookup does not know are passed over, and
    // without a lookup none are added.
    for (const std::string& item : answer.inv)
        if (std::find(r.inv.begin(), r.inv.end(), item) == r.inv.end() && lookup && lookup(item)) r.inv.push_back(item);
    for (const auto& [key, server] : answer.seasons) protocol::mergeSeason(seasonRecord(r, key), server);
    // Only the DailyGift part is assigned, and only when the server's gift is the later one.
    if (protocol::laterDaily(r.daily, answer.daily)) static_cast<protocol::DailyGift&>(r.daily) = answer.daily;
}

std::string syncSig(const MetaRecord& r) {
    // The bars keep neighbouring numbers apart: pend 1 with 12 items must not read like pend 11
    // with 2.
    return std::to_string(r.pend) + '|' + std::to_string(r.inv.size()) + '|' + seasonsToJson(r.seasons).dump() +
           '|' + r.daily.last;
}

}  // namespace zl
