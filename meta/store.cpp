// MetaStore: the stored record's form, its merge over the defaults, and the store's operations.
// A stored member of the wrong type is damage, not data: it takes its default (a list or map entry
// of the wrong type is dropped), so one bad member never costs the rest of the record:
//   gems    a whole number of 0 or more, else 0      inv      texts of a list, each once, else empty
//   eq      the text entries of a map, else empty     fx       a text, else "auto"
//   daily   a map: last a text, step a whole number (taken mod 7), total a whole number >= 0
//   seasons the map entries that are maps: pts a whole number >= 0, free/prem tier indexes 0..9
//           of a list, each once
//   pend    a whole number, else 0                    synced   a boolean, else false
//   seq     a whole number of 0 or more, else 0
#include "meta/store.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/json_numbers.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

// Members of a stored object that are not in known, in their stored order.
json unknownMembers(const json& object, std::initializer_list<std::string_view> known) {
    json extra = json::object();
    for (auto& [name, value] : object.items())
        if (std::find(known.begin(), known.end(), name) == known.end()) extra[name] = value;
    return extra;
}

void appendExtra(json& out, const json& extra) {
    for (auto& [name, value] : extra.items())
        if (!out.contains(name)) out[name] = value;
}

std::optional<int> wholeMember(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? std::nullopt : jsonWhole(*it);
}

int countMember(const json& object, const char* name) { return std::max(0, wholeMember(object, name).value_or(0)); }

// Tier indexes of a stored list: whole numbers 0..9, each once, in stored order.
std::vector<int> tierList(const json& object, const char* name) {
    std::vector<int> out;
    auto it = object.find(name);
    if (it == object.end() || !it->is_array()) return out;
    for (const json& entry : *it) {
        auto index = jsonWhole(entry);
        if (index && *index >= 0 && *index <= 9 && std::find(out.begin(), out.end(), *index) == out.end())
            out.push_back(*index);
    }
    return out;
}

// A sum kept inside int: gems and points never wrap around.
int addClamped(int a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

bool contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

}  // namespace

std::string metaKey(std::string_view game) { return std::string(metaKeyPrefix) + std::string(game); }

json seasonsToJson(const std::map<std::string, SeasonRecord, std::less<>>& seasons) {
    json out = json::object();
    for (const auto& [key, s] : seasons) {
        json& entry = out[key] = json::object();
        entry["pts"] = s.pts;
        entry["free"] = s.free;
        entry["prem"] = s.prem;
        appendExtra(entry, s.extra);
    }
    return out;
}

json metaToJson(const MetaRecord& r) {
    json out = json::object();
    out["v"] = r.v;
    out["gems"] = r.gems;
    out["inv"] = r.inv;
    json& eq = out["eq"] = json::object();
    for (const auto& [slot, id] : r.eq) eq[slot] = id;
    out["fx"] = r.fx;
    json& daily = out["daily"] = json::object();
    daily["last"] = r.daily.last;
    daily["step"] = r.daily.step;
    daily["total"] = r.daily.total;
    appendExtra(daily, r.daily.extra);
    out["seasons"] = seasonsToJson(r.seasons);
    out["pend"] = r.pend;
    out["synced"] = r.synced;
    out["seq"] = r.seq;
    appendExtra(out, r.extra);
    return out;
}

SeasonRecord seasonFromJson(const json& stored) {
    SeasonRecord s;
    if (!stored.is_object()) return s;
    s.pts = countMember(stored, "pts");
    s.free = tierList(stored, "free");
    s.prem = tierList(stored, "prem");
    s.extra = unknownMembers(stored, {"pts", "free", "prem"});
    return s;
}

DailyGiftRecord dailyFromJson(const json& stored) {
    DailyGiftRecord d;
    if (!stored.is_object()) return d;
    if (auto it = stored.find("last"); it != stored.end() && it->is_string()) d.last = it->get<std::string>();
    d.step = ((wholeMember(stored, "step").value_or(0) % 7) + 7) % 7;
    d.total = countMember(stored, "total");
    d.extra = unknownMembers(stored, {"last", "step", "total"});
    return d;
}

MetaRecord metaFromJson(const json& stored) {
    MetaRecord r;
    if (!stored.is_object()) return r;
    auto v = stored.find("v");
    if (v == stored.end() || jsonReal(*v) != 1.0) return r;  // another version: start afresh

    r.gems = countMember(stored, "gems");
    if (auto it = stored.find("inv"); it != stored.end() && it->is_array())
        for (const json& id : *it)
            if (id.is_string() && std::find(r.inv.begin(), r.inv.end(), id.get_ref<const std::string&>()) == r.inv.end())
                r.inv.push_back(id.get<std::string>());
    if (auto it = stored.find("eq"); it != stored.end() && it->is_object())
        for (auto& [slot, id] : it->items())
            if (id.is_string()) r.eq[slot] = id.get<std::string>();
    if (auto it = stored.find("fx"); it != stored.end() && it->is_string()) r.fx = it->get<std::string>();
    if (auto it = stored.find("daily"); it != stored.end()) r.daily = dailyFromJson(*it);
    if (auto it = stored.find("seasons"); it != stored.end() && it->is_object())
        for (auto& [key, s] : it->items())
            if (s.is_object()) r.seasons[key] = seasonFromJson(s);
    r.pend = wholeMember(stored, "pend").value_or(0);
    if (auto it = stored.find("synced"); it != stored.end() && it->is_boolean()) r.synced = it->get<bool>();
    r.seq = countMember(stored, "seq");
    r.extra = unknownMembers(stored, {"v", "gems", "inv", "eq", "fx", "daily", "seasons", "pend", "synced", "seq"});
    return r;
}

