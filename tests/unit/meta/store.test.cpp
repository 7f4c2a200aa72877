// MetaStore: loading over the defaults (other versions, bad text, members of the wrong type,
// unknown members), ownership through the current catalogue, paying out, spending, points,
// the reward track's claims and the daily gift.
#include "meta/store.h"

#include <gtest/gtest.h>

#include "game/looks.h"
#include "platform/system_local_time.h"
#include "tests/support/hostile_json.h"
#include "tests/support/memory_store.h"
#include "tests/support/scoped_tz.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

// The key as it stands in the storage. The tests use it to plant and inspect raw text, so it must
// match the key MetaStore makes from the name that make() passes.
const std::string storageKey = "quolma.qm.zephlark";

// A storage, a catalogue and a coin counter for the stores of one test. The callbacks given to a
// store point back at this object, so it must stay in place and outlive each store it made.
struct Fixture {
    test::MemoryStore storage;
    Catalogue catalogue = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    int coins = 0;

    // Without a text the storage is left as it is, so a second call opens another store on what
    // the first has written. With a text, the record under the key is replaced before the store
    // loads it.
    MetaStore make(std::optional<std::string> stored = std::nullopt) {
        if (stored) storage.items[storageKey] = *stored;
        // Coins go to the callback and are not part of the record. The item lookup reads the
        // catalogue member at each call, which lets a test swap the catalogue under a living
        // store.
        return MetaStore(storage, "zephlark", [this](int n) { coins += n; },
                         [this](std::string_view id) { return findItem(catalogue, id); });
    }
    // Reads the raw storage and not the store's memory, so it shows what was really saved. It
    // throws if nothing has been written yet.
    json written() { return json::parse(storage.items.at(storageKey)); }
};

TEST(MetaStoreLoad, NothingStoredGivesTheDefaults) {
    Fixture f;
    MetaStore store = f.make();
    EXPECT_EQ(store.record(), MetaRecord{});
    EXPECT_EQ(store.record().fx, "auto");
    EXPECT_FALSE(store.owns("winter-ship"));
    EXPECT_TRUE(store.dailyReady("2026-12-16"));
    // Loading alone must not write, or opening the game would already leave a record behind.
    EXPECT_EQ(f.storage.writes, 0);
}

TEST(MetaStoreLoad, StoredRecordsOverTheDefaults) {
    struct Case {
        const char* what;
        const char* stored;
        MetaRecord expected;
    };
    // Members the text leaves out keep their defaults, inside nested objects as well: "daily"
    // gives just a step here, so its date and total stay at their defaults.
    MetaRecord partial;
    partial.gems = 120;
    partial.daily.step = 3;
    MetaRecord full;
    full.gems = 40;
    full.inv = {"winter-ship", "aurora-sky"};
    full.eq = {{"ship", "winter-ship"}, {"fx", "fx-winter"}};
    full.fx = "off";
    full.daily = {{"2026-12-15", 2, 9}};
    full.seasons["winter-2026"] = {{55, {0, 1}, {1}}};
    full.pend = -20;
    full.synced = true;
    full.seq = 4;
    // Kept in a variable of its own because the table below holds plain pointers; a temporary
    // would be gone before the loop reads it.
    const std::string deep = test::withDeepMember(R"({"v":1,"gems":120})", 200'000);
    const Case cases[] = {
        {"a partial record", R"({"v":1,"gems":120,"daily":{"step":3}})", partial},
        {"a full record", R"({"v":1,"gems":40,"inv":["winter-ship","aurora-sky"],"eq":{"ship":"winter-ship","fx":"fx-winter"},
           "fx":"off","daily":{"last":"2026-12-15","step":2,"total":9},
           "seasons":{"winter-2026":{"pts":55,"free":[0,1],"prem":[1]}},"pend":-20,"synced":true,"seq":4})",
         full},
        {"version 2", R"({"v":2,"gems":120})", {}},
        {"no version", R"({"gems":120})", {}},
        {"version as a text", R"({"v":"1","gems":120})", {}},
        {"null", "null", {}},
        {"a list", "[1]", {}},
        {"bad JSON", R"({"v":1,"gems":)", {}},
        {"empty text", "", {}},
        {"nested too deep", deep.c_str(), {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.make(c.stored).record(), c.expected) << c.what;
    }
    // The stored text is a good record, so it is the failing read that gives the defaults here.
    Fixture unreadable;
    unreadable.storage.failReads = true;
    EXPECT_EQ(unreadable.make(R"({"v":1,"gems":120})").record(), MetaRecord{});
}

