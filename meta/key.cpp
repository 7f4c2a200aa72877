// Player key, device id, display and parsing, and the synchronisation's request and merge.
#include "meta/key.h"

#include <algorithm>
#include <climits>

#include "platform/json_numbers.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

bool inAlphabet(char c) { return keyAlphabet.find(c) != std::string_view::npos; }
bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

template <typename Pred>
bool allOf(std::string_view text, std::size_t size, Pred pred) {
    return text.size() == size && std::all_of(text.begin(), text.end(), pred);
}

// The stored value as repair reads it (stored mended when it differs), else a new one made by make
// and stored; empty when the store fails either way.
template <typename Repair, typename Make>
std::string storedOrMade(Store& store, std::string_view key, Repair repair, Make make) {
    StoreRead read = store.get(key);
    if (read.status == StoreStatus::failed) return {};
    if (read.status == StoreStatus::ok)
        if (std::optional<std::string> value = repair(read.text)) {
            if (*value != read.text) store.set(key, *value);  // a failed write mends it again next time
            return *value;
        }
    std::string made = make();
    return store.set(key, made) ? made : std::string();
}

std::string_view trimSpace(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Appends the entries of from that list lacks, in from's order.
void unite(std::vector<int>& list, const std::vector<int>& from) {
    for (int entry : from)
        if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

}  // namespace

bool isPlayerKey(std::string_view text) {
    if (text.starts_with("qk_")) return allOf(text.substr(3), 20, inAlphabet);
    if (text.starts_with("qp_")) return allOf(text.substr(3), 24, isLowerAlnum);
    return false;
}

std::string randomKeyText(RandomBytes& random, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    random.fill(bytes.data(), bytes.size());
    std::string text;
    for (std::uint8_t b : bytes) text += keyAlphabet[b % 32];
    return text;
}

std::optional<std::string> repairStoredKey(std::string_view stored) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    std::string_view text = trimSpace(stored);
    if (text.starts_with(byteOrderMark)) text = trimSpace(text.substr(byteOrderMark.size()));
    std::string key(text);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!isPlayerKey(key)) return std::nullopt;
    return key;
}

std::string playerKey(Store& store, RandomBytes& random) {
    return storedOrMade(store, playerKeyKey, repairStoredKey, [&] { return "qk_" + randomKeyText(random, 20); });
}

bool playerKeyLost(Store& store) {
    StoreRead read = store.get(playerKeyKey);
    if (read.status == StoreStatus::ok) return !repairStoredKey(read.text);
    return read.status == StoreStatus::missing && keyActive(store);
}

std::string deviceId(Store& store, RandomBytes& random) {
    return storedOrMade(
        store, deviceIdKey,
        [](std::string_view id) { return allOf(id, 12, isLowerAlnum) ? std::optional<std::string>(id) : std::nullopt; },
        [&] { return randomKeyText(random, 12); });
}

std::string keyDisplay(std::string_view key) {
    std::string body(key.substr(std::min<std::size_t>(3, key.size())));
    for (char& c : body)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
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
    if (first != std::string::npos && s.compare(first, 3, "quv") == 0) s.erase(first, 3);
    std::string body;
    for (char c : s) {
        if (isSpace(c) || c == '-' || c == '_' || c == '.') continue;
        if (c == 'o') c = '0';
        else if (c == 'i' || c == 'l') c = '1';
        else if (c == 'u') c = 'v';
        body += c;
    }
    if (allOf(body, 20, inAlphabet)) return "qk_" + body;
    if (allOf(body, 24, isLowerAlnum)) return "qp_" + body;
    return std::nullopt;
}

bool keyActive(Store& store) {
    StoreRead read = store.get(keyOnKey);
    return read.status == StoreStatus::ok && read.text == "1";
}

void activateKey(Store& store) { store.set(keyOnKey, "1"); }

void adoptKey(Store& store, std::string_view key) {
    store.set(playerKeyKey, key);
    activateKey(store);
}

SyncRequest syncRequest(const MetaRecord& r, std::string_view game, std::optional<std::string_view> joinKey,
                        std::string_view player, std::string_view device) {
    SyncRequest request;
    request.game = std::string(game);
    request.delta = r.synced && !joinKey ? r.pend : r.gems;
    request.seq = joinKey ? 1 : (r.seq < INT_MAX ? r.seq + 1 : r.seq);
    request.inv = r.inv;
    request.seasons = r.seasons;
    request.daily = r.daily;
    request.join = joinKey.has_value();
    request.player = std::string(joinKey ? *joinKey : player);
    request.device = std::string(device);
    return request;
}

json syncRequestJson(const SyncRequest& q) {
    json out = json::object();
    out["game"] = q.game;
    out["delta"] = q.delta;
    out["seq"] = q.seq;
    out["inv"] = q.inv;
    out["seasons"] = seasonsToJson(q.seasons);
    out["daily"] = dailyToJson(q.daily);
    out["join"] = q.join;
    out["player"] = q.player;
    out["device"] = q.device;
    return out;
}

std::optional<SyncResponse> readSyncResponse(const json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto gems = answer.find("gems");
    auto inv = answer.find("inv");
    if (gems == answer.end() || inv == answer.end() || !inv->is_array()) return std::nullopt;
    auto balance = jsonWhole(*gems);
    if (!balance) return std::nullopt;

    SyncResponse response;
    response.gems = *balance;
    for (const json& id : *inv)
        if (id.is_string()) response.inv.push_back(id.get<std::string>());
    if (auto it = answer.find("seasons"); it != answer.end() && it->is_object())
        for (auto& [key, s] : it->items())
            if (s.is_object()) response.seasons[key] = seasonFromJson(s);
    if (auto it = answer.find("daily"); it != answer.end() && it->is_object()) {
        auto last = it->find("last");
        if (last != it->end() && last->is_string()) response.daily = dailyFromJson(*it);
    }
    return response;
}

void mergeSyncAnswer(MetaRecord& r, const SyncResponse& answer, int delta, int seq, const CatalogueLookup& lookup) {
    // What is left in pend changed while the request was under way: it goes with the next one.
    r.pend = static_cast<int>(std::clamp<long long>(static_cast<long long>(r.pend) - delta, INT_MIN, INT_MAX));
    r.gems = static_cast<int>(std::clamp<long long>(static_cast<long long>(answer.gems) + r.pend, 0, INT_MAX));
    r.synced = true;
    r.seq = seq;

    for (const std::string& id : answer.inv)
        if (std::find(r.inv.begin(), r.inv.end(), id) == r.inv.end() && lookup && lookup(id)) r.inv.push_back(id);

    for (const auto& [key, server] : answer.seasons) {
        SeasonRecord& local = seasonRecord(r, key);
        local.pts = std::max(local.pts, server.pts);
        unite(local.free, server.free);
        unite(local.prem, server.prem);
    }

    if (answer.daily && answer.daily->last > r.daily.last) {
        r.daily.last = answer.daily->last;
        r.daily.step = answer.daily->step;
        r.daily.total = answer.daily->total;
    }
}

std::string syncSig(const MetaRecord& r) {
    return std::to_string(r.pend) + '|' + std::to_string(r.inv.size()) + '|' + seasonsToJson(r.seasons).dump() +
           '|' + r.daily.last;
}

}  // namespace zl
