// The sync wire's grammars, codec and merge rules (see sync.h). Every number is checked for kind
// and range before it is read: the JSON library would otherwise end the process on a wrong kind.
#include "protocol/sync.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/json_read.h"
#include "protocol/strict_json.h"

namespace zl::protocol {
namespace {

using json = nlohmann::ordered_json;

// Plain ASCII ranges, so the answer does not depend on the locale, and upper-case letters and
// bytes of multi-byte characters fail.
bool lowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool idChar(char c) { return lowerAlnum(c) || c == '-'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool inAlphabet(char c) { return keyAlphabet.find(c) != std::string_view::npos; }

// Both bounds are inclusive, so equal bounds ask for an exact length. The length is tested first,
// which spares scanning a text that is too long. It counts bytes, which equal characters here
// because the predicates used accept ASCII only.
template <typename Pred>
bool allOf(std::string_view text, std::size_t low, std::size_t high, Pred pred) {
    return text.size() >= low && text.size() <= high && std::all_of(text.begin(), text.end(), pred);
}

// A JSON number with a whole value within [low, high] (3 and 3.0 both qualify).
std::optional<int64_t> whole(const json& value, int64_t low, int64_t high) {
    // Unsigned has to be tested first, because the library counts unsigned numbers as integers
    // too. Read as int64_t, 18446744073709551615 would turn into -1 and pass a range that allows
    // negatives, such as the delta's.
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        // The upper bound is compared before the conversion, so int64_t(n) cannot overflow. This
        // relies on high not being negative, which holds for the callers here.
        if (n <= uint64_t(high) && int64_t(n) >= low) return int64_t(n);
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n >= low && n <= high) return n;
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The range is checked before the cast, since converting a double that does not fit an
        // int64_t is undefined. 3.0 gives 3; 3.5 fails the floor test and gives none.
        if (std::isfinite(d) && d == std::floor(d) && d >= double(low) && d <= double(high)) return int64_t(d);
    }
    return std::nullopt;
}

// The pointer leads into the object and lasts only while that object is unchanged. A member whose
// value is JSON null still counts as present, so "id": null is refused as a bad id and not taken
// as missing.
const json* member(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// One JSON object and nothing else: no byte after it (nlohmann stops at a NUL byte, so any NUL is
// refused first), no member twice at any depth, no deeper nesting than any record has.
std::optional<json> readStrict(std::string_view text, std::string& error) {
    if (text.find('\0') != std::string_view::npos) {
        error = "body must be one JSON document";
        return std::nullopt;
    }
    // Measured on the raw text, so a body nested too deep is turned away before a tree is built
    // from it.
    if (jsonNesting(text) > maxJsonDepth) {
        error = "JSON nested too deep";
        return std::nullopt;
    }
    // A stack with one set of names for each object now open. {"a":{"b":1},"b":2} passes, because
    // the two b's fall into different sets, while {"a":1,"a":2} is caught at the second insert.
    std::vector<std::set<std::string>> names;
    bool repeated = false;
    auto check = [&](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) names.emplace_back();
        else if (event == json::parse_event_t::object_end && !names.empty()) names.pop_back();
        else if (event == json::parse_event_t::key && !names.empty() && !names.back().insert(parsed.get<std::string>()).second)
            repeated = true;
        // Returning false would drop the value from the tree. The repeat is only noted here and
        // refused after the parse, where the finished tree would no longer show it.
        return true;
    };
    // The last argument turns exceptions off: a syntax error, or text after the document, comes
    // back as a discarded value, which the next test catches.
    json value = json::parse(text, check, false);
    if (value.is_discarded() || !value.is_object()) {
        error = "body must be one JSON object";
        return std::nullopt;
    }
    if (repeated) {
        error = "a member appears twice";
        return std::nullopt;
    }
    return value;
}

// A member of a wire record read by whole(value, low, high).
template <class R>
codec::Member<R> countField(std::string_view name, int R::*at, int64_t low, int64_t high, std::string reason) {
    // A pair of lambdas, one writing the member and one reading it, where an empty string means it
    // was accepted. The range given must fit an int, because the value is narrowed after the
    // check; countMax is just the largest int.
    return {name, [at](const R& r) -> std::optional<json> { return r.*at; },
            [at, low, high, reason](const json& value, R& r) -> std::string {
                auto n = whole(value, low, high);
                if (!n) return reason;
                r.*at = int(*n);
                return "";
            }};
}

// A tier list as sent: at most maxTierList tier indexes; a repeat counts once.
codec::Member<SeasonProgress> tierField(std::string_view name, std::vector<int> SeasonProgress::*at) {
    // The reader keeps the name as a view, so it must outlive the table; the string literals
    // passed below do.
    return {name, [at](const SeasonProgress& s) -> std::optional<json> { return s.*at; },
            [name, at](const json& list, SeasonProgress& s) -> std::string {
                // The length is that of the list as sent, before repeats are dropped: 33 entries
                // are refused even if they all name the same tier.
                if (!list.is_array() || list.size() > maxTierList) return "bad " + std::string(name) + " list";
                // Collected apart and moved in at the end, so a refused list leaves the record as
                // it was. [2,5,2] becomes 2, 5.
                std::vector<int> tiers;
                for (const json& tier : list) {
                    auto index = whole(tier, 0, tierCount - 1);
                    if (!index) return "bad " + std::string(name) + " tier";
                    if (std::find(tiers.begin(), tiers.end(), int(*index)) == tiers.end()) tiers.push_back(int(*index));
                }
                s.*at = std::move(tiers);
                return "";
            }};
}

// Readers of the record parts, shared by requests and answers; each gives the reason for refusing
// the part, or "" when it was read.
std::string readSeason(const std::string& key, const json& record, SeasonProgress& out) {
    // Reads into a fresh record and hands it over only when all of it was accepted. On a refusal
    // out is untouched, and a member that is missing gets its default, not what out held before.
    if (!isSeasonKey(key)) return "bad season key";
    if (!record.is_object()) return "bad season record";
    SeasonProgress progress;
    if (auto error = seasonTable().readSome(record, progress); !error.empty()) return error;
    out = std::move(progress);
    return "";
}

// As with a season, daily changes only on success. readPartsLeniently counts on this: it ignores
// the reason and keeps the gift it had.
std::string readDaily(const json& value, DailyGift& daily) {
    if (!value.is_object()) return "daily must be a record";
    DailyGift read;
    if (auto error = dailyTable().readSome(value, read); !error.empty()) return error;
    daily = std::move(read);
    return "";
}

// For members that must be there: a missing one, one of another kind and one outside its grammar
// all give the same reason, such as "bad game". The kind is checked before the string reference is
// taken.
std::string readText(const json& record, const char* name, bool (*valid)(std::string_view), std::string& out) {
    const json* text = member(record, name);
    if (!text || !text->is_string() || !valid(text->get_ref<const std::string&>())) return std::string("bad ") + name;
    out = text->get<std::string>();
    return "";
}

// The item ids of a JSON list, each once in first-seen order (in linear time: lists run to
// thousands): false at the first entry that is not one, unless `skipOthers`.
bool readItems(const json& list, std::vector<std::string>& items, bool skipOthers) {
    // The views point at the strings inside list, which must stay unchanged during the loop. The
    // set starts empty, so ids already in items would not be noticed; callers pass an empty
    // vector.
    std::unordered_set<std::string_view> seen;
    seen.reserve(list.size());
    items.reserve(list.size());
    for (const json& entry : list) {
        const std::string* id = entry.is_string() ? &entry.get_ref<const std::string&>() : nullptr;
        if (!id || !isItemId(*id)) {
            if (skipOthers) continue;
            // The ids read so far stay in items, so a caller that gets false has to discard them.
            return false;
        }
        if (seen.insert(*id).second) items.push_back(*id);
    }
    return true;
}

// inv, seasons and daily of an answer or a stored account: what fits the grammar is kept.
void readPartsLeniently(const json& value, SyncAnswer& out) {
    // The three parts are read independently, so one of the wrong kind stays empty without costing
    // the others. Items are dropped one by one, a season only as a whole record.
    if (const json* inv = member(value, "inv"); inv && inv->is_array()) readItems(*inv, out.inv, true);
    if (const json* seasons = member(value, "seasons"); seasons && seasons->is_object())
        for (const auto& [key, record] : seasons->items()) {
            SeasonProgress progress;
            if (readSeason(key, record, progress).empty()) out.seasons[key] = std::move(progress);
        }
    if (const json* daily = member(value, "daily")) readDaily(*daily, out.daily);
}

json seasonsJson(const SeasonMap& seasons) {
    // A default json value is null; starting from an object makes an empty map come out as {}, the
    // kind that the readers ask for.
    json out = json::object();
    for (const auto& [key, s] : seasons) out[key] = seasonTable().write(s);
    return out;
}

}  // namespace

