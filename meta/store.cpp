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
//   out     a map with every member of its kind (id a whole number of 1 or more), else none
#include "meta/store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>
#include <cstdint>
#include <functional>

#include "platform/json_numbers.h"
#include "platform/json_read.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

// Members of a stored object that are not in known, in their stored order; null when there are none.
json unknownMembers(const json& object, std::initializer_list<std::string_view> known) {
    json extra;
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

// A count (gems, points, totals): a whole number of 0 or more, else 0.
int countOf(const json& value) { return std::max(0, jsonWhole(value).value_or(0)); }
int countMember(const json& object, const char* name) { return std::max(0, wholeMember(object, name).value_or(0)); }

// One entry of a stored tier list joins the list when it is a whole number 0..9 not yet in it.
void addTier(std::vector<int>& list, const json& entry) {
    auto index = jsonWhole(entry);
    if (index && *index >= 0 && *index <= 9 && std::find(list.begin(), list.end(), *index) == list.end())
        list.push_back(*index);
}

std::vector<int> tierList(const json& object, const char* name) {
    std::vector<int> out;
    auto it = object.find(name);
    if (it == object.end() || !it->is_array()) return out;
    for (const json& entry : *it) addTier(out, entry);
    return out;
}

// A season record's member other than its tier lists: pts, or one we do not know.
void setSeasonMember(SeasonRecord& s, const std::string& name, json value) {
    if (name == "pts") s.pts = countOf(value);
    else s.extra[name] = std::move(value);
}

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

// Each text once, at its first place. Records hold hundreds of items: a small open-addressing
// table of indexes finds repeats without a search per text or an allocation per entry.
std::vector<std::string> uniqueTexts(std::vector<std::string> texts) {
    std::size_t capacity = 16;
    while (capacity < texts.size() * 2) capacity *= 2;
    std::vector<std::size_t> table(capacity, SIZE_MAX);  // index into texts, or SIZE_MAX: free
    std::size_t kept = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::size_t slot = std::hash<std::string_view>{}(texts[i]) & (capacity - 1);
        bool repeat = false;
        for (; table[slot] != SIZE_MAX; slot = (slot + 1) & (capacity - 1))
            if (texts[table[slot]] == texts[i]) {
                repeat = true;
                break;
            }
        if (repeat) continue;
        if (kept != i) texts[kept] = std::move(texts[i]);
        table[slot] = kept++;
    }
    texts.resize(kept);
    return texts;
}

// Reads stored text in one pass. The two members that make most of a well-used record, the list
// of owned items and the seasons, go straight into their records; the rest becomes a small
// document for the member-by-member merge (building everything as a document first would take
// several times as long). The same rules apply either way: addTier, setSeasonMember.
class RecordReader;
bool forwardScalar(nlohmann::detail::json_sax_dom_parser<json>& dom, const json& value, json::string_t* text);

class RecordReader {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<json>;
    json root;                     // the record without inv and seasons
    std::vector<std::string> inv;  // the texts of the inv list; anything else there is dropped
    std::map<std::string, SeasonRecord, std::less<>> seasons;  // the entries that are maps

    RecordReader() : dom_(root, false) {}

    bool null() { return scalar(nullptr, nullptr); }
    bool boolean(bool b) { return scalar(b, nullptr); }
    bool number_integer(json::number_integer_t n) { return scalar(n, nullptr); }
    bool number_unsigned(json::number_unsigned_t n) { return scalar(n, nullptr); }
    bool number_float(json::number_float_t n, const json::string_t&) { return scalar(n, nullptr); }
    bool string(json::string_t& text) { return scalar(nullptr, &text); }
    bool binary(json::binary_t&) { return false; }  // JSON text has none
    bool start_object(std::size_t n) { return open(false, n); }
    bool start_array(std::size_t n) { return open(true, n); }
    bool end_object() { return close(false); }
    bool end_array() { return close(true); }
    bool key(json::string_t& name);
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    enum class Mode {
        document,     // building root (depth_ counts its open containers)
        invValue,     // the next value is inv's
        invList,      // inside inv's list
        seasonsValue, // the next value is seasons'
        seasonsMap,   // inside seasons: a key names a season
        seasonValue,  // the next value is that season's record
        seasonRecord, // inside a season's record: a key names a member
        tiersValue,   // the next value is a tier list (tiers_)
        tierList,     // inside it
        memberValue,  // capturing a season member's value (member_) into captured_
        skip,         // inside something dropped, until skipDepth_ closes; then back to resume_
    };

