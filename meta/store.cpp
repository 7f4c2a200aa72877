// MetaStore: the stored record's form, its merge over the defaults, and the store's operations.
// A stored member of the wrong type is damage, not data: it takes its default (a list or map entry
// of the wrong type is dropped), so one bad member never costs the rest of the record:
//   gems    a whole number of 0 or more, else 0      inv      texts of a list, each once, else empty
//   eq      the text entries of a map, else empty     fx       a text, else "auto"
//   daily   a map: last a text, step a whole number (dailyStep), total a whole number >= 0
//   seasons the map entries that are maps: pts a whole number >= 0, free/prem tier indexes 0..9
//           of a list, each once
//   pend    a whole number, else 0                    synced   a boolean, else false
//   seq     a whole number of 0 or more, else 0
//   out     a map with every member of its kind (id a whole number of 1 or more), else none
#include "meta/store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "platform/json_numbers.h"
#include "platform/json_read.h"
#include "platform/record_codec.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

using codec::Member;
using codec::Table;

// A count (gems, points, totals): a whole number of 0 or more, else its default 0.
const auto storedCount = codec::wholeIn(0, INT_MAX);

// A stored tier list: its entries that are tier indexes, each once; anything else is dropped.
template <class R>
std::function<std::string(const json&, R&)> storedTiers(std::vector<int> protocol::SeasonProgress::*at) {
    return [at](const json& list, R& s) -> std::string {
        if (!list.is_array()) return "";
        std::vector<int>& tiers = s.*at;
        for (const json& entry : list) {
            auto index = codec::wholeIn(0, protocol::tierCount - 1)(entry);
            if (index && std::find(tiers.begin(), tiers.end(), *index) == tiers.end()) tiers.push_back(*index);
        }
        return "";
    };
}

// The wire's season and daily gift, read leniently, with the members this version does not know.
const Table<SeasonRecord> seasonTable = Table<SeasonRecord>::over(protocol::seasonTable(), &SeasonRecord::extra)
                                            .reading("free", storedTiers<SeasonRecord>(&SeasonRecord::free))
                                            .reading("prem", storedTiers<SeasonRecord>(&SeasonRecord::prem));

const Table<DailyGiftRecord> dailyTable =
    Table<DailyGiftRecord>::over(protocol::dailyTable(), &DailyGiftRecord::extra)
        .reading("last",
                 [](const json& v, DailyGiftRecord& d) -> std::string {
                     if (auto last = codec::text(v)) d.last = std::move(*last);
                     return "";
                 })
        .reading("step", [](const json& v, DailyGiftRecord& d) -> std::string {
            if (auto step = codec::whole(v)) d.step = dailyStep(*step);
            return "";
        });

const Table<OutgoingSync> outgoingTable({
    codec::field<OutgoingSync>("id", &OutgoingSync::id, codec::wholeIn(1, INT_MAX)),
    codec::field<OutgoingSync>("pend", &OutgoingSync::pend, codec::whole),
    codec::field<OutgoingSync>("join", &OutgoingSync::join, codec::text),
    codec::field<OutgoingSync>("body", &OutgoingSync::body, codec::text),
    codec::field<OutgoingSync>("refused", &OutgoingSync::refused, codec::text),
    codec::field<OutgoingSync>("sig", &OutgoingSync::sig, codec::text),
});

// Each text once, at its first place.
std::vector<std::string> uniqueTexts(const json& list) {
    std::vector<std::string> texts;
    std::unordered_set<std::string_view> seen;
    for (const json& entry : list)
        if (entry.is_string() && seen.insert(entry.get_ref<const std::string&>()).second)
            texts.push_back(entry.get<std::string>());
    return texts;
}

const Table<MetaRecord> metaTable({
    // Read before the table: a record of another version is not merged at all.
    {"v", [](const MetaRecord& r) -> std::optional<json> { return r.v; },
     [](const json&, MetaRecord&) { return std::string(); }},
    codec::field<MetaRecord>("gems", &MetaRecord::gems, storedCount),
    {"inv", [](const MetaRecord& r) -> std::optional<json> { return r.inv; },
     [](const json& v, MetaRecord& r) -> std::string {
         if (v.is_array()) r.inv = uniqueTexts(v);
         return "";
     }},
    codec::mapField<MetaRecord>("eq", &MetaRecord::eq, codec::anyKey, codec::text),
    codec::field<MetaRecord>("fx", &MetaRecord::fx, codec::text),
    codec::recordField<MetaRecord>("daily", &MetaRecord::daily, dailyTable),
    {"seasons", [](const MetaRecord& r) -> std::optional<json> { return seasonsToJson(r.seasons); },
     [](const json& v, MetaRecord& r) -> std::string {
         if (!v.is_object()) return "";
         for (auto& [key, stored] : v.items())
             if (stored.is_object()) seasonTable.merge(stored, r.seasons[key] = SeasonRecord{});
         return "";
     }},
    codec::field<MetaRecord>("pend", &MetaRecord::pend, codec::whole),
    codec::field<MetaRecord>("synced", &MetaRecord::synced, codec::flag),
    codec::field<MetaRecord>("seq", &MetaRecord::seq, storedCount),
    // Whole or not at all: a sync under way is sent again as it was.
    {"out",
     [](const MetaRecord& r) -> std::optional<json> {
         if (!r.out) return std::nullopt;
         return outgoingTable.write(*r.out);
     },
     [](const json& v, MetaRecord& r) -> std::string {
         OutgoingSync out;
         if (std::string reason = outgoingTable.readAll(v, out); !reason.empty()) return reason;
         r.out = std::move(out);
         return "";
     }},
}, &MetaRecord::extra);