TEST(MetaStoreLoad, MembersOfTheWrongTypeTakeTheirDefaultsAlone) {
    // Each case spoils one member of an otherwise good record: that member alone falls back.
    const char* good = R"({"v":1,"gems":40,"inv":["winter-ship"],"eq":{"ship":"winter-ship"},"fx":"off",
        "daily":{"last":"2026-12-15","step":2,"total":9},"seasons":{"winter-2026":{"pts":55,"free":[0],"prem":[1]}},
        "pend":-20,"synced":true,"seq":4})";
    // The expected records start from the parsed good text, so each case has to state just the one
    // difference.
    const MetaRecord base = parseMeta(good);
    struct Case {
        const char* member;
        json value;
        std::function<void(MetaRecord&)> expect;  // turns base into the expected record
    };
    // A number that is negative, fractional or too large falls back to 0 instead of being clamped.
    // Lists lose their bad and repeated elements and keep the rest. The daily step is brought into
    // 0 to 6 by wrapping, so 9 gives 2 and -1 gives 6. Claimed levels must be whole numbers from 0
    // to 9, each kept once. An "out" with id 0, or with members missing, is dropped as a whole.
    const Case cases[] = {
        {"gems", "40", [](MetaRecord& r) { r.gems = 0; }},
        {"gems", 12.5, [](MetaRecord& r) { r.gems = 0; }},
        {"gems", -5, [](MetaRecord& r) { r.gems = 0; }},
        {"gems", 1e12, [](MetaRecord& r) { r.gems = 0; }},
        {"inv", {{"winter-ship", true}}, [](MetaRecord& r) { r.inv.clear(); }},
        {"inv", json::array({"winter-ship", 3, nullptr, "winter-ship", "fx-winter"}),
         [](MetaRecord& r) { r.inv = {"winter-ship", "fx-winter"}; }},
        {"eq", "winter-ship", [](MetaRecord& r) { r.eq.clear(); }},
        {"eq", {{"ship", 3}, {"sky", "winter-sky"}}, [](MetaRecord& r) { r.eq = {{"sky", "winter-sky"}}; }},
        {"fx", false, [](MetaRecord& r) { r.fx = "auto"; }},
        {"daily", "yesterday", [](MetaRecord& r) { r.daily = {}; }},
        {"daily", {{"last", 20261215}, {"step", 9}, {"total", -1}}, [](MetaRecord& r) { r.daily = {}, r.daily.step = 2; }},
        {"daily", {{"step", -1}}, [](MetaRecord& r) { r.daily = {}, r.daily.step = 6; }},
        {"seasons", 7, [](MetaRecord& r) { r.seasons.clear(); }},
        {"seasons", json::array({1}), [](MetaRecord& r) { r.seasons.clear(); }},
        {"seasons", {{"winter-2026", 5}, {"autumn-2026", {{"pts", 3}}}},
         [](MetaRecord& r) { r.seasons = {{"autumn-2026", {}}}, r.seasons["autumn-2026"].pts = 3; }},
        {"seasons", {{"winter-2026", {{"pts", "55"}, {"free", json::array({"0", 1, 1, 10, -1, 2.5})}, {"prem", 1}}}},
         [](MetaRecord& r) { r.seasons = {{"winter-2026", {}}}, r.seasons["winter-2026"].free = {1}; }},
        {"pend", "5", [](MetaRecord& r) { r.pend = 0; }},
        {"synced", 1, [](MetaRecord& r) { r.synced = false; }},
        {"seq", -3, [](MetaRecord& r) { r.seq = 0; }},
        {"out", {{"id", 0}, {"pend", 1}, {"join", ""}, {"body", "{}"}, {"refused", ""}, {"sig", ""}},
         [](MetaRecord& r) { r.out.reset(); }},
        {"out", {{"id", 3}, {"pend", 1}, {"body", "{}"}}, [](MetaRecord& r) { r.out.reset(); }},
    };
    for (const Case& c : cases) {
        json stored = json::parse(good);
        // Replaces the member, or adds it in the case of "out", which the good text doesn't have.
        stored[c.member] = c.value;
        MetaRecord expected = base;
        c.expect(expected);
        EXPECT_EQ(parseMeta(stored.dump()), expected) << c.member << " = " << c.value.dump();
    }
}