std::optional<json> readStrictJson(std::string_view text, std::string& error) { return readStrict(text, error); }

const codec::Table<SeasonProgress>& seasonTable() {
    // Built on the first call and shared by all later ones; the language makes this initialisation
    // thread-safe.
    static const codec::Table<SeasonProgress> table({
        countField<SeasonProgress>("pts", &SeasonProgress::pts, 0, countMax, "bad season points"),
        tierField("free", &SeasonProgress::free),
        tierField("prem", &SeasonProgress::prem),
    });
    return table;
}

const codec::Table<DailyGift>& dailyTable() {
    static const codec::Table<DailyGift> table({
        {"last", [](const DailyGift& d) -> std::optional<json> { return d.last; },
         [](const json& last, DailyGift& d) -> std::string {
             if (!last.is_string()) return "bad daily day";
             const std::string& text = last.get_ref<const std::string&>();
             // An empty day is accepted beside real day keys, since it is how a gift never claimed
             // is written.
             if (!text.empty() && !isDayKey(text)) return "bad daily day";
             d.last = text;
             return "";
         }},
        countField<DailyGift>("step", &DailyGift::step, 0, dailySteps - 1, "bad daily step"),
        countField<DailyGift>("total", &DailyGift::total, 0, countMax, "bad daily total"),
    });
    return table;
}

