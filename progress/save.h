// SaveData: the game's own progress record (places, times, coins, garage, today's daily sprint,
// counters, the player's settings), its stored JSON form under "zephlark.save.v1", and the small pure
// rules the screens and the race controller derive from it. Seasonal progress does not live here.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/store.h"
#include "progress/key_bindings.h"
#include "race/race.h"

namespace zl {

inline constexpr std::string_view saveKey = "zephlark.save.v1";

struct DailyRecord {
    std::string day;  // UTC date key (YYYY-MM-DD) this record belongs to; empty: none yet
    double best = 0;  // best finishing time of that day, s; 0: no time yet
    int plays = 0;    // daily sprints finished on that day
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // stored members we do not know

    bool operator==(const DailyRecord&) const = default;
};

inline constexpr int fullVolume = 100;

// The two sound switches as they stood before the pause screen's mute.
struct SoundSwitches {
    bool sound = true;
    bool music = true;
    bool operator==(const SoundSwitches&) const = default;
};

struct PlayerSettings {
    bool sound = true;  // sound effects are played
    bool music = true;  // music is played
    int effectsVolume = fullVolume;  // % of the effects bus's gain, 0..100
    int musicVolume = fullVolume;    // % of the music bus's gain, 0..100
    std::optional<SoundSwitches> muted;  // while muted: the switches to put back
    KeyBindings keys;
    bool largeText = false;  // the screens' and the HUD's type at 125 %
    bool vibration = true;   // short vibrations on a rock hit and a boost, where the device has them
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();

    bool operator==(const PlayerSettings&) const = default;
};

// Members are written in declaration order; unknown stored members follow them, in stored order.
struct SaveData {
    int v = 1;                       // record version; a stored value is kept as it is
    std::map<int, int> place;        // track index -> best place 1..6; no entry: never finished
    std::map<int, double> time;      // track index -> best time, s
    int coins = 0;                   // every coin ever earned; only a reset lowers it
    int spent = 0;                   // coins spent in the garage
    std::map<std::string, int, std::less<>> perks;  // perk id -> level 0..maxPerkLevel; no entry: level 0
    DailyRecord daily;
    int races = 0;     // races started (restarts and resumptions included)
    int wins = 0;      // track races won; daily sprints do not count
    int crystals = 0;  // crystals collected in all races
    PlayerSettings settings;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // stored members we do not know

    bool operator==(const SaveData&) const = default;
};

// A perk as the garage sells it; its id and levels are the race's (perkSlots, maxPerkLevel).
struct PerkDef {
    std::string_view id;
    std::string_view name;
    std::string_view desc;
    std::array<int, maxPerkLevel> costs;  // costs[L] buys the step from level L to L + 1
};

// In the garage's order, which is perkSlots'.
inline constexpr std::array<PerkDef, perkSlots.size()> perkDefs{{
    {perkSlots[0].id, "Engine", "Higher top speed.", {120, 260, 480, 800}},
    {perkSlots[1].id, "Wings", "Steer more sharply in bends.", {100, 220, 400, 700}},
    {perkSlots[2].id, "Booster", "Boost lasts longer and fills faster.", {100, 220, 400, 700}},
    {perkSlots[3].id, "Hull", "Lose less speed when you hit a rock.", {90, 200, 360, 600}},
}};

// Bounds of every stored count and time. Far beyond what play reaches, and small enough that
// sums and differences of counts never overflow an int; a stored number outside them is damage.
inline constexpr int maxCount = 1'000'000'000;
inline constexpr double maxSeconds = 1'000'000;  // a best time, s

// Coins paid for the finishing place of a track race: placeCoins[place - 1].
inline constexpr std::array<int, 6> placeCoins{60, 40, 28, 18, 12, 8};
int coinsForPlace(int place);  // 0 outside 1..6

SaveData defaultSave();

// The stored JSON form. Reading merges over the defaults and never fails: unreadable text gives
// the defaults; a known member of the wrong type takes its default; unknown members are kept.
nlohmann::ordered_json saveToJson(const SaveData& save);
SaveData saveFromJson(const nlohmann::ordered_json& json);
std::string saveText(const SaveData& save);
std::optional<SaveData> readSave(std::string_view text);  // none: not a JSON object
SaveData parseSave(std::string_view text);

SaveData loadSave(Store& store);                   // defaults on any problem
bool writeSave(Store& store, const SaveData& save);  // false: the store refused; nothing else happens

// 3, 2, 1 for places 1, 2, 3; else 0.
constexpr int starsForPlace(int place) { return place >= 1 && place <= 3 ? 4 - place : 0; }
inline constexpr int maxStars = trackCount * starsForPlace(1);
int totalStars(const SaveData& save);
bool isTrackOpen(const SaveData& save, int track);
bool isRegionOpen(const SaveData& save, int region);
int nextTrack(const SaveData& save);
int spendableCoins(const SaveData& save);           // never below 0
void addCount(int& count, int n);                    // count + n, held within 0..maxCount
const PerkDef* findPerk(std::string_view id);  // nullptr for an unknown id
int perkLevel(const SaveData& save, std::string_view id);
bool buyPerk(SaveData& save, std::string_view id);  // true: bought (the caller persists)
void resetSave(SaveData& save);                     // back to defaults in place (the caller persists)
// The pause screen's mute: both switches off, then back as they were. A switch flipped while
// muted ends the mute (the player chose).
void setMuted(PlayerSettings& settings, bool on);
Perks perksOf(const SaveData& save);

}  // namespace zl