TEST(MetaStoreLoad, OddTextsReadAsTheRulesSay) {
    // Lists and maps of the wrong kinds at every level, members written twice (the last counts),
    // and text that is no record of this version.
    const char* texts[] = {
        R"({"v":1,"inv":[["winter-ship"],{"a":["b"]},"fx-winter",7,"fx-winter",null,"aurora-sky"],"gems":3})",
        R"({"v":1,"inv":{"winter-ship":[1,2]},"seasons":[{"pts":3}],"eq":{"ship":"x"}})",
        R"({"v":1,"seasons":{"a-1":{"pts":4,"free":[[1],{"x":2},3,3,"4",9,10],"prem":{"p":[1]},"note":{"k":[1,{"z":null}]},"flag":true},"b-2":[1,{"pts":5}],"c-3":"x","d-4":{}}})",
        R"({"v":1,"seasons":{"a-1":{"free":[1],"free":[2],"pts":-3,"pts":2.0}},"inv":["a"],"inv":["b"]})",
        R"({"v":1,"daily":{"last":"2026-12-15","inv":["kept"],"seasons":3},"extra":{"inv":["x"]}})",
        R"({"inv":["a"],"v":1.0,"seasons":{"a-1":{"pts":1e2,"free":[0.0,1.5,2]}}})",
    };
    // Texts inside a nested list or object are not taken for items: neither the inner
    // "winter-ship" nor "b" turns up, and the second "fx-winter" is a repeat.
    EXPECT_EQ(parseMeta(texts[0]).inv, (std::vector<std::string>{"fx-winter", "aurora-sky"}));
    EXPECT_EQ(parseMeta(texts[0]).gems, 3);
    const MetaRecord wrongKinds = parseMeta(texts[1]);
    // A map where a list belongs, or a list where a map belongs, reads as empty and doesn't
    // disturb its neighbours, so "eq" from the same text is still read.
    EXPECT_TRUE(wrongKinds.inv.empty());
    EXPECT_TRUE(wrongKinds.seasons.empty());
    EXPECT_EQ(wrongKinds.eq.at("ship"), "x");
    const MetaRecord odd = parseMeta(texts[2]);
    // Of the seven elements just 3 and 9 are left: the list, the map, the text, the repeated 3 and
    // the 10 all go.
    EXPECT_EQ(odd.seasons.at("a-1").free, (std::vector<int>{3, 9}));
    EXPECT_TRUE(odd.seasons.at("a-1").prem.empty());
    EXPECT_EQ(odd.seasons.at("a-1").pts, 4);
    EXPECT_EQ(odd.seasons.at("a-1").extra, json::parse(R"({"note":{"k":[1,{"z":null}]},"flag":true})"));
    // The empty object d-4 does count as a record, with default values, next to a-1.
    EXPECT_EQ(odd.seasons.size(), 2u);  // b-2 and c-3 are no records
    const MetaRecord twice = parseMeta(texts[3]);
    EXPECT_EQ(twice.inv, std::vector<std::string>{"b"});
    EXPECT_EQ(twice.seasons.at("a-1").free, std::vector<int>{2});
    // The later 2.0 replaces the -3, and a real number with a whole value is accepted as an
    // integer.
    EXPECT_EQ(twice.seasons.at("a-1").pts, 2);
    const MetaRecord nested = parseMeta(texts[4]);
    // "inv" and "seasons" have their meaning at the top level alone. Inside "daily" they are
    // unknown members and are kept in its extra, so a reader that matches names at any depth would
    // fail here.
    EXPECT_TRUE(nested.inv.empty());
    EXPECT_EQ(nested.daily.extra, json::parse(R"({"inv":["kept"],"seasons":3})"));
    EXPECT_EQ(nested.extra, json::parse(R"({"extra":{"inv":["x"]}})"));
    const MetaRecord reals = parseMeta(texts[5]);
    // The version stands after "inv" in this text, so the reader can't decide on it before it has
    // seen the other members.
    EXPECT_EQ(reals.inv, std::vector<std::string>{"a"});
    EXPECT_EQ(reals.seasons.at("a-1").pts, 100);
    // 0.0 and 2 are whole and stay, 1.5 goes.
    EXPECT_EQ(reals.seasons.at("a-1").free, (std::vector<int>{0, 2}));

    // readMeta tells an unusable text from a record by returning nothing, while parseMeta turns
    // the same text into the defaults. The items and points read before the fault, or under
    // another version, must not show up in the result.
    for (const char* unread : {R"({"v":2,"inv":["a"],"seasons":{"a-1":{"pts":3}}})", R"([{"v":1,"inv":["a"]}])",
                               R"({"v":1,"inv":["a",)", R"({"v":1,"seasons":{"a-1":{"pts":3}})",
                               R"({"v":1,"seasons":{"a-1":{"note":[1,2}}})"}) {
        EXPECT_FALSE(readMeta(unread)) << unread;
        EXPECT_EQ(parseMeta(unread), MetaRecord{}) << unread;
    }
}

