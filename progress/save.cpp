// SaveData: its stored JSON form, the merge over defaults, and the progression rules.
// Only this program writes the record, so a mistyped member is damage, not data: it takes its
// default (a mistyped map entry is dropped) instead of stopping the game.
#include "progress/save.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/json_numbers.h"
#include "platform/json_read.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

// A track index written in decimal ("0" to "11").
std::optional<int> trackKey(std::string_view key) {
    int n = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (error != std::errc{} || end != key.data() + key.size() || n < 0 || n >= trackCount) return std::nullopt;
    return n;
}

void readInt(const json& object, const char* name, int& out) {
    if (auto it = object.find(name); it != object.end())
        if (auto n = jsonWhole(*it)) out = *n;
}

void readCount(const json& object, const char* name, int& out) {
    if (auto it = object.find(name); it != object.end())
        if (auto n = jsonWhole(*it); n && *n >= 0 && *n <= maxCount) out = *n;
}

bool isSeconds(std::optional<double> t) { return t && *t >= 0 && *t <= maxSeconds; }

void readSeconds(const json& object, const char* name, double& out) {
    if (auto it = object.find(name); it != object.end())
        if (auto t = jsonReal(*it); isSeconds(t)) out = *t;
}

void readBool(const json& object, const char* name, bool& out) {
    if (auto it = object.find(name); it != object.end() && it->is_boolean()) out = it->get<bool>();
}

void readText(const json& object, const char* name, std::string& out) {
    if (auto it = object.find(name); it != object.end() && it->is_string()) out = it->get<std::string>();
}

// Members of a stored object that are not in known, in their stored order.
json unknownMembers(const json& object, std::initializer_list<std::string_view> known) {
    json extra = json::object();
    for (auto& [name, value] : object.items()) {
        bool isKnown = false;
        for (auto k : known) isKnown = isKnown || k == name;
        if (!isKnown) extra[name] = value;
    }
    return extra;
}

void appendExtra(json& out, const json& extra) {
    for (auto& [name, value] : extra.items())
        if (!out.contains(name)) out[name] = value;
}

}  // namespace

int coinsForPlace(int place) {
    return place >= 1 && place <= static_cast<int>(placeCoins.size()) ? placeCoins[place - 1] : 0;
}

SaveData defaultSave() { return SaveData{}; }

json saveToJson(const SaveData& save) {
    json out = json::object();
    out["v"] = save.v;
    json& place = out["place"] = json::object();
    for (auto [track, p] : save.place) place[std::to_string(track)] = p;
    json& time = out["time"] = json::object();
    for (auto [track, t] : save.time) time[std::to_string(track)] = t;
    out["coins"] = save.coins;
    out["spent"] = save.spent;
    json& perks = out["perks"] = json::object();
    for (auto& [id, level] : save.perks) perks[id] = level;
    json& daily = out["daily"] = json::object();
    daily["day"] = save.daily.day;
    daily["best"] = save.daily.best;
    daily["plays"] = save.daily.plays;
    appendExtra(daily, save.daily.extra);
    out["races"] = save.races;
    out["wins"] = save.wins;
    out["crystals"] = save.crystals;
    json& settings = out["settings"] = json::object();
    settings["sound"] = save.settings.sound;
    settings["music"] = save.settings.music;
    appendExtra(settings, save.settings.extra);
    appendExtra(out, save.extra);
    return out;
}