// The prefix alone picks the grammar: a text starting with "qk_" is never tried against the older
// one.
bool isPlayerKey(std::string_view text) {
    if (text.starts_with("qk_")) return allOf(text.substr(3), 20, 20, inAlphabet);
    if (text.starts_with("qp_")) return allOf(text.substr(3), 24, 24, lowerAlnum);
    return false;
}

bool isDeviceId(std::string_view text) { return allOf(text, 12, 12, lowerAlnum); }
bool isGameId(std::string_view text) { return allOf(text, 2, 24, idChar); }
bool isItemId(std::string_view text) { return allOf(text, 1, maxIdLength, idChar); }

bool isSeasonKey(std::string_view text) {
    // Seven is the shortest key, two characters, a hyphen and four digits, as in "ab-2026".
    // Testing the size first keeps the index and the substr lengths below from wrapping around.
    if (text.size() < 7 || text[text.size() - 5] != '-') return false;
    // Split from the right, so the name may hold hyphens itself: "mid-winter-2026" gives
    // "mid-winter" and "2026".
    return allOf(text.substr(0, text.size() - 5), 2, 24, idChar) && allOf(text.substr(text.size() - 4), 4, 4, digit);
}

int64_t clampCount(int64_t n) { return std::clamp<int64_t>(n, 0, countMax); }

// Writes the request as it is, without checking it against the limits. Members come out in the
// order they are set here, because the json type is the ordered one.
std::string encodeRequest(const SyncRequest& q) {
    json out = json::object();
    out["game"] = q.game;
    out["delta"] = q.delta;
    // Exactly one of the two is written, as decodeRequest refuses both together and neither.
    // Without an id, seq must have been set: its default of 0 is below the 1 the decoder asks for.
    if (q.id) out["id"] = *q.id;
    else out["seq"] = q.seq;
    out["inv"] = q.inv;
    out["seasons"] = seasonsJson(q.seasons);
    out["daily"] = dailyTable().write(q.daily);
    out["join"] = q.join;
    out["player"] = q.player;
    out["device"] = q.device;
    // The two travel together, because the decoder asks for both once it sees either. With an
    // empty from, move is not sent at all.
    if (!q.from.empty()) {
        out["from"] = q.from;
        out["move"] = q.move;
    }
    return out.dump();
}