TEST(MetaStoreLoad, UnknownMembersAreWrittenBack) {
    Fixture f;
    MetaStore store = f.make(R"({"v":1,"gems":5,"badge":"gold","daily":{"step":1,"streak":4},
        "seasons":{"winter-2026":{"pts":3,"bonus":[1]}},"future":{"a":1}})");
    // Any change would do; it makes the store write its whole record. The gift brings gems from 5
    // to 15 and pend from 0 to 10.
    store.give(Reward::ofGems(10));
    // Unknown members must survive at each level: in the record itself, in "daily" and in a
    // season. Known members that the text left out are written with their defaults.
    EXPECT_EQ(f.written(), json::parse(R"({"v":1,"gems":15,"inv":[],"eq":{},"fx":"auto",
        "daily":{"last":"","step":1,"total":0,"streak":4},"seasons":{"winter-2026":{"pts":3,"free":[],"prem":[],"bonus":[1]}},
        "pend":10,"synced":false,"seq":0,"badge":"gold","future":{"a":1}})"));
    // Loading the text just written gives the record in memory again, unknown members included.
    EXPECT_EQ(f.make(f.storage.items[storageKey]).record(), store.record());
}

// An item is owned if it is listed in the record, or if the catalogue has it without a price. An
// item the catalogue doesn't know isn't owned just because an older catalogue gave it to everyone.
TEST(MetaStore, OwnershipAnswersFromTheCurrentCatalogue) {
    Fixture f;
    MetaStore store = f.make(R"({"v":1,"inv":["aurora-ship"]})");
    EXPECT_TRUE(store.owns("aurora-ship"));
    EXPECT_TRUE(store.owns("winter-ship-deluxe"));  // no price: everyone's
    EXPECT_TRUE(store.owns("supporter-sky"));
    EXPECT_TRUE(store.owns("fx-winter-gold"));
    EXPECT_FALSE(store.owns("winter-ship"));
    EXPECT_FALSE(store.owns("carnival-ship-deluxe"));
    // The layer swaps in a catalogue built from a newer document: the store sees it at once.
    SeasonDef carnival = builtInSeasons().seasons[0];
    // The ids of the looks are built from the season's id, so renaming a copy of an entry gives a
    // new set of items, and the new catalogue holds none of the winter ones.
    carnival.id = "carnival";
    f.catalogue = buildCatalogue(gameLookSlots, {carnival});
    EXPECT_TRUE(store.owns("carnival-ship-deluxe"));
    EXPECT_FALSE(store.owns("winter-ship-deluxe"));
}

