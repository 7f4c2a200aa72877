// Player key and device id (making, storing, a failing store), the display form and typed keys,
// and the synchronisation's request, which answers count, and the merge into the record.
#include "meta/key.h"

#include <gtest/gtest.h>

#include "game/looks.h"
#include "tests/support/counting_random.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

TEST(PlayerKey, MadeOnceFromRandomBytesAndKept) {
    test::MemoryStore store;
    test::CountingRandom random;
    random.next = 30;  // bytes 30, 31, 32, ...: alphabet positions 30, 31, 0, 1, ...
    const std::string key = playerKey(store, random);
    EXPECT_EQ(key, "qk_yz0123456789abcdefgh");
    EXPECT_EQ(store.items["quolma.player"], key);
    EXPECT_EQ(playerKey(store, random), key);
    EXPECT_EQ(random.calls, 1);

    const std::string id = deviceId(store, random);
    EXPECT_EQ(id, "jkmnpqrstvwx");
    EXPECT_EQ(deviceId(store, random), id);

    store.items["quolma.player"] = "qp_abcdefghijklmnopqrstuvwx";  // an older key is kept
    EXPECT_EQ(playerKey(store, random), "qp_abcdefghijklmnopqrstuvwx");
    store.items["quolma.player"] = "qk_tooshort";  // anything else is replaced
    EXPECT_EQ(playerKey(store, random).size(), 23u);
    EXPECT_NE(store.items["quolma.player"], "qk_tooshort");
}

// A stored key kept carelessly (by hand, by a backup tool, by another program) is mended and
// stored mended; look-alikes are not mapped as in a typed key, so an older key keeps its i, l, o
// and u. What is still no key is lost: a new key takes its place.
TEST(PlayerKey, AStoredKeyIsRepairedOrReplaced) {
    const std::string key = "qk_7h2kq9xm4vbz0c8pd6tr", older = "qp_abcdefghijklmnopqrstuvwx";
    struct Case {
        std::string stored;
        std::string key;  // "" when it is replaced
    } cases[] = {
        {key + "\n", key},
        {" " + key, key},
        {"\t" + key + "\r\n", key},
        {"\xEF\xBB\xBF" + key, key},                   // a byte-order mark
        {"\xEF\xBB\xBF QK_7H2KQ9XM4VBZ0C8PD6TR \n", key},  // all of it, in capitals
        {"QP_ABCDEFGHIJKLMNOPQRSTUVWX", older},
        {older + " ", older},
        {"qk_7h2kq9xm4vbz0c8pd6to", ""},  // an o is no zero in a stored key
        {"qk_7h2kq9xm4v bz0c8pd6tr", ""},
        {"\xC2\xA0" + key, ""},  // no-break space: not ASCII white space
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + key, ""},
        {"QUV-7H2KQ-9XM4V-BZ0C8-PD6TR", ""},  // the display form is typed, never stored
        {"qk_7h2kq9xm4vbz0c8pd6t", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        test::MemoryStore store;
        test::CountingRandom random;
        store.items["quolma.player"] = c.stored;
        EXPECT_EQ(playerKeyLost(store), c.key.empty()) << c.stored;
        const std::string got = playerKey(store, random);
        if (c.key.empty()) {
            EXPECT_TRUE(isPlayerKey(got) && got != key) << c.stored;
            EXPECT_EQ(random.calls, 1) << c.stored;
        } else {
            EXPECT_EQ(got, c.key) << c.stored;
            EXPECT_EQ(random.calls, 0) << c.stored;
        }
        EXPECT_EQ(store.items["quolma.player"], got) << c.stored;
        EXPECT_FALSE(playerKeyLost(store)) << c.stored;
    }
    test::MemoryStore none;
    EXPECT_FALSE(playerKeyLost(none));  // no key yet: nothing to lose
    none.items["quolma.keyon"] = "1";
    EXPECT_TRUE(playerKeyLost(none));  // on, and its key gone
}

TEST(PlayerKey, AStoreThatFailsGivesNoKey) {
    test::CountingRandom random;
    test::MemoryStore unreadable;
    unreadable.failReads = true;
    EXPECT_EQ(playerKey(unreadable, random), "");
    EXPECT_EQ(deviceId(unreadable, random), "");
    EXPECT_FALSE(keyActive(unreadable));
    test::MemoryStore unwritable;
    unwritable.failWrites = true;
    EXPECT_EQ(playerKey(unwritable, random), "");
    EXPECT_EQ(deviceId(unwritable, random), "");
}

TEST(PlayerKey, Switches) {
    test::MemoryStore store;
    EXPECT_FALSE(keyActive(store));
    store.items["quolma.keyon"] = "true";
    EXPECT_FALSE(keyActive(store));
    activateKey(store);
    EXPECT_TRUE(keyActive(store));
    adoptKey(store, "qk_abcdefghjk0123456789");
    EXPECT_EQ(store.items["quolma.player"], "qk_abcdefghjk0123456789");
}