    // A scalar event: value holds it, or text does for a string.
    bool scalar(json value, json::string_t* text);
    bool open(bool array, std::size_t n);
    bool close(bool array);
    void skipThen(Mode resume) {
        mode_ = Mode::skip;
        skipDepth_ = 1;
        resume_ = resume;
    }
    void endMember() {
        setSeasonMember(*season_, member_, std::move(captured_));
        captured_ = json();
        capture_.reset();
        mode_ = Mode::seasonRecord;
    }

    Dom dom_;
    Mode mode_ = Mode::document;
    Mode resume_ = Mode::document;
    int depth_ = 0;
    int skipDepth_ = 0;
    std::string seasonKey_, member_;
    SeasonRecord* season_ = nullptr;
    std::vector<int>* tiers_ = nullptr;
    json captured_;
    std::optional<Dom> capture_;
    int captureDepth_ = 0;
};

bool RecordReader::key(json::string_t& name) {
    switch (mode_) {
        case Mode::document:
            // A member written twice counts once, with its last value, as in a document.
            if (depth_ == 1 && name == "inv") {
                inv.clear();
                mode_ = Mode::invValue;
            } else if (depth_ == 1 && name == "seasons") {
                seasons.clear();
                mode_ = Mode::seasonsValue;
            } else {
                return dom_.key(name);
            }
            return true;
        case Mode::seasonsMap:
            seasonKey_ = name;
            mode_ = Mode::seasonValue;
            return true;
        case Mode::seasonRecord:
            if (name == "free" || name == "prem") {
                tiers_ = name == "free" ? &season_->free : &season_->prem;
                tiers_->clear();
                mode_ = Mode::tiersValue;
            } else {
                member_ = name;
                captured_ = json();
                capture_.emplace(captured_, false);
                captureDepth_ = 0;
                mode_ = Mode::memberValue;
            }
            return true;
        case Mode::memberValue: return capture_->key(name);
        default: return true;  // a key inside something dropped
    }
}

// Hands a scalar event on to a document builder.
bool forwardScalar(RecordReader::Dom& dom, const json& value, json::string_t* text) {
    if (text) return dom.string(*text);
    switch (value.type()) {
        case json::value_t::boolean: return dom.boolean(value.get<bool>());
        case json::value_t::number_integer: return dom.number_integer(value.get<json::number_integer_t>());
        case json::value_t::number_unsigned: return dom.number_unsigned(value.get<json::number_unsigned_t>());
        case json::value_t::number_float: return dom.number_float(value.get<json::number_float_t>(), {});
        default: return dom.null();
    }
}

bool RecordReader::scalar(json value, json::string_t* text) {
    switch (mode_) {
        case Mode::document: return forwardScalar(dom_, value, text);
        case Mode::invList:
            if (text) inv.push_back(std::move(*text));
            return true;
        case Mode::invValue: mode_ = Mode::document; return true;       // inv is no list
        case Mode::seasonsValue: mode_ = Mode::document; return true;   // seasons is no map
        case Mode::seasonValue: mode_ = Mode::seasonsMap; return true;  // an entry that is no map
        case Mode::tiersValue: mode_ = Mode::seasonRecord; return true; // a tier list that is no list
        case Mode::tierList: addTier(*tiers_, value); return true;
        case Mode::memberValue:
            forwardScalar(*capture_, value, text);
            if (captureDepth_ == 0) endMember();
            return true;
        case Mode::seasonsMap:
        case Mode::seasonRecord:
        case Mode::skip: return true;
    }
    return true;
}

bool RecordReader::open(bool array, std::size_t n) {
    switch (mode_) {
        case Mode::document:
            ++depth_;
            return array ? dom_.start_array(n) : dom_.start_object(n);
        case Mode::invValue:
            if (array) mode_ = Mode::invList;
            else skipThen(Mode::document);
            return true;
        case Mode::seasonsValue:
            if (array) skipThen(Mode::document);
            else mode_ = Mode::seasonsMap;
            return true;
        case Mode::seasonValue:
            if (array) {
                skipThen(Mode::seasonsMap);
            } else {
                season_ = &(seasons[seasonKey_] = SeasonRecord{});
                mode_ = Mode::seasonRecord;
            }
            return true;
        case Mode::tiersValue:
            if (array) mode_ = Mode::tierList;
            else skipThen(Mode::seasonRecord);
            return true;
        case Mode::memberValue:
            ++captureDepth_;
            return array ? capture_->start_array(n) : capture_->start_object(n);
        case Mode::invList: skipThen(Mode::invList); return true;
        case Mode::tierList: skipThen(Mode::tierList); return true;
        case Mode::skip: ++skipDepth_; return true;
        case Mode::seasonsMap:
        case Mode::seasonRecord: return false;  // a value where a key belongs: not JSON
    }
    return true;
}