// One store goes through all the steps, so each expected number builds on the one before. pend
// adds up the signed changes of gems: -300 after spending, then -275 after a gift of 25.
TEST(MetaStore, GiveAndSpend) {
    Fixture f;
    MetaStore store = f.make(R"({"v":1,"gems":300,"pend":0})");
    // One gem too many: the spending is refused as a whole and nothing is written. Spending the
    // exact balance is allowed and leaves 0.
    EXPECT_FALSE(store.spend(301));
    EXPECT_EQ(f.storage.writes, 0);
    EXPECT_TRUE(store.spend(300));
    EXPECT_EQ(store.record().gems, 0);
    EXPECT_EQ(store.record().pend, -300);
    EXPECT_EQ(f.written()["gems"], 0);

    store.give(Reward::ofGems(25));
    EXPECT_EQ(store.record().gems, 25);
    EXPECT_EQ(store.record().pend, -275);
    store.give(Reward::ofCoins(200));
    EXPECT_EQ(f.coins, 200);
    EXPECT_EQ(store.record().gems, 25);
    store.give(Reward::ofItem("winter-ship"));
    // Giving an item a second time must not list it twice.
    store.give(Reward::ofItem("winter-ship"));
    EXPECT_EQ(store.record().inv, std::vector<std::string>{"winter-ship"});
    const int writes = f.storage.writes;
    store.give(Reward::ofItem("winter-ship-deluxe"));  // owned by everyone: not listed, still saved
    EXPECT_EQ(store.record().inv, std::vector<std::string>{"winter-ship"});
    EXPECT_EQ(f.storage.writes, writes + 1);

    // A refused write keeps the record in memory; the next good one stores everything.
    f.storage.failWrites = true;
    store.give(Reward::ofGems(5));
    EXPECT_EQ(store.record().gems, 30);
    // Memory is ahead of the storage at this point, 30 against 25.
    EXPECT_EQ(f.written()["gems"], 25);
    f.storage.failWrites = false;
    // equip changes no gems, yet the write that follows holds the whole record, so the gems missed
    // before reach the storage with it.
    store.equip("ship", "winter-ship");
    EXPECT_EQ(f.written()["gems"], 30);
    EXPECT_EQ(f.written()["eq"], json::parse(R"({"ship":"winter-ship"})"));
    // An absent item clears the slot: its key is removed and not stored as null.
    store.equip("ship", std::nullopt);
    EXPECT_EQ(f.written()["eq"], json::object());
}

