// SaveData: loading and writing through the store (bad and failing storage included),
// and the progression rules built on it.
#include "progress/save.h"

#include <array>

#include <gtest/gtest.h>

#include "platform/shared_record.h"
#include "tests/support/hostile_json.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

// The text goes straight under saveKey, so a test can hand loadSave records that writeSave would
// never produce. Each call has a store of its own, so nothing carries over from one case to the
// next.
SaveData loadFrom(std::string_view text) {
    test::MemoryStore store;
    store.items[std::string(saveKey)] = std::string(text);
    return loadSave(store);
}

// Puts the four levels in one fixed order, engine, wings, booster, hull, so that a single
// comparison covers them. The expected arrays below rely on that order: {1, 0, 0, 4} is engine 1
// and hull 4.
std::array<int, 4> levels(const Perks& p) { return {p.engine, p.wings, p.booster, p.hull}; }

// ordered_json keeps members in the order they stand in the text, so the names come back in
// written order. A plain nlohmann::json would sort them, and the order check below would prove
// nothing.
std::vector<std::string> memberNames(const json& object) {
    std::vector<std::string> names;
    for (auto& [name, value] : object.items()) names.push_back(name);
    return names;
}

TEST(SaveLoad, FirstStartGivesAFreshRecord) {
    test::MemoryStore store;
    SaveData save = loadSave(store);
    EXPECT_EQ(save, defaultSave());
    EXPECT_EQ(totalStars(save), 0);
    EXPECT_EQ(spendableCoins(save), 0);
    EXPECT_EQ(levels(perksOf(save)), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(nextTrack(save), 0);
    for (int track = 0; track < trackCount; ++track) EXPECT_EQ(isTrackOpen(save, track), track == 0) << track;
    for (int region = 0; region < regionCount; ++region) EXPECT_EQ(isRegionOpen(save, region), region == 0);
    EXPECT_TRUE(save.settings.sound);
    EXPECT_TRUE(save.settings.music);
}

TEST(SaveLoad, UnreadableStorageGivesDefaults) {
    // Damage of different kinds: text that does not parse, valid JSON whose top level is not an
    // object, and an object cut off before its closing brace. The cut one does hold a readable
    // coins of 5, yet nothing is salvaged from it.
    const std::string texts[] = {"",     "{not json", "[1,2]", "42", "\"text\"", "null", "{\"coins\":5",
                                 test::withDeepMember(R"({"coins":5})", 200'000)};
    for (const std::string& text : texts) {
        EXPECT_EQ(loadFrom(text), defaultSave()) << text.substr(0, 80);
    }
    test::MemoryStore store;
    // This text is readable, so the defaults below can only come from the failed read.
    store.items[std::string(saveKey)] = R"({"coins":50})";
    store.failReads = true;
    EXPECT_EQ(loadSave(store), defaultSave());
}

// A stored save that cannot be read is kept under "zephlark.save.v1.bad" (the newest one) before
// the defaults are written over it; a readable one, of another version too, leaves no copy.
TEST(SaveLoad, AnUnreadableSaveIsKeptAside) {
    const std::string key(saveKey), aside = key + ".bad";
    // A record cut short, valid JSON that is no object, and a byte that can never occur in UTF-8.
    for (const char* text : {"{\"v\":1,\"coins\":777", "[1]", "null", "\"text\"", "\xFF"}) {
        test::MemoryStore store;
        store.items[key] = text;
        // Already filled, so that the check after load() can tell a replaced copy from one left
        // alone.
        store.items[aside] = "an older copy";
        SaveData save;
        // load() has to replace what is in memory as well. Were this 5 to survive, the write below
        // would store 15 instead of 10.
        save.coins = 5;
        SharedRecord<SaveData> saved(store, saveKey, save, readSave, saveText);
        saved.load();
        EXPECT_EQ(save, defaultSave()) << text;
        // The copy is in place straight after load(), before anything is written, so the write
        // that follows cannot destroy the only trace of the old text.
        EXPECT_EQ(store.items[aside], text);
        addCount(save.coins, 10);
        ASSERT_TRUE(saved.write());
        EXPECT_EQ(loadSave(store).coins, 10);
        EXPECT_EQ(store.items[aside], text);
    }
    test::MemoryStore store;
    // An unfamiliar version number does not make a save unreadable: the coins are taken over and
    // nothing is set aside.
    store.items[key] = R"({"v":2,"coins":777})";
    SaveData save;
    SharedRecord<SaveData> saved(store, saveKey, save, readSave, saveText);
    saved.load();
    EXPECT_EQ(save.coins, 777);
    EXPECT_FALSE(store.items.contains(aside));
}

TEST(SaveLoad, NestedRecordsAreLaidOverTheirDefaults) {
    SaveData save = loadFrom(R"({"settings":{"sound":false},"daily":{"day":"2026-12-16"},"coins":7})");
    EXPECT_FALSE(save.settings.sound);
    EXPECT_TRUE(save.settings.music);
    EXPECT_EQ(save.daily.day, "2026-12-16");
    EXPECT_EQ(save.daily.best, 0);
    EXPECT_EQ(save.daily.plays, 0);
    EXPECT_EQ(save.coins, 7);
    EXPECT_TRUE(save.place.empty());
}

// Goes from stored text to SaveData, back to text, and to SaveData again. The stored members are
// deliberately out of the order in which they are written.
TEST(SaveWrite, RoundTripsInTheStoredOrderAndKeepsUnknownMembers) {
    // A record from a later version: v 2 and members this version does not know, top level and nested.
    std::string stored =
        R"({"ghost":{"a":[1,2]},"v":2,"place":{"0":1,"3":4},"time":{"0":58.53333333333333,"3":71.25},)"
        R"("coins":500,"spent":120,"perks":{"engine":1,"hull":4},)"
        R"("daily":{"day":"2026-12-16","best":44.5,"plays":3,"streak":2},"races":9,"wins":1,"crystals":81,)"
        R"("settings":{"music":false,"sound":true,"volume":0.5},"zz":"last"})";
    SaveData save = loadFrom(stored);
    EXPECT_EQ(save.v, 2);
    EXPECT_EQ(save.place, (std::map<int, int>{{0, 1}, {3, 4}}));
    EXPECT_EQ(save.time.at(0), 58.53333333333333);
    EXPECT_EQ(levels(perksOf(save)), (std::array<int, 4>{1, 0, 0, 4}));
    EXPECT_FALSE(save.settings.music);

    test::MemoryStore store;
    ASSERT_TRUE(writeSave(store, save));
    json written = json::parse(store.items.at(std::string(saveKey)));
    // Known members come first in their own fixed order, wherever they stood before. The unknown
    // ones follow: "ghost" opened the stored text and now comes after "settings".
    EXPECT_EQ(memberNames(written), (std::vector<std::string>{"v", "place", "time", "coins", "spent", "perks", "daily",
                                                              "races", "wins", "crystals", "settings", "ghost", "zz"}));
    EXPECT_EQ(written["ghost"], json::parse(R"({"a":[1,2]})"));
    EXPECT_EQ(written["daily"], json::parse(R"({"day":"2026-12-16","best":44.5,"plays":3,"streak":2})"));
    // Comparing ordered_json objects also compares member order, so this pins sound before music,
    // although the stored text had them the other way round, and the unknown volume last. Members
    // missing from the stored record are written with their defaults, but muted is left out while
    // it is unset.
    EXPECT_EQ(written["settings"], json::parse(R"({"sound":true,"music":false,"effectsVolume":100,"musicVolume":100,)"
                                               R"("keys":{},"largeText":false,"vibration":true,"volume":0.5})"));
    EXPECT_EQ(written["v"], 2);
    EXPECT_EQ(loadSave(store), save);
}

TEST(SaveLoad, MistypedMembersTakeTheirDefaults) {
    struct Case {
        const char* stored;
        SaveData expected;
    };
    // Starts from the defaults and changes only what the case should keep, so the comparison also
    // shows that no other member was disturbed.
    auto with = [](auto change) {
        SaveData save = defaultSave();
        change(save);
        return save;
    };
    // A count must be a whole number from 0 to 1000000000. 12.0 is taken as 12, while 1.5, -4 and
    // 1000000001 give the default. A count out of range is not pulled back to the nearest bound:
    // coins of 2147483647 become 0. Times have a limit too: 1e6 stays and 1e300 is dropped.
    std::vector<Case> cases = {
        {R"({"coins":"12","spent":[1],"races":true,"wins":1.5,"crystals":null,"v":"one"})", defaultSave()},
        {R"({"coins":12.0,"races":1e12,"wins":3000000000,"crystals":-3000000000,"spent":2147483647})",
         with([](SaveData& s) { s.coins = 12; })},
        // Numbers past what play can reach: sums and differences of the rest can never overflow.
        {R"({"coins":2147483647,"spent":-1,"races":-4,"wins":1000000001,"time":{"1":1e300,"2":1e6},)"
         R"("daily":{"best":1e300,"plays":-2}})",
         with([](SaveData& s) { s.time = {{2, 1e6}}; })},
        {R"({"place":[1,2],"time":"fast","perks":3,"daily":"today","settings":false})", defaultSave()},
        // Entries that are not a place 1..6 of a track 0..11 are dropped; the rest stay.
        {R"({"place":{"0":"1","1":2,"x":1,"12":1,"2":7,"4":[1]}})",
         with([](SaveData& s) { s.place = {{1, 2}}; })},
        {R"({"time":{"0":"58","1":61.5,"2":-1,"5":null}})", with([](SaveData& s) { s.time = {{1, 61.5}}; })},
        {R"({"perks":{"engine":"2","wings":9,"hull":2,"booster":-1,"turbo":1}})",
         with([](SaveData& s) { s.perks = {{"hull", 2}, {"turbo", 1}}; })},
        {R"({"daily":{"day":20261216,"best":"1","plays":2},"settings":{"sound":0,"music":false}})",
         with([](SaveData& s) {
             // The fallback works member by member: plays survives although day and best beside it
             // have the wrong type.
             s.daily.plays = 2;
             s.settings.music = false;
         })},
    };
    for (auto& c : cases) EXPECT_EQ(loadFrom(c.stored), c.expected) << c.stored;
}

// The player's settings: an older save lacks them (defaults), damaged ones are held in range or
// fall back, and what is read is written back as it was read.
TEST(SaveLoad, PlayerSettingsFromOlderAndDamagedSaves) {
    struct Case {
        const char* stored;
        PlayerSettings expected;
    };
    auto with = [](auto change) {
        PlayerSettings s;
        change(s);
        return s;
    };
    // Volumes are treated more gently than counts: a number out of range is held to 0..100, so -20
    // becomes 0, and a fraction is rounded, 42.6 to 43. A string or null gives the default of 100.
    // For keys, an earlier action wins over a later one: left and boost both ask for KeyJ, left
    // keeps it and boost goes back to its own keys.
    const Case cases[] = {
        {R"({"sound":false,"music":true})", with([](PlayerSettings& s) { s.sound = false; })},
        {R"({"effectsVolume":150,"musicVolume":-20})", with([](PlayerSettings& s) { s.musicVolume = 0; })},
        {R"({"effectsVolume":42.6,"musicVolume":"80"})", with([](PlayerSettings& s) { s.effectsVolume = 43; })},
        {R"({"effectsVolume":null,"musicVolume":1e300})", PlayerSettings{}},
        {R"({"sound":false,"music":false,"muted":{"sound":true,"music":false}})", with([](PlayerSettings& s) {
             s.sound = s.music = false;
             // The memory of a mute counts only when both switches are there; the next case gives
             // sound alone and ends up with no memory at all.
             s.muted = SoundSwitches{true, false};
         })},
        {R"({"muted":{"sound":true}})", PlayerSettings{}},
        {R"({"muted":true})", PlayerSettings{}},
        // Keys that could not have been chosen give the game's own back; the rest stay.
        {R"({"keys":{"left":"KeyJ","right":"Escape","boost":"KeyJ","pause":"Tab"}})",
         with([](PlayerSettings& s) { s.keys.chosen[0] = "KeyJ"; })},
        {R"({"keys":{"left":"KeyD","right":5,"boost":"<b>x</b>","pause":"KeyO"}})",
         with([](PlayerSettings& s) { s.keys.chosen[3] = "KeyO"; })},
        // D is free once right has a key of its own, A once left has; A is not once left gave way.
        {R"({"keys":{"left":"KeyD","right":"KeyL"}})",
         with([](PlayerSettings& s) { s.keys.chosen = {"KeyD", "KeyL", "", ""}; })},
        {R"({"keys":{"left":"KeyW","boost":"KeyA"}})",
         with([](PlayerSettings& s) { s.keys.chosen = {"KeyW", "", "KeyA", ""}; })},
        {R"({"keys":{"left":"KeyD","boost":"KeyA"}})", PlayerSettings{}},
        {R"({"keys":"arrows","largeText":true,"vibration":false})", with([](PlayerSettings& s) {
             s.largeText = true;
             s.vibration = false;
         })},
        {R"({"largeText":1,"vibration":"no"})", PlayerSettings{}},
    };
    for (const Case& c : cases) {
        // A case holds just the settings object, so it is wrapped into a whole record here.
        const SaveData save = loadFrom(std::string(R"({"settings":)") + c.stored + "}");
        EXPECT_EQ(save.settings, c.expected) << c.stored;
        // Repairs must settle in one pass: writing the repaired record and reading it again may
        // not change it further.
        EXPECT_EQ(parseSave(saveText(save)), save) << c.stored;
    }
}

TEST(Progress, MuteTurnsBothSwitchesOffAndBackAsTheyWere) {
    // All four combinations matter, {false, false} above all: unmuting must not switch on a sound
    // that the player had turned off.
    for (auto [sound, music] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        PlayerSettings s;
        s.sound = sound;
        s.music = music;
        setMuted(s, true);
        EXPECT_FALSE(s.sound || s.music);
        setMuted(s, true);  // muted twice: the first memory stays
        EXPECT_EQ(s.muted, (SoundSwitches{sound, music}));
        // The settings move into a fresh record first, so unmuting has only what PlayerSettings
        // itself carries to work from.
        SaveData save;
        save.settings = s;
        setMuted(save.settings, false);
        EXPECT_EQ(std::pair(save.settings.sound, save.settings.music), std::pair(sound, music));
        // The memory must be gone after unmuting. A second mute keeps an existing memory, so a
        // leftover one would bring back outdated switches later.
        EXPECT_FALSE(save.settings.muted);
    }
}

TEST(SaveWrite, RefusedWriteChangesNothingAndTheNextWriteStoresTheWholeRecord) {
    test::MemoryStore store;
    SaveData save = defaultSave();
    save.coins = 40;
    ASSERT_TRUE(writeSave(store, save));
    save.coins = 100;
    save.place[0] = 2;
    store.failWrites = true;
    EXPECT_FALSE(writeSave(store, save));
    // The refused write leaves the older record whole in the store, while the one in memory keeps
    // its 100 coins for the next attempt.
    EXPECT_EQ(loadSave(store).coins, 40);
    EXPECT_EQ(save.coins, 100);
    store.failWrites = false;
    ASSERT_TRUE(writeSave(store, save));
    // Place 2 on track 0 was set before the refused write and must arrive now as well: a write
    // stores the full record, not just the latest change.
    EXPECT_EQ(loadSave(store), save);
}

TEST(Progress, StarsOpenTracksAndNextTrack) {
    // Stars go to places 1 to 3 only. The plain formula 4 - place would give 4 stars for place 0
    // and -95 for place 99, so both ends need their own check.
    for (auto [place, stars] : std::vector<std::pair<int, int>>{{1, 3}, {2, 2}, {3, 1}, {4, 0}, {6, 0}, {0, 0}, {99, 0}})
        EXPECT_EQ(starsForPlace(place), stars) << place;

    SaveData save = defaultSave();
    save.place = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    // 3 + 2 + 1 + 0: the fourth place on track 3 adds nothing.
    EXPECT_EQ(totalStars(save), 6);
    // Track 3 has been raced, but without a star, so it is still the next one to play.
    EXPECT_EQ(nextTrack(save), 3);
    EXPECT_TRUE(isTrackOpen(save, 3));
    EXPECT_FALSE(isTrackOpen(save, 4));  // track 3's best place is 4
    EXPECT_TRUE(isRegionOpen(save, 1));
    EXPECT_FALSE(isRegionOpen(save, 2));

    // A track opens through the one directly before it. Tracks 0 to 3 have no place here, and
    // still a third on track 4 opens track 5, while a fourth does not.
    save.place = {{4, 3}};
    EXPECT_TRUE(isTrackOpen(save, 5));
    save.place = {{4, 4}};
    EXPECT_FALSE(isTrackOpen(save, 5));
    EXPECT_FALSE(isTrackOpen(save, 12));
    EXPECT_FALSE(isTrackOpen(save, -1));

    save.place.clear();
    for (int track = 0; track <= 5; ++track) save.place[track] = 1;
    EXPECT_EQ(nextTrack(save), 6);
    for (int track = 0; track < trackCount; ++track) save.place[track] = 3;
    // With a star on every track there is no next one, so the answer stays at the last index, 11,
    // and does not run on to 12.
    EXPECT_EQ(nextTrack(save), 11);
    EXPECT_EQ(totalStars(save), 12);
    EXPECT_TRUE(isRegionOpen(save, 3));
}

TEST(Progress, BuyPerk) {
    struct Case {
        const char* id;
        int level;
        int coins;
        int spent;
        bool bought;
    };
    std::vector<Case> cases = {
        {"engine", 0, 120, 0, true},    // spendable exactly the price
        {"engine", 0, 119, 0, false},   // one coin short
        {"hull", 2, 1000, 640, true},   // 360 left, price 360
        {"hull", 2, 1000, 641, false},
        {"wings", 4, 99999, 0, false},  // level 4 is the last
        {"turbo", 0, 99999, 0, false},  // no such perk
    };
    for (auto& c : cases) {
        SaveData save = defaultSave();
        save.coins = c.coins;
        save.spent = c.spent;
        // Indexing the map creates an entry, so level 0 is left unset to match a record in which
        // the perk was never bought.
        if (c.level) save.perks[c.id] = c.level;
        // Taken before the attempt, so that a refusal is checked against the whole record,
        // including that "turbo" left no entry behind.
        SaveData before = save;
        EXPECT_EQ(buyPerk(save, c.id), c.bought) << c.id << " " << c.coins - c.spent;
        if (c.bought) {
            EXPECT_EQ(perkLevel(save, c.id), c.level + 1);
        } else {
            EXPECT_EQ(save, before) << c.id;
        }
    }

    SaveData save = defaultSave();
    save.coins = 500;
    ASSERT_TRUE(buyPerk(save, "engine"));
    // Buying never lowers coins, which counts what was earned. The price is added to spent, and
    // the balance is the difference: 500 - 120 = 380.
    EXPECT_EQ(save.coins, 500);
    EXPECT_EQ(save.spent, 120);
    EXPECT_EQ(spendableCoins(save), 380);
    EXPECT_EQ(levels(perksOf(save)), (std::array<int, 4>{1, 0, 0, 0}));

    // Pins the price of every level of every perk taken together, so a change to a single cost
    // shows up here.
    int all = 0;
    for (auto& def : perkDefs)
        for (int cost : def.costs) all += cost;
    EXPECT_EQ(all, 5750);
}

// Everything goes, members this version does not know included; what is written is the fresh record.
// Counts stop at maxCount instead of wrapping round, and coins spent beyond those earned leave none.
TEST(Progress, CountsStayWithinTheirBounds) {
    SaveData save = defaultSave();
    save.coins = maxCount - 5;
    // Five below the limit plus 60 would overshoot by 55; the count stops at maxCount.
    addCount(save.coins, 60);
    EXPECT_EQ(save.coins, maxCount);
    // One more than the whole count is taken away, so the lower bound gives 0 and not -1.
    addCount(save.coins, -maxCount - 1);
    EXPECT_EQ(save.coins, 0);
    save.spent = 30;
    EXPECT_EQ(spendableCoins(save), 0);
    // The limit itself is still a valid count: it survives loading, writing and loading again,
    // where one more would be dropped.
    EXPECT_EQ(loadFrom(saveText(loadFrom(R"({"coins":1000000000,"spent":0})"))).coins, maxCount);
}

TEST(Progress, ResetLeavesNothingOfTheOldRecord) {
    SaveData save = loadFrom(
        R"({"place":{"0":1},"coins":300,"spent":100,"perks":{"engine":2},"settings":{"sound":false,"music":false},)"
        R"("daily":{"day":"2026-12-16","plays":1,"streak":4},"wins":1,"extra":1})");
    // Makes sure the unknown member was really kept on loading; otherwise the checks after the
    // reset would say nothing about it.
    ASSERT_NE(save.extra, nlohmann::ordered_json::object());
    resetSave(save);
    EXPECT_EQ(save, defaultSave());
    // Compares the text as well, since that is what reaches the store.
    EXPECT_EQ(saveText(save), saveText(defaultSave()));
}

TEST(Progress, PlaceCoins) {
    EXPECT_EQ(coinsForPlace(1), 60);
    // The last place still pays; 0 and 7 lie just outside the places 1 to 6 and pay nothing.
    EXPECT_EQ(coinsForPlace(6), 8);
    EXPECT_EQ(coinsForPlace(0), 0);
    EXPECT_EQ(coinsForPlace(7), 0);
}

}  // namespace
}  // namespace zl
