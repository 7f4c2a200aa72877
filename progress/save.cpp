// SaveData: its stored JSON form, the merge over defaults, and the progression rules.
// Only this program writes the record, so a mistyped member is damage, not data: it takes its
// default (a mistyped map entry is dropped) instead of stopping the game.
#include "progress/save.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/json_read.h"
#include "platform/record_codec.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

using codec::Table;

// A track index written in decimal ("0" to "11").
std::optional<int> trackKey(std::string_view key) {
    int n = 0;
    // from_chars takes no leading space or plus sign, and the end check refuses trailing text, so
    // "3x" is no track even though a 3 was read. An empty or overflowing key sets the error, and
    // "-1" parses but fails the range test. The range test keeps a stored key from becoming an
    // index outside the tracks.
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (error != std::errc{} || end != key.data() + key.size() || n < 0 || n >= trackCount) return std::nullopt;
    return n;
}

// These constants are built top to bottom when the program starts, so the two ranges must stand
// above the tables that take them, and dailyTable and settingsTable above saveTable.
const auto storedCount = codec::wholeIn(0, maxCount);
const auto storedSeconds = codec::realIn(0, maxSeconds);

const Table<DailyRecord> dailyTable({
    codec::field<DailyRecord>("day", &DailyRecord::day, codec::text),
    codec::field<DailyRecord>("best", &DailyRecord::best, storedSeconds),
    codec::field<DailyRecord>("plays", &DailyRecord::plays, storedCount),
}, &DailyRecord::extra);

// A volume in percent; a stored number beyond 0..100 is held at the nearer end.
std::optional<int> storedVolume(const json& v) {
    auto d = codec::real(v);
    if (!d) return std::nullopt;
    // Clamping comes before rounding, so the cast sees nothing outside 0..100: 130.7 gives 100, -4
    // gives 0 and 49.5 gives 50.
    return static_cast<int>(std::lround(std::clamp(*d, 0.0, static_cast<double>(fullVolume))));
}

const Table<SoundSwitches> switchesTable({
    codec::field<SoundSwitches>("sound", &SoundSwitches::sound, codec::flag),
    codec::field<SoundSwitches>("music", &SoundSwitches::music, codec::flag),
});

// Written only while muted; a stored value that is not both switches means not muted.
codec::Member<PlayerSettings> mutedMember() {
    return {"muted",
            [](const PlayerSettings& s) -> std::optional<json> {
                if (!s.muted) return std::nullopt;
                return switchesTable.write(*s.muted);
            },
            [](const json& v, PlayerSettings& s) -> std::string {
                // The switches are read into a local first, so a failed read leaves s.muted as it
                // was instead of half filled.
                SoundSwitches before;
                if (!switchesTable.readAll(v, before).empty()) return "bad muted";
                s.muted = before;
                return "";
            },
            true};
}

// The chosen keys by action id; the game's own keys are not written.
codec::Member<PlayerSettings> keysMember() {
    return {"keys",
            [](const PlayerSettings& s) -> std::optional<json> {
                // With no key chosen this writes an empty object, so the member itself is still
                // present.
                json out = json::object();
                for (const KeyActionDef& def : keyActions)
                    if (const std::string& key = s.keys.chosen[static_cast<std::size_t>(def.action)]; !key.empty())
                        out[std::string(def.id)] = key;
                return out;
            },
            [](const json& v, PlayerSettings& s) -> std::string {
                if (!v.is_object()) return "bad keys";
                // A missing or mistyped action leaves its choice untouched. The clash check waits
                // until the loop has ended because it depends on the whole set: a stored boost on
                // "KeyA" is dropped while left uses its own keys, but stands if left was moved to
                // "KeyJ".
                for (const KeyActionDef& def : keyActions)
                    if (auto it = v.find(def.id); it != v.end() && it->is_string())
                        s.keys.chosen[static_cast<std::size_t>(def.action)] = it->get<std::string>();
                dropImpossibleChoices(s.keys);
                return "";
            }};
}

const Table<PlayerSettings> settingsTable({
    codec::field<PlayerSettings>("sound", &PlayerSettings::sound, codec::flag),
    codec::field<PlayerSettings>("music", &PlayerSettings::music, codec::flag),
    codec::field<PlayerSettings>("effectsVolume", &PlayerSettings::effectsVolume, storedVolume),
    codec::field<PlayerSettings>("musicVolume", &PlayerSettings::musicVolume, storedVolume),
    mutedMember(),
    keysMember(),
    codec::field<PlayerSettings>("largeText", &PlayerSettings::largeText, codec::flag),
    codec::field<PlayerSettings>("vibration", &PlayerSettings::vibration, codec::flag),
}, &PlayerSettings::extra);

const Table<SaveData> saveTable({
    codec::field<SaveData>("v", &SaveData::v, codec::whole),
    codec::mapField<SaveData>("place", &SaveData::place, trackKey, codec::wholeIn(1, shipCount)),
    codec::mapField<SaveData>("time", &SaveData::time, trackKey, storedSeconds),
    codec::field<SaveData>("coins", &SaveData::coins, storedCount),
    codec::field<SaveData>("spent", &SaveData::spent, storedCount),
    // Every id is kept (a later version may add perks), at a level within the race's levels.
    codec::mapField<SaveData>("perks", &SaveData::perks, [](std::string_view id) { return std::optional(std::string(id)); },
             codec::wholeIn(0, maxPerkLevel)),
    codec::recordField<SaveData>("daily", &SaveData::daily, dailyTable),
    codec::field<SaveData>("races", &SaveData::races, storedCount),
    codec::field<SaveData>("wins", &SaveData::wins, storedCount),
    codec::field<SaveData>("crystals", &SaveData::crystals, storedCount),
    codec::recordField<SaveData>("settings", &SaveData::settings, settingsTable),
}, &SaveData::extra);

}  // namespace