MetaRecord parseMeta(std::string_view text) {
    json stored = json::parse(text, nullptr, false);
    if (stored.is_discarded()) return {};
    return metaFromJson(stored);
}

SeasonRecord& seasonRecord(MetaRecord& record, std::string_view key) {
    auto it = record.seasons.find(key);
    if (it == record.seasons.end()) it = record.seasons.emplace(std::string(key), SeasonRecord{}).first;
    return it->second;
}

MetaStore::MetaStore(Store& store, std::string_view game, CoinHandler addCoins, CatalogueLookup lookup)
    : store_(store), key_(metaKey(game)), addCoins_(std::move(addCoins)), lookup_(std::move(lookup)),
      record_(load()) {}

MetaRecord MetaStore::load() {
    StoreRead read = store_.get(key_);
    if (read.status != StoreStatus::ok) return {};
    return parseMeta(read.text);
}

void MetaStore::save() { store_.set(key_, metaToJson(record_).dump()); }

bool MetaStore::owns(std::string_view id) const {
    if (std::find(record_.inv.begin(), record_.inv.end(), id) != record_.inv.end()) return true;
    const CatalogueItem* item = lookup_ ? lookup_(id) : nullptr;
    return item && !item->gems;
}

void MetaStore::give(const Reward& reward) {
    switch (reward.kind) {
        case Reward::Kind::gems:
            record_.gems = addClamped(record_.gems, reward.amount);
            record_.pend = addClamped(record_.pend, reward.amount);
            break;
        case Reward::Kind::coins:
            if (addCoins_) addCoins_(reward.amount);
            break;
        case Reward::Kind::item:
            if (!owns(reward.item)) record_.inv.push_back(reward.item);
            break;
    }
    save();
}

bool MetaStore::spend(int gems) {
    if (gems < 0 || record_.gems < gems) return false;
    record_.gems -= gems;
    record_.pend = addClamped(record_.pend, -static_cast<long long>(gems));
    save();
    return true;
}

void MetaStore::equip(std::string_view slot, std::optional<std::string_view> id) {
    if (id) record_.eq.insert_or_assign(std::string(slot), std::string(*id));
    else if (auto it = record_.eq.find(slot); it != record_.eq.end()) record_.eq.erase(it);
    save();
}

SeasonRecord& MetaStore::season(std::string_view key) { return seasonRecord(record_, key); }

int MetaStore::addPoints(std::string_view key, double points) {
    SeasonRecord& s = season(key);
    const double rounded = std::floor(points + 0.5);  // 2.5 adds 3
    if (rounded > 0) s.pts = addClamped(s.pts, static_cast<long long>(std::min(rounded, double(INT_MAX))));
    save();
    return s.pts;
}

std::vector<Claimable> MetaStore::claimable(std::string_view key, const std::vector<RewardTier>& track) {
    const SeasonRecord& s = season(key);
    std::vector<Claimable> out;
    for (std::size_t i = 0; i < track.size(); ++i) {
        if (s.pts < track[i].pts) continue;
        const int index = static_cast<int>(i);
        if (!contains(s.free, index)) out.push_back({index, false});
        if (track[i].premium && !contains(s.prem, index)) out.push_back({index, true});
    }
    return out;
}

std::optional<Reward> MetaStore::claim(std::string_view key, const std::vector<RewardTier>& track, int index,
                                       bool premium) {
    if (index < 0 || index >= static_cast<int>(track.size())) return std::nullopt;
    SeasonRecord& s = season(key);
    const RewardTier& tier = track[static_cast<std::size_t>(index)];
    if (s.pts < tier.pts) return std::nullopt;
    if (premium) {
        if (!tier.premium || contains(s.prem, index)) return std::nullopt;
        s.prem.push_back(index);
        give(*tier.premium);
        return tier.premium;
    }
    if (contains(s.free, index)) return std::nullopt;
    s.free.push_back(index);
    give(tier.free);
    return tier.free;
}

bool MetaStore::dailyReady(std::string_view today) const { return record_.daily.last != today; }

std::optional<Reward> MetaStore::claimDaily(std::string_view today) {
    if (!dailyReady(today)) return std::nullopt;
    DailyGiftRecord& d = record_.daily;
    const int step = ((d.step % 7) + 7) % 7;
    const Reward gift = Reward::ofGems(dailyGifts[static_cast<std::size_t>(step)]);
    d.last = std::string(today);
    d.step = (step + 1) % 7;
    d.total = addClamped(d.total, 1);
    give(gift);
    return gift;
}

}  // namespace zl