// Two pages of the game on one device, each with its store over the same storage: every change
// builds on what the other stored, so their gains add up and a gift is taken once.
TEST(MetaStore, TwoPagesGainsAddUp) {
    Fixture f;
    // Both stores load before anything is written, so each starts from an empty record. The sums
    // below come out right only if a store takes in what the other has written before it makes its
    // own change.
    MetaStore a = f.make(), b = f.make();
    CurrentSeason season = *currentSeasonOn(builtInSeasons(), "2026-12-16");
    const auto track = buildRewardTrack(season, gameLookSlots, "coins");
    a.give(Reward::ofGems(30));
    b.give(Reward::ofGems(12));
    b.give(Reward::ofItem("winter-ship"));
    a.addPoints(season.key, 10);
    b.addPoints(season.key, 20);
    ASSERT_TRUE(a.claimDaily("2026-12-16"));
    EXPECT_FALSE(b.claimDaily("2026-12-16"));  // taken in the other page today
    // The claim needs the points from both pages to be in one record, and a's later attempt must
    // see that b has already taken the reward.
    ASSERT_TRUE(b.claim(season.key, track, 0, false));
    EXPECT_FALSE(a.claim(season.key, track, 0, false));
    EXPECT_TRUE(a.spend(2));

    // a wrote last, so b is the one behind. takeIn reports whether it brought in anything new,
    // which makes the second call false.
    EXPECT_TRUE(b.takeIn());
    EXPECT_FALSE(b.takeIn());  // nothing new since
    EXPECT_EQ(a.record(), b.record());
    const MetaRecord& r = a.record();
    // The gifts of both pages, the first daily gift of 10 and the track's first free reward, less
    // the 2 spent. Nothing has been synced and the record began at 0, so pend must equal gems.
    EXPECT_EQ(r.gems, 30 + 12 + 10 + track[0].free.amount - 2);
    EXPECT_EQ(r.pend, r.gems);
    EXPECT_EQ(r.inv, std::vector<std::string>{"winter-ship"});
    EXPECT_EQ(r.seasons.at(season.key).pts, 30);
    EXPECT_EQ(parseMeta(f.storage.items[storageKey]), r);

    // A page whose write was refused keeps its own record: it is the newer one, and its next write
    // stores it.
    f.storage.failWrites = true;
    a.give(Reward::ofGems(5));
    f.storage.failWrites = false;
    b.give(Reward::ofGems(1));
    EXPECT_FALSE(a.takeIn());
    EXPECT_EQ(a.record().gems, r.gems);
}

// A stored record that cannot be read is kept under its key and ".bad" (the newest one) before
// anything is written over it; a readable one leaves no copy.
TEST(MetaStoreLoad, AnUnreadableRecordIsKeptAside) {
    const std::string aside = storageKey + ".bad";
    // Broken JSON, valid JSON of the wrong kind, another version and bytes that aren't UTF-8 must
    // all be kept, byte for byte.
    for (const char* text : {"{\"v\":1,", "[1,2]", "null", "42", R"({"v":2,"gems":120})", "\xFF\xFE"}) {
        Fixture f;
        // A copy that is already there must not block the new one, since it is the newest text
        // that is kept.
        f.storage.items[aside] = "an older copy";
        MetaStore store = f.make(text);
        EXPECT_EQ(store.record(), MetaRecord{}) << text;
        // The copy exists as soon as the store has loaded, before the first write could replace
        // the text.
        EXPECT_EQ(f.storage.items[aside], text);
        store.give(Reward::ofGems(10));
        // The first write puts a readable record under the main key and must leave the copy alone.
        EXPECT_EQ(f.storage.items[aside], text);
    }
    Fixture f;
    MetaStore store = f.make(R"({"v":1,"gems":120})");
    // An empty text gives the defaults too, but it holds nothing worth keeping, so it leaves no
    // copy either.
    MetaStore empty = f.make("");
    EXPECT_FALSE(f.storage.items.contains(aside));
}