// Stops at the first member that fails and returns its reason. The request is filled step by step
// in a local, so a half-read one never reaches the caller.
std::variant<SyncRequest, Refusal> decodeRequest(std::string_view body) {
    auto refuse = [](std::string reason) { return Refusal{400, std::move(reason)}; };
    std::string error;
    auto value = readStrict(body, error);
    if (!value) return refuse(error);
    const json& v = *value;
    SyncRequest q;
    if (auto e = readText(v, "game", isGameId, q.game); !e.empty()) return refuse(e);
    if (auto e = readText(v, "player", isPlayerKey, q.player); !e.empty()) return refuse(e);
    if (auto e = readText(v, "device", isDeviceId, q.device); !e.empty()) return refuse(e);
    // The presence test must come first: on a const object, operator[] with a missing name is
    // undefined.
    auto delta = member(v, "delta") ? whole(v["delta"], -countMax, countMax) : std::nullopt;
    if (!delta) return refuse("bad delta");
    q.delta = *delta;
    const json* id = member(v, "id");
    const json* seq = member(v, "seq");
    if (id && seq) return refuse("id and seq both given");
    if (id) {
        q.id = whole(*id, 1, countMax);
        if (!q.id) return refuse("bad id");
    } else {
        // A request with neither number ends up here too and is refused as a bad seq.
        auto n = seq ? whole(*seq, 1, countMax) : std::nullopt;
        if (!n) return refuse("bad seq");
        q.seq = *n;
    }
    if (const json* inv = member(v, "inv")) {
        if (!inv->is_array()) return refuse("inv must be a list");
        // Counts the entries as sent, so repeats use up the limit although readItems then keeps
        // each id once.
        if (inv->size() > maxItems) return refuse("too many items");
        if (!readItems(*inv, q.inv, false)) return refuse("bad item id");
    }
    if (const json* seasons = member(v, "seasons")) {
        if (!seasons->is_object()) return refuse("seasons must be a map");
        if (seasons->size() > maxSeasons) return refuse("too many seasons");
        // The map entry is created before its record is checked; that does no harm, since a
        // refusal discards the whole request.
        for (const auto& [key, record] : seasons->items())
            if (auto e = readSeason(key, record, q.seasons[key]); !e.empty()) return refuse(e);
    }
    if (const json* daily = member(v, "daily"))
        if (auto e = readDaily(*daily, q.daily); !e.empty()) return refuse(e);
    if (const json* join = member(v, "join")) {
        if (!join->is_boolean()) return refuse("bad join");
        q.join = join->get<bool>();
    }
    // Has to follow the reading of id and join, which it depends on. Either member alone opens
    // this block, and then both are required.
    if (member(v, "from") || member(v, "move")) {
        if (!q.join || !q.id) return refuse("from and move belong to a join with an id");
        if (auto e = readText(v, "from", isPlayerKey, q.from); !e.empty()) return refuse(e);
        auto move = member(v, "move") ? whole(v["move"], 0, countMax) : std::nullopt;
        if (!move) return refuse("bad move");
        q.move = *move;
    }
    return q;
}

std::string encodeAnswer(const SyncAnswer& a) { return encodeAnswer(a.gems, a.id, encodeParts(a)); }

// The parts must be an object's text starting right at its brace, as encodeParts writes it,
// because that first character is cut off and replaced by the new opening.
std::string encodeAnswer(int64_t gems, std::optional<int64_t> id, std::string_view parts) {
    // The parts' object with the balance (and id) as its first members: {"gems":..,"id":..,"inv":..}.
    std::string out;
    // For counts up to countMax the added text takes at most 8 + 10 + 6 + 10 + 1 = 35 characters,
    // so one allocation is enough.
    out.reserve(parts.size() + 48);
    out.append("{\"gems\":").append(std::to_string(gems));
    if (id) out.append(",\"id\":").append(std::to_string(*id));
    // Parts of just "{}" have no member to separate, and a comma would break the JSON: with gems 5
    // and no id the result is {"gems":5}.
    if (parts.size() > 2) out.push_back(',');
    out.append(parts.substr(1));
    return out;
}

