// Reading, checking and merging synchronisations (see sync.h). Every number is checked for kind
// and range before it is read: the JSON library would otherwise end the process on a wrong kind.
#include "server/sync.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/json_read.h"

namespace zl::server {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

bool matches(std::string_view text, const std::regex& pattern) {
    return text.size() <= 64 && std::regex_match(text.begin(), text.end(), pattern);
}

// A JSON number with a whole value within [low, high] (3 and 3.0 both qualify).
std::optional<int64_t> whole(const json& value, int64_t low, int64_t high) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        int64_t n = value.get<int64_t>();
        if (n >= low && n <= high) return n;
        return std::nullopt;
    }
    if (value.is_number_unsigned()) {
        uint64_t n = value.get<uint64_t>();
        if (high >= 0 && n <= uint64_t(high) && int64_t(n) >= low) return int64_t(n);
        return std::nullopt;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= double(low) && d <= double(high)) return int64_t(d);
    }
    return std::nullopt;
}

const std::regex itemPattern("[a-z0-9-]{1,64}");
const std::regex seasonKeyPattern("[a-z0-9-]{2,24}-[0-9]{4}");
const std::regex dayPattern("[0-9]{4}-[0-9]{2}-[0-9]{2}");

void addMissing(std::vector<std::string>& into, const std::string& item) {
    if (std::find(into.begin(), into.end(), item) == into.end()) into.push_back(item);
}
void addMissing(std::vector<int>& into, int tier) {
    if (std::find(into.begin(), into.end(), tier) == into.end()) into.push_back(tier);
}

// Readers of the record parts, shared by requests and stored accounts; each gives the reason
// for refusing the part, or "" when it was read.
std::string readItems(const json& value, std::vector<std::string>& items) {
    if (!value.is_array()) return "inv must be a list";
    if (value.size() > maxItems) return "too many items";
    for (const json& item : value) {
        if (!item.is_string() || !matches(item.get_ref<const std::string&>(), itemPattern)) return "bad item id";
        addMissing(items, item.get<std::string>());
    }
    return "";
}

std::string readTiers(const json& record, const char* name, std::vector<int>& tiers) {
    if (!record.contains(name)) return "";
    const json& list = record[name];
    if (!list.is_array() || list.size() > 32) return std::string("bad ") + name + " list";
    for (const json& tier : list) {
        auto index = whole(tier, 0, 9);
        if (!index) return std::string("bad ") + name + " tier";
        addMissing(tiers, int(*index));
    }
    return "";
}

std::string readSeasons(const json& value, std::map<std::string, SeasonProgress>& seasons) {
    if (!value.is_object()) return "seasons must be a map";
    if (value.size() > maxSeasons) return "too many seasons";
    for (const auto& [key, record] : value.items()) {
        if (!matches(key, seasonKeyPattern)) return "bad season key";
        if (!record.is_object()) return "bad season record";
        SeasonProgress progress;
        if (record.contains("pts")) {
            auto pts = whole(record["pts"], 0, maxPoints);
            if (!pts) return "bad season points";
            progress.pts = *pts;
        }
        if (auto error = readTiers(record, "free", progress.free); !error.empty()) return error;
        if (auto error = readTiers(record, "prem", progress.prem); !error.empty()) return error;
        seasons[key] = std::move(progress);
    }
    return "";
}

std::string readDaily(const json& value, DailyRecord& daily) {
    if (!value.is_object()) return "daily must be a record";
    DailyRecord read;
    if (value.contains("last")) {
        const json& last = value["last"];
        if (!last.is_string()) return "bad daily day";
        read.last = last.get<std::string>();
        if (!read.last.empty() && !matches(read.last, dayPattern)) return "bad daily day";
    }
    if (value.contains("step")) {
        auto step = whole(value["step"], 0, 6);
        if (!step) return "bad daily step";
        read.step = *step;
    }
    if (value.contains("total")) {
        auto total = whole(value["total"], 0, maxPoints);
        if (!total) return "bad daily total";
        read.total = *total;
    }
    daily = std::move(read);
    return "";
}

std::optional<json> parseObject(std::string_view body, std::string& error) {
    if (jsonNesting(body) > maxJsonDepth) {
        error = "JSON nested too deep";
        return std::nullopt;
    }
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        error = "body must be a JSON object";
        return std::nullopt;
    }
    return value;
}

std::string readText(const json& record, const char* name, bool (*valid)(std::string_view), std::string& out) {
    if (!record.contains(name) || !record[name].is_string() || !valid(record[name].get_ref<const std::string&>()))
        return std::string("bad ") + name;
    out = record[name].get<std::string>();
    return "";
}

ordered_json partsJson(const Account& account) {
    ordered_json seasons = ordered_json::object();
    for (const auto& [key, progress] : account.seasons)
        seasons[key] = {{"pts", progress.pts}, {"free", progress.free}, {"prem", progress.prem}};
    return {{"inv", account.inv},
            {"seasons", seasons},
            {"daily", {{"last", account.daily.last}, {"step", account.daily.step}, {"total", account.daily.total}}}};
}

}  // namespace

bool isPlayerKey(std::string_view text) {
    static const std::regex pattern("qk_[0-9a-hjkmnp-tv-z]{20}|qp_[a-z0-9]{24}");
    return matches(text, pattern);
}