// Points decide which levels are open, and each level's free and premium rewards are claimed
// separately, once each. The steps build on one another, so their order matters.
TEST(MetaStore, PointsClaimsAndTheTrack) {
    Fixture f;
    MetaStore store = f.make();
    CurrentSeason season = *currentSeasonOn(builtInSeasons(), "2026-12-16");
    const auto track = buildRewardTrack(season, gameLookSlots, "coins");

    // Points are rounded to whole numbers, a half upwards. The call returns the new total.
    EXPECT_EQ(store.addPoints(season.key, 2.5), 3);
    const int writes = f.storage.writes;
    // A negative amount adds nothing, so points can't be lost, but the record is still written
    // once.
    EXPECT_EQ(store.addPoints(season.key, -4), 3);
    EXPECT_EQ(f.storage.writes, writes + 1);
    EXPECT_EQ(store.addPoints(season.key, 27), 30);

    // With 30 points levels 0 and 1 are open. Level 0 has just a free reward, level 1 has both
    // kinds, which makes three claims.
    EXPECT_EQ(store.claimable(season.key, track), (std::vector<Claimable>{{0, false}, {1, false}, {1, true}}));
    EXPECT_FALSE(store.claim(season.key, track, 2, false));  // 45 points needed
    EXPECT_FALSE(store.claim(season.key, track, 0, true));   // no premium reward there
    // The index lies past the end of the track and must be refused, not looked up.
    EXPECT_FALSE(store.claim(season.key, track, 10, false));
    EXPECT_EQ(store.claim(season.key, track, 1, true), Reward::ofItem("winter-ship-deluxe"));
    EXPECT_FALSE(store.claim(season.key, track, 1, true));
    EXPECT_EQ(store.claim(season.key, track, 1, false), Reward::ofCoins(200));
    EXPECT_EQ(f.coins, 200);
    EXPECT_EQ(store.claim(season.key, track, 0, false), Reward::ofGems(20));
    EXPECT_EQ(store.record().gems, 20);
    EXPECT_TRUE(store.claimable(season.key, track).empty());
    // The lists keep the order of claiming, so level 1 stands before level 0.
    EXPECT_EQ(f.written()["seasons"]["winter-2026"], json::parse(R"({"pts":30,"free":[1,0],"prem":[1]})"));
}

TEST(MetaStore, DailyGiftsCycleThroughTheWeek) {
    Fixture f;
    MetaStore store = f.make();
    std::vector<int> gifts;
    std::string day = "2026-12-16";
    // Eight days in a row, one more than there are gifts, to see the cycle start again. The second
    // claim on each day must be refused.
    for (int i = 0; i < 8; ++i, day = addDays(day, 1)) {
        auto gift = store.claimDaily(day);
        ASSERT_TRUE(gift);
        gifts.push_back(gift->amount);
        EXPECT_FALSE(store.claimDaily(day));
    }
    // After the seventh gift the step returns to 0, so the eighth day pays 10 again. The first
    // seven add up to 200, which makes 210 in all and leaves the step at 1, while total goes on
    // counting to 8.
    EXPECT_EQ(gifts, (std::vector<int>{10, 15, 20, 25, 30, 40, 60, 10}));
    EXPECT_EQ(store.record().gems, 210);
    EXPECT_EQ(store.record().daily.total, 8);
    EXPECT_EQ(store.record().daily.step, 1);
    EXPECT_EQ(f.written()["daily"]["last"], "2026-12-23");
}

TEST(MetaStore, TheGiftIsReadyAgainAtLocalMidnight) {
    SystemLocalTime time;
    for (const char* zone : {"Europe/Berlin", "America/Santiago"}) {
        test::ScopedTz tz(zone);
        Fixture f;
        MetaStore store = f.make();
        const double midnight = *parseDayKey(time, "2027-03-28");  // Berlin's clocks go forward that night
        // The claim comes one minute before midnight, so the next gift is ready a minute later.
        // Readiness goes by the local date and not by 24 hours since the last claim.
        ASSERT_TRUE(store.claimDaily(dayKey(time, midnight - 60'000)));  // 23:59 the evening before
        // The last millisecond of the evening still has the date of the claim.
        EXPECT_FALSE(store.dailyReady(dayKey(time, midnight - 1)));
        EXPECT_TRUE(store.dailyReady(dayKey(time, midnight)));
    }
}

}  // namespace
}  // namespace zl