std::optional<SyncAnswer> decodeAnswer(std::string_view body) {
    std::string error;
    auto value = readStrict(body, error);
    if (!value) return std::nullopt;
    const json* gems = member(*value, "gems");
    const json* inv = member(*value, "inv");
    // Only the list itself is required; its entries are read leniently further down, so an unknown
    // form of id does not cost the answer.
    if (!gems || !inv || !inv->is_array()) return std::nullopt;
    SyncAnswer answer;
    auto balance = whole(*gems, 0, countMax);
    if (!balance) return std::nullopt;
    answer.gems = *balance;
    // An answer without an id is accepted, but one whose id is out of range is rejected whole.
    if (const json* id = member(*value, "id")) {
        answer.id = whole(*id, 1, countMax);
        if (!answer.id) return std::nullopt;
    }
    readPartsLeniently(*value, answer);
    return answer;
}

std::string encodeParts(const SyncAnswer& a) {
    // The library takes a braced list of pairs that each start with a string as an object, so the
    // text begins with the brace that encodeAnswer replaces.
    return json{{"inv", a.inv}, {"seasons", seasonsJson(a.seasons)}, {"daily", dailyTable().write(a.daily)}}.dump();
}

SyncAnswer decodeParts(std::string_view document) {
    // Only the three parts are filled in; gems and id keep their defaults, so the balance has to
    // come from where it is stored.
    SyncAnswer account;
    json value = readJson(document);
    if (!value.is_discarded() && value.is_object()) readPartsLeniently(value, account);
    return account;
}

std::string encodeRefusal(const Refusal& refusal) {
    // The doubled braces make this an object with one member; a single pair would give a
    // two-element array.
    json out = {{"error", refusal.error}};
    if (refusal.last) out["last"] = *refusal.last;
    return out.dump();
}

// The status is passed in because the body does not carry it. Any strictly valid JSON object gives
// a refusal, with an empty error when that member is missing or not a string.
std::optional<Refusal> decodeRefusal(int status, std::string_view body) {
    std::string error;
    auto value = readStrict(body, error);
    if (!value) return std::nullopt;
    Refusal refusal{status, {}, {}};
    if (const json* text = member(*value, "error"); text && text->is_string()) refusal.error = text->get<std::string>();
    // Zero is accepted here although ids start at 1; a value out of range leaves last as none.
    if (const json* last = member(*value, "last")) refusal.last = whole(*last, 0, countMax);
    return refusal;
}

void addItem(std::vector<std::string>& items, std::string_view id) {
    if (std::find(items.begin(), items.end(), id) == items.end()) items.emplace_back(id);
}

void addItems(std::vector<std::string>& items, const std::vector<std::string>& ids) {
    if (ids.size() <= 8) {  // a few ids (most syncs): looking each up beats indexing every item held
        for (const std::string& id : ids) addItem(items, id);
        return;
    }
    items.reserve(items.size() + ids.size());  // no reallocation: the views below stay valid
    // The set holds views of the strings in items and, after an insert, of those in ids. Short
    // strings keep their characters inside the string object, so moving either vector's elements
    // would leave views dangling.
    std::unordered_set<std::string_view> held(items.begin(), items.end());
    for (const std::string& id : ids)
        if (held.insert(id).second) items.push_back(id);
}

// Takes the larger points and not the sum, so merging the same record twice changes nothing. Held
// 120 points with free tiers 0, 1 and other 90 with 1, 3 give 120 with 0, 1, 3.
void mergeSeason(SeasonProgress& held, const SeasonProgress& other) {
    held.pts = std::max(held.pts, other.pts);
    for (const std::vector<int>* from : {&other.free, &other.prem}) {
        std::vector<int>& into = from == &other.free ? held.free : held.prem;
        for (int tier : *from)
            if (std::find(into.begin(), into.end(), tier) == into.end()) into.push_back(tier);
    }
}

// Day keys have a fixed width with the year first, so comparing text compares dates, and "" comes
// before them all. On the same day held stays, even if its step or total differs.
bool laterDaily(const DailyGift& held, const DailyGift& other) { return other.last > held.last; }

}  // namespace zl::protocol