SaveData saveFromJson(const json& stored) {
    SaveData save = defaultSave();
    if (!stored.is_object()) return save;

    readInt(stored, "v", save.v);
    if (auto it = stored.find("place"); it != stored.end() && it->is_object()) {
        for (auto& [key, value] : it->items()) {
            auto track = trackKey(key);
            auto p = jsonWhole(value);
            if (track && p && *p >= 1 && *p <= 6) save.place[*track] = *p;
        }
    }
    if (auto it = stored.find("time"); it != stored.end() && it->is_object()) {
        for (auto& [key, value] : it->items()) {
            auto track = trackKey(key);
            auto t = jsonReal(value);
            if (track && isSeconds(t)) save.time[*track] = *t;
        }
    }
    readCount(stored, "coins", save.coins);
    readCount(stored, "spent", save.spent);
    if (auto it = stored.find("perks"); it != stored.end() && it->is_object()) {
        for (auto& [id, value] : it->items()) {
            auto level = jsonWhole(value);
            const PerkDef* def = findPerk(id);
            int max = def ? def->max : 4;
            if (level && *level >= 0 && *level <= max) save.perks[id] = *level;
        }
    }
    if (auto it = stored.find("daily"); it != stored.end() && it->is_object()) {
        readText(*it, "day", save.daily.day);
        readSeconds(*it, "best", save.daily.best);
        readCount(*it, "plays", save.daily.plays);
        save.daily.extra = unknownMembers(*it, {"day", "best", "plays"});
    }
    readCount(stored, "races", save.races);
    readCount(stored, "wins", save.wins);
    readCount(stored, "crystals", save.crystals);
    if (auto it = stored.find("settings"); it != stored.end() && it->is_object()) {
        readBool(*it, "sound", save.settings.sound);
        readBool(*it, "music", save.settings.music);
        save.settings.extra = unknownMembers(*it, {"sound", "music"});
    }
    save.extra = unknownMembers(stored, {"v", "place", "time", "coins", "spent", "perks", "daily", "races", "wins",
                                         "crystals", "settings"});
    return save;
}

std::string saveText(const SaveData& save) { return saveToJson(save).dump(); }

std::optional<SaveData> readSave(std::string_view text) {
    json stored = readJson(text);
    if (!stored.is_object()) return std::nullopt;
    return saveFromJson(stored);
}

SaveData parseSave(std::string_view text) { return readSave(text).value_or(defaultSave()); }

SaveData loadSave(Store& store) {
    StoreRead read = store.get(saveKey);
    if (read.status != StoreStatus::ok) return defaultSave();
    return parseSave(read.text);
}

bool writeSave(Store& store, const SaveData& save) { return store.set(saveKey, saveText(save)); }

int starsForPlace(int place) {
    switch (place) {
        case 1: return 3;
        case 2: return 2;
        case 3: return 1;
        default: return 0;
    }
}

int totalStars(const SaveData& save) {
    int stars = 0;
    for (auto [track, place] : save.place) stars += starsForPlace(place);
    return stars;
}

namespace {
// A track never finished counts as place 99.
int bestPlace(const SaveData& save, int track) {
    auto it = save.place.find(track);
    return it == save.place.end() ? 99 : it->second;
}
}  // namespace

bool isTrackOpen(const SaveData& save, int track) {
    if (track < 0 || track >= trackCount) return false;
    return track == 0 || bestPlace(save, track - 1) <= 3;
}

bool isRegionOpen(const SaveData& save, int region) {
    return region >= 0 && region < regionCount && isTrackOpen(save, region * 3);
}

int nextTrack(const SaveData& save) {
    for (int track = 0; track < trackCount; ++track)
        if (bestPlace(save, track) > 3) return track;
    return trackCount - 1;
}

int spendableCoins(const SaveData& save) { return std::max(0, save.coins - save.spent); }

void addCount(int& count, int n) {
    count = static_cast<int>(std::clamp<long long>(static_cast<long long>(count) + n, 0, maxCount));
}

const PerkDef* findPerk(std::string_view id) {
    for (auto& def : perkDefs)
        if (def.id == id) return &def;
    return nullptr;
}

int perkLevel(const SaveData& save, std::string_view id) {
    auto it = save.perks.find(id);
    return it == save.perks.end() ? 0 : it->second;
}

bool buyPerk(SaveData& save, std::string_view id) {
    const PerkDef* def = findPerk(id);
    if (!def) return false;
    int level = perkLevel(save, id);
    if (level < 0 || level >= def->max) return false;
    int price = def->costs[static_cast<std::size_t>(level)];
    if (spendableCoins(save) < price) return false;
    addCount(save.spent, price);
    save.perks[std::string(id)] = level + 1;
    return true;
}

void resetSave(SaveData& save) { save = defaultSave(); }

Perks perksOf(const SaveData& save) {
    return {perkLevel(save, "engine"), perkLevel(save, "wings"), perkLevel(save, "booster"), perkLevel(save, "hull")};
}

}  // namespace zl