TEST(PlayerKey, DisplayAndTypedKeys) {
    const std::string key = "qk_7h2kq9xm4vbz0c8pd6tr";
    EXPECT_EQ(keyDisplay(key), "QUV-7H2KQ-9XM4V-BZ0C8-PD6TR");
    EXPECT_EQ(keyDisplay("qp_abcdefghijklmnopqrstuvwx"), "QUV-ABCDEF-GHIJKL-MNOPQR-STUVWX");

    struct Case {
        const char* typed;
        const char* key;  // "" when it is no key
    } cases[] = {
        {"QUV-7H2KQ-9XM4V-BZ0C8-PD6TR", "qk_7h2kq9xm4vbz0c8pd6tr"},
        {"  quv-7h2kq-9xm4v-bz0c8-pd6tr \n", "qk_7h2kq9xm4vbz0c8pd6tr"},
        {"QUV 7H2KQ.9XM4V_BZ0C8 PD6TR", "qk_7h2kq9xm4vbz0c8pd6tr"},
        {"7h2kq9xm4vbz0c8pd6tr", "qk_7h2kq9xm4vbz0c8pd6tr"},
        {"QUV-7H2KQ-9XM4V-BZOC8-PD6TR", "qk_7h2kq9xm4vbz0c8pd6tr"},  // O for zero
        {"QUV-IH2KQ-9XM4V-BZ0C8-PD6TL", "qk_1h2kq9xm4vbz0c8pd6t1"},  // I and L for one
        {"QUV-7H2KQ-9XM4U-BZ0C8-PD6TR", "qk_7h2kq9xm4vbz0c8pd6tr"},  // U for v
        {"QUV-7H2KQ-9XM4V-BZ0C8-PD6T", ""},                          // 19 characters
        {"QUV-7H2KQ-9XM4V-BZ0C8-PD6TRR", ""},                        // 21
        {"QUV-ABCDEF-GHIJKL-MNOPQR-STUVWX", "qp_abcdefgh1jk1mn0pqrstvvwx"},
        {"QUVQUV-7H2KQ-9XM4V-BZ0C8-PD6TR", ""},  // the prefix comes off once
        {"QUV-7H2KQ-9XM4V-BZ0C8-PD6T!", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        auto parsed = parseKey(c.typed);
        if (*c.key) EXPECT_EQ(parsed, std::optional<std::string>(c.key)) << c.typed;
        else EXPECT_FALSE(parsed) << c.typed << " gave " << parsed.value_or("");
    }
}

TEST(PlayerKey, DisplayedKeysReadBack) {
    test::CountingRandom random;
    test::MemoryStore store;
    for (int i = 0; i < 20; ++i) {
        random.next = static_cast<std::uint8_t>(i * 13);
        store.items.clear();
        const std::string key = playerKey(store, random);
        EXPECT_EQ(parseKey(keyDisplay(key)), key);
    }
}

struct CatalogueFixture {
    Catalogue catalogue = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    CatalogueLookup lookup = [this](std::string_view id) { return findItem(catalogue, id); };
};

TEST(Sync, RequestCarriesTheWholeBalanceFirstAndTheChangesAfter) {
    MetaRecord r;
    r.gems = 150;
    r.pend = 150;
    SyncRequest first = syncRequest(r, "zephlark", std::nullopt, "qk_a", "dev");
    EXPECT_EQ(first.delta, 150);
    EXPECT_EQ(first.seq, 1);
    EXPECT_FALSE(first.join);
    EXPECT_EQ(first.player, "qk_a");

    r.synced = true;
    r.seq = 4;
    r.pend = 30;
    EXPECT_EQ(syncRequest(r, "zephlark", std::nullopt, "qk_a", "dev").delta, 30);
    EXPECT_EQ(syncRequest(r, "zephlark", std::nullopt, "qk_a", "dev").seq, 5);
    SyncRequest join = syncRequest(r, "zephlark", "qk_b", "qk_a", "dev");
    EXPECT_EQ(join.delta, 150);
    EXPECT_EQ(join.seq, 1);
    EXPECT_TRUE(join.join);
    EXPECT_EQ(join.player, "qk_b");
    const json body = syncRequestJson(join);
    EXPECT_EQ(body.dump(), R"({"game":"zephlark","delta":150,"seq":1,"inv":[],"seasons":{},)"
                           R"("daily":{"last":"","step":0,"total":0},"join":true,"player":"qk_b","device":"dev"})");
}

TEST(Sync, AnswersWithoutGemsOrInvAreNoAnswer) {
    const char* noAnswers[] = {
        R"({"inv":[]})", R"({"gems":10})", R"({"gems":"10","inv":[]})", R"({"gems":10.5,"inv":[]})",
        R"({"gems":10,"inv":{}})", R"({"gems":10,"inv":"winter-ship"})", "[]", "null",
    };
    for (const char* text : noAnswers) EXPECT_FALSE(readSyncResponse(json::parse(text))) << text;

    auto answer = readSyncResponse(json::parse(R"({"gems":10,"inv":["a",3,"b"],"seasons":{"w-2026":5,"s-2027":{"pts":4}},
        "daily":{"step":2}})"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->inv, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(answer->seasons.size(), 1u);
    EXPECT_EQ(answer->seasons.at("s-2027").pts, 4);
    EXPECT_FALSE(answer->daily);  // no day: nothing to compare
    EXPECT_FALSE(readSyncResponse(json::parse(R"({"gems":1,"inv":[],"seasons":[1],"daily":"x"})"))->daily);
}

TEST(Sync, MergeKeepsTheChangesMadeWhileTheRequestRan) {
    CatalogueFixture f;
    MetaRecord r;
    r.gems = 150;
    r.pend = 150;
    mergeSyncAnswer(r, *readSyncResponse(json::parse(R"({"gems":150,"inv":[]})")), 150, 1, f.lookup);
    EXPECT_EQ(r.gems, 150);
    EXPECT_EQ(r.pend, 0);
    EXPECT_TRUE(r.synced);
    EXPECT_EQ(r.seq, 1);

    r.gems += 30;
    r.pend += 30;  // sent as delta 30; then 10 more earned while the request is under way
    r.gems += 10;
    r.pend += 10;
    mergeSyncAnswer(r, *readSyncResponse(json::parse(R"({"gems":500,"inv":[]})")), 30, 2, f.lookup);
    EXPECT_EQ(r.gems, 510);
    EXPECT_EQ(r.pend, 10);

    r.pend = -40;  // spent while under way, and the server knows less than that
    mergeSyncAnswer(r, *readSyncResponse(json::parse(R"({"gems":25,"inv":[]})")), 0, 3, f.lookup);
    EXPECT_EQ(r.gems, 0);
}

TEST(Sync, MergeItemsSeasonsAndTheDailyGift) {
    CatalogueFixture f;
    MetaRecord r;
    r.inv = {"winter-ship"};
    r.seasons["winter-2026"] = {.pts = 40, .free = {0, 1}};
    r.daily = {.last = "2027-01-09", .step = 3, .total = 10};
    auto answer = readSyncResponse(json::parse(R"({"gems":0,
        "inv":["aurora-ship","winter-ship","other-game-look","fx-winter"],
        "seasons":{"winter-2026":{"pts":55,"free":[2,0],"prem":[4]},"autumn-2026":{"pts":12}},
        "daily":{"last":"2027-01-08","step":6,"total":50}})"));
    mergeSyncAnswer(r, *answer, 0, 1, f.lookup);
    EXPECT_EQ(r.inv, (std::vector<std::string>{"winter-ship", "aurora-ship", "fx-winter"}));
    EXPECT_EQ(r.seasons["winter-2026"], (SeasonRecord{.pts = 55, .free = {0, 1, 2}, .prem = {4}}));
    EXPECT_EQ(r.seasons["autumn-2026"].pts, 12);
    EXPECT_EQ(r.daily.last, "2027-01-09");  // an earlier server day changes nothing

    const auto withDaily = [](const char* daily) {
        return *readSyncResponse(json::parse(std::string(R"({"gems":0,"inv":[],"daily":)") + daily + "}"));
    };
    mergeSyncAnswer(r, withDaily(R"({"last":"2027-01-09","step":0,"total":0})"), 0, 2, f.lookup);
    EXPECT_EQ(r.daily.step, 3);
    mergeSyncAnswer(r, withDaily(R"({"last":"2027-01-10"})"), 0, 3, f.lookup);
    EXPECT_EQ(r.daily.last, "2027-01-10");
    EXPECT_EQ(r.daily.step, 0);
    EXPECT_EQ(r.daily.total, 0);
}

TEST(Sync, SignatureChangesWithWhatASynchronisationCarries) {
    MetaRecord r;
    const std::string before = syncSig(r);
    EXPECT_EQ(before, "0|0|{}|");
    r.seasons["winter-2026"].pts = 3;
    EXPECT_EQ(syncSig(r), R"(0|0|{"winter-2026":{"pts":3,"free":[],"prem":[]}}|)");
    r.fx = "off";  // not carried: no new signature
    EXPECT_EQ(syncSig(r), R"(0|0|{"winter-2026":{"pts":3,"free":[],"prem":[]}}|)");
}

}  // namespace
}  // namespace zl