bool RecordReader::close(bool array) {
    switch (mode_) {
        case Mode::document:
            --depth_;
            return array ? dom_.end_array() : dom_.end_object();
        case Mode::invList: mode_ = Mode::document; return true;
        case Mode::seasonsMap: mode_ = Mode::document; return true;
        case Mode::seasonRecord: mode_ = Mode::seasonsMap; return true;
        case Mode::tierList: mode_ = Mode::seasonRecord; return true;
        case Mode::memberValue:
            if (array) capture_->end_array();
            else capture_->end_object();
            if (--captureDepth_ == 0) endMember();
            return true;
        case Mode::skip:
            if (--skipDepth_ == 0) mode_ = resume_;
            return true;
        default: return false;  // a close where a value belongs: not JSON
    }
}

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

json dailyToJson(const DailyGiftRecord& d) {
    json out = json::object();
    out["last"] = d.last;
    out["step"] = d.step;
    out["total"] = d.total;
    appendExtra(out, d.extra);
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
    out["daily"] = dailyToJson(r.daily);
    out["seasons"] = seasonsToJson(r.seasons);
    out["pend"] = r.pend;
    out["synced"] = r.synced;
    out["seq"] = r.seq;
    if (r.out) out["out"] = outgoingToJson(*r.out);
    appendExtra(out, r.extra);
    return out;
}

json outgoingToJson(const OutgoingSync& o) {
    return {{"id", o.id}, {"pend", o.pend}, {"join", o.join}, {"body", o.body}, {"refused", o.refused}, {"sig", o.sig}};
}

std::optional<OutgoingSync> outgoingFromJson(const json& stored) {
    if (!stored.is_object()) return std::nullopt;
    auto text = [&](const char* name) -> const std::string* {
        auto it = stored.find(name);
        return it != stored.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    auto id = wholeMember(stored, "id"), pend = wholeMember(stored, "pend");
    if (!id || *id < 1 || !pend || !text("join") || !text("body") || !text("refused") || !text("sig")) return std::nullopt;
    return OutgoingSync{*id, *pend, *text("join"), *text("body"), *text("refused"), *text("sig")};
}

SeasonRecord seasonFromJson(const json& stored) {
    SeasonRecord s;
    if (!stored.is_object()) return s;
    for (auto& [name, value] : stored.items()) {
        if (name == "free" || name == "prem") continue;
        setSeasonMember(s, name, value);
    }
    s.free = tierList(stored, "free");
    s.prem = tierList(stored, "prem");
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
    if (!isCurrentVersion(stored)) return r;  // another version: start afresh

    r.gems = countMember(stored, "gems");
    if (auto it = stored.find("inv"); it != stored.end() && it->is_array()) {
        std::vector<std::string> texts;
        for (const json& id : *it)
            if (id.is_string()) texts.push_back(id.get<std::string>());
        r.inv = uniqueTexts(std::move(texts));
    }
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
    if (auto it = stored.find("out"); it != stored.end()) r.out = outgoingFromJson(*it);
    r.extra = unknownMembers(stored, {"v", "gems", "inv", "eq", "fx", "daily", "seasons", "pend", "synced", "seq", "out"});
    return r;
}

std::optional<MetaRecord> readMeta(std::string_view text) {
    if (jsonNesting(text) > maxJsonDepth) return std::nullopt;
    RecordReader reader;
    if (!json::sax_parse(text, &reader)) return std::nullopt;
    if (!isCurrentVersion(reader.root)) return std::nullopt;
    MetaRecord r = metaFromJson(reader.root);
    r.inv = uniqueTexts(std::move(reader.inv));
    r.seasons = std::move(reader.seasons);
    return r;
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
    const int step = ((d.step % 7) + 7) % 7;
    const Reward gift = Reward::ofGems(dailyGifts[static_cast<std::size_t>(step)]);
    d.last = std::string(today);
    d.step = (step + 1) % 7;
    d.total = addClamped(d.total, 1);
    pay(gift);
    return gift;
}

}  // namespace zl