int coinsForPlace(int place) {
    // Place 1 reads placeCoins[0]. The range is tested before the index is used, so 0 or 7 pays
    // nothing instead of reading outside the array.
    return place >= 1 && place <= static_cast<int>(placeCoins.size()) ? placeCoins[place - 1] : 0;
}

SaveData defaultSave() { return SaveData{}; }

json saveToJson(const SaveData& save) { return saveTable.write(save); }

SaveData saveFromJson(const json& stored) {
    SaveData save = defaultSave();
    saveTable.merge(stored, save);
    return save;
}

std::string saveText(const SaveData& save) { return saveToJson(save).dump(); }

std::optional<SaveData> readSave(std::string_view text) {
    json stored = readJson(text);
    // Valid JSON of another kind, such as a list, gives none as well. Callers of readSave can thus
    // tell it from an empty record, which parseSave's fallback hides.
    if (!stored.is_object()) return std::nullopt;
    return saveFromJson(stored);
}

SaveData parseSave(std::string_view text) { return readSave(text).value_or(defaultSave()); }

SaveData loadSave(Store& store) {
    StoreRead read = store.get(saveKey);
    // A store that fails and one that holds no record end alike here, in defaults, and the status
    // is not passed on.
    if (read.status != StoreStatus::ok) return defaultSave();
    return parseSave(read.text);
}

bool writeSave(Store& store, const SaveData& save) { return store.set(saveKey, saveText(save)); }

int totalStars(const SaveData& save) {
    int stars = 0;
    // Stars come from the best place on a track, so winning the same track again adds nothing.
    for (auto [track, place] : save.place) stars += starsForPlace(place);
    return stars;
}

namespace {
// A track never finished counts as place 99.
int bestPlace(const SaveData& save, int track) {
    auto it = save.place.find(track);
    // 99 lies beyond the top three, so the tests against 3 in isTrackOpen and nextTrack cover
    // unfinished tracks without a case of their own.
    return it == save.place.end() ? 99 : it->second;
}
}  // namespace

bool isTrackOpen(const SaveData& save, int track) {
    if (track < 0 || track >= trackCount) return false;
    // Just the track directly before is looked at: a 3rd place on track 3 opens track 4, whatever
    // the record says of tracks 1 and 2.
    return track == 0 || bestPlace(save, track - 1) <= 3;
}

bool isRegionOpen(const SaveData& save, int region) {
    // A region opens with its first track, which for a later region takes a top-three place on the
    // last track of the region before.
    return region >= 0 && region < regionCount && isTrackOpen(save, region * tracksPerRegion);
}

int nextTrack(const SaveData& save) {
    // The first track without a top-three place is open by isTrackOpen's rule, since the one
    // before it passed the same test. With none left, the last track is offered again.
    for (int track = 0; track < trackCount; ++track)
        if (bestPlace(save, track) > 3) return track;
    return trackCount - 1;
}

// The two counts are stored separately, so a record may hold more spent than earned: 50 earned and
// 80 spent give 0, not -30.
int spendableCoins(const SaveData& save) { return std::max(0, save.coins - save.spent); }

void addCount(int& count, int n) {
    // The sum is made in long long because count plus a large n could overflow an int before the
    // clamp sees it. 999,999,990 plus 60 stays at 1,000,000,000.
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
    // The refusals come before the first change, so a false result leaves the record as it was.
    // The level test must also precede the price lookup, because the level is the index into
    // costs. An Engine at level 1 costs 260 and goes to level 2.
    const PerkDef* def = findPerk(id);
    if (!def) return false;
    int level = perkLevel(save, id);
    if (level < 0 || level >= maxPerkLevel) return false;
    int price = def->costs[static_cast<std::size_t>(level)];
    if (spendableCoins(save) < price) return false;
    // A purchase raises spent and leaves coins alone, which keeps coins a total of what was
    // earned.
    addCount(save.spent, price);
    save.perks[std::string(id)] = level + 1;
    return true;
}

// The whole record is replaced, so the settings and the unknown members that were kept go too.
void resetSave(SaveData& save) { save = defaultSave(); }

void setMuted(PlayerSettings& settings, bool on) {
    // Asking for the state already in force must do nothing: a second mute would store two
    // switched-off values over the remembered ones, and a second unmute would read an empty
    // optional.
    if (on == settings.muted.has_value()) return;
    if (on) {
        settings.muted = SoundSwitches{settings.sound, settings.music};
        settings.sound = settings.music = false;
    } else {
        // Both switches are copied back before the reset, which destroys the remembered pair.
        settings.sound = settings.muted->sound;
        settings.music = settings.muted->music;
        settings.muted.reset();
    }
}

Perks perksOf(const SaveData& save) {
    Perks perks;
    // The slot's level is a pointer to a member of Perks, so the slot itself says which field it
    // fills. Stored perks without a slot stay in the record but do not reach the race.
    for (const PerkSlot& slot : perkSlots) perks.*slot.level = perkLevel(save, slot.id);
    return perks;
}

}  // namespace zl