bool isDeviceId(std::string_view text) {
    static const std::regex pattern("[a-z0-9]{12}");
    return matches(text, pattern);
}

bool isGameId(std::string_view text) {
    static const std::regex pattern("[a-z0-9-]{2,24}");
    return matches(text, pattern);
}

std::variant<SyncRequest, Refusal> parseSyncRequest(std::string_view body) {
    std::string error;
    auto value = parseObject(body, error);
    if (!value) return Refusal{400, error};
    const json& v = *value;
    SyncRequest request;
    auto refuse = [](std::string reason) { return Refusal{400, std::move(reason)}; };
    if (auto e = readText(v, "game", isGameId, request.game); !e.empty()) return refuse(e);
    if (auto e = readText(v, "player", isPlayerKey, request.player); !e.empty()) return refuse(e);
    if (auto e = readText(v, "device", isDeviceId, request.device); !e.empty()) return refuse(e);
    auto delta = v.contains("delta") ? whole(v["delta"], -maxGemsDelta, maxGemsDelta) : std::nullopt;
    if (!delta) return refuse("bad delta");
    request.delta = *delta;
    auto seq = v.contains("seq") ? whole(v["seq"], 1, maxSeq) : std::nullopt;
    if (!seq) return refuse("bad seq");
    request.seq = *seq;
    if (v.contains("inv"))
        if (auto e = readItems(v["inv"], request.inv); !e.empty()) return refuse(e);
    if (v.contains("seasons"))
        if (auto e = readSeasons(v["seasons"], request.seasons); !e.empty()) return refuse(e);
    if (v.contains("daily"))
        if (auto e = readDaily(v["daily"], request.daily); !e.empty()) return refuse(e);
    if (v.contains("join")) {
        if (!v["join"].is_boolean()) return refuse("bad join");
        request.join = v["join"].get<bool>();
    }
    return request;
}

std::variant<Hello, Refusal> parseHello(std::string_view body) {
    std::string error;
    auto value = parseObject(body, error);
    if (!value) return Refusal{400, error};
    const json& v = *value;
    Hello hello;
    if (auto e = readText(v, "g", isGameId, hello.game); !e.empty()) return Refusal{400, "bad g"};
    static const std::regex platforms("windows|android|web");
    if (!v.contains("p") || !v["p"].is_string() || !matches(v["p"].get_ref<const std::string&>(), platforms))
        return Refusal{400, "bad p"};
    hello.platform = v["p"].get<std::string>();
    auto first = v.contains("n") ? whole(v["n"], 0, 1) : std::nullopt;
    if (!first) return Refusal{400, "bad n"};
    hello.firstOnDevice = *first == 1;
    return hello;
}

std::variant<SyncApplied, Refusal> applySync(const Account& account, const std::optional<SyncMark>& mark,
                                            const SyncRequest& request) {
    int64_t added = request.delta;
    if (mark && request.seq == mark->seq) {
        added = request.delta - mark->delta;  // a retry: what was applied the first time stays applied
    } else if (mark && request.seq < mark->seq && !request.join && request.seq != 1) {
        return Refusal{409, "seq already used"};
    }
    SyncApplied out{account, SyncMark{request.seq, request.delta}};
    Account& merged = out.account;
    merged.gems = std::clamp(merged.gems + added, int64_t(0), maxGems);
    for (const std::string& item : request.inv) addMissing(merged.inv, item);
    for (const auto& [key, progress] : request.seasons) {
        SeasonProgress& held = merged.seasons[key];
        held.pts = std::max(held.pts, progress.pts);
        for (int tier : progress.free) addMissing(held.free, tier);
        for (int tier : progress.prem) addMissing(held.prem, tier);
    }
    if (request.daily.last > merged.daily.last) merged.daily = request.daily;
    // Accounts grow only by union; beyond these sizes something is filling them on purpose.
    if (merged.inv.size() > 4 * maxItems || merged.seasons.size() > 4 * maxSeasons)
        return Refusal{422, "account is full"};
    return out;
}

std::string syncAnswer(const Account& account) {
    ordered_json answer = {{"gems", account.gems}};
    answer.update(partsJson(account));
    return answer.dump();
}

std::string accountDocument(const Account& account) { return partsJson(account).dump(); }

Account readAccountDocument(int64_t gems, std::string_view document) {
    Account account;
    account.gems = gems;
    json value = readJson<json>(document);
    if (value.is_discarded() || !value.is_object()) return account;
    // Stored accounts may have grown past a request's limits, so only the kinds are checked here.
    if (value.contains("inv") && value["inv"].is_array())
        for (const json& item : value["inv"])
            if (item.is_string()) account.inv.push_back(item.get<std::string>());
    if (value.contains("seasons") && value["seasons"].is_object())
        for (const auto& [key, record] : value["seasons"].items()) {
            std::map<std::string, SeasonProgress> one;
            if (readSeasons(json{{key, record}}, one).empty()) account.seasons.insert(one.begin(), one.end());
        }
    if (value.contains("daily")) readDaily(value["daily"], account.daily);
    return account;
}

std::string errorBody(std::string_view reason) { return json{{"error", reason}}.dump(); }

}  // namespace zl::server