// A sum kept inside int: gems and points never wrap around.
int addClamped(int a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

bool contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

bool isCurrentVersion(const json& stored) {
    if (!stored.is_object()) return false;
    auto v = stored.find("v");
    return v != stored.end() && jsonReal(*v) == 1.0;
}

}  // namespace

std::string metaKey(std::string_view game) { return std::string(metaKeyPrefix) + std::string(game); }

int dailyStep(int step) { return ((step % protocol::dailySteps) + protocol::dailySteps) % protocol::dailySteps; }

json seasonsToJson(const std::map<std::string, SeasonRecord, std::less<>>& seasons) {
    json out = json::object();
    for (const auto& [key, s] : seasons) out[key] = seasonTable.write(s);
    return out;
}

json metaToJson(const MetaRecord& r) { return metaTable.write(r); }

MetaRecord metaFromJson(const json& stored) {
    MetaRecord r;
    if (isCurrentVersion(stored)) metaTable.merge(stored, r);  // another version: start afresh
    return r;
}

std::optional<MetaRecord> readMeta(std::string_view text) {
    const json stored = readJson(text);
    if (!isCurrentVersion(stored)) return std::nullopt;
    return metaFromJson(stored);
}

MetaRecord parseMeta(std::string_view text) { return readMeta(text).value_or(MetaRecord{}); }

std::string metaText(const MetaRecord& record) { return metaToJson(record).dump(); }

SeasonRecord& seasonRecord(MetaRecord& record, std::string_view key) {
    auto it = record.seasons.find(key);
    if (it == record.seasons.end()) it = record.seasons.emplace(std::string(key), SeasonRecord{}).first;
    return it->second;
}

MetaStore::MetaStore(Store& store, std::string_view game, CoinHandler addCoins, CatalogueLookup lookup)
    : store_(store), key_(metaKey(game)), addCoins_(std::move(addCoins)), lookup_(std::move(lookup)),
      shared_(store, key_, record_, readMeta, metaText) {
    shared_.load();
}

MetaRecord MetaStore::load() {
    StoreRead read = store_.get(key_);
    if (read.status != StoreStatus::ok) return {};
    return parseMeta(read.text);
}

void MetaStore::save() { shared_.write(); }

bool MetaStore::takeIn() { return shared_.takeIn(); }

bool MetaStore::owns(std::string_view id) const {
    if (std::find(record_.inv.begin(), record_.inv.end(), id) != record_.inv.end()) return true;
    const CatalogueItem* item = lookup_ ? lookup_(id) : nullptr;
    return item && !item->gems;
}

void MetaStore::give(const Reward& reward) {
    takeIn();
    pay(reward);
}

void MetaStore::pay(const Reward& reward) {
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
    takeIn();
    if (gems < 0 || record_.gems < gems) return false;
    record_.gems -= gems;
    record_.pend = addClamped(record_.pend, -static_cast<long long>(gems));
    save();
    return true;
}

void MetaStore::equip(std::string_view slot, std::optional<std::string_view> id) {
    takeIn();
    if (id) record_.eq.insert_or_assign(std::string(slot), std::string(*id));
    else if (auto it = record_.eq.find(slot); it != record_.eq.end()) record_.eq.erase(it);
    save();
}

SeasonRecord& MetaStore::season(std::string_view key) { return seasonRecord(record_, key); }

int MetaStore::addPoints(std::string_view key, double points) {
    takeIn();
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
    takeIn();
    SeasonRecord& s = season(key);
    const RewardTier& tier = track[static_cast<std::size_t>(index)];
    if (s.pts < tier.pts) return std::nullopt;
    if (premium) {
        if (!tier.premium || contains(s.prem, index)) return std::nullopt;
        s.prem.push_back(index);
        pay(*tier.premium);
        return tier.premium;
    }
    if (contains(s.free, index)) return std::nullopt;
    s.free.push_back(index);
    pay(tier.free);
    return tier.free;
}

bool MetaStore::dailyReady(std::string_view today) const { return record_.daily.last != today; }

std::optional<Reward> MetaStore::claimDaily(std::string_view today) {
    takeIn();
    if (!dailyReady(today)) return std::nullopt;
    DailyGiftRecord& d = record_.daily;
    const int step = dailyStep(d.step);
    const Reward gift = Reward::ofGems(dailyGifts[static_cast<std::size_t>(step)]);
    d.last = std::string(today);
    d.step = dailyStep(step + 1);
    d.total = addClamped(d.total, 1);
    pay(gift);
    return gift;
}

}  // namespace zl
