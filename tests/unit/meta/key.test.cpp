// Player key and device id (making, storing, a failing store), the display form and typed keys,
// and the synchronisation's request, which answers count, and the merge into the record.
#include "meta/key.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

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

protocol::SyncAnswer answer(const char* text) { return *protocol::decodeAnswer(text); }

TEST(Sync, RequestCarriesTheWholeBalanceFirstTheChangesAfterAndAJoinMovesWhatWasAcknowledged) {
    MetaRecord r;
    r.gems = 150;
    r.pend = 150;
    protocol::SyncRequest first = syncRequest(r, "zephlark", 1, std::nullopt, "qk_a", "dev");
    EXPECT_EQ(first.delta, 150);
    EXPECT_EQ(first.id, 1);
    EXPECT_FALSE(first.join);
    EXPECT_EQ(first.player, "qk_a");

    r.synced = true;
    r.pend = 30;  // 120 acknowledged by qk_a, 30 not yet
    EXPECT_EQ(syncRequest(r, "zephlark", 5, std::nullopt, "qk_a", "dev").delta, 30);
    protocol::SyncRequest join = syncRequest(r, "zephlark", 6, "qk_b", "qk_a", "dev");
    EXPECT_EQ(protocol::encodeRequest(join),
              R"({"game":"zephlark","delta":30,"id":6,"inv":[],"seasons":{},"daily":{"last":"","step":0,"total":0},)"
              R"("join":true,"player":"qk_b","device":"dev","from":"qk_a","move":120})");
    r.synced = false;  // never synchronised: nothing was acknowledged anywhere, all of it is new
    join = syncRequest(r, "zephlark", 6, "qk_b", "qk_a", "dev");
    EXPECT_EQ(join.delta, 150);
    EXPECT_EQ(join.from, "");
}

TEST(Sync, NextIdIsAboveEveryIdUsedAndStartsAgainPastTheRange) {
    MetaRecord r;
    EXPECT_EQ(nextSyncId(r), 1);
    r.seq = 7;
    EXPECT_EQ(nextSyncId(r), 8);
    r.out = OutgoingSync{.id = 9, .pend = 0};
    EXPECT_EQ(nextSyncId(r), 10);
    r.seq = INT_MAX;  // a stored count at the end of the range neither sticks nor wraps below 1
    EXPECT_EQ(nextSyncId(r), 1);
}

TEST(Sync, RepairDropsOnlyWhatTheProtocolRefuses) {
    struct Case {
        const char* what;
        std::function<void(MetaRecord&)> damage, expect;
    } cases[] = {
        {"item ids", [](MetaRecord& r) { r.inv = {"a-ship", "b_ship", std::string(65, 'c'), "d"}; },
         [](MetaRecord& r) { r.inv = {"a-ship", "d"}; }},
        {"too many items", [](MetaRecord& r) { r.inv.assign(2001, "x"); for (int i = 0; i < 2001; ++i) r.inv[i] += std::to_string(i); },
         [](MetaRecord& r) { r.inv.resize(2000); for (int i = 0; i < 2000; ++i) r.inv[i] = "x" + std::to_string(i); }},
        {"season keys", [](MetaRecord& r) { r.seasons["Winter-2026"].pts = 1, r.seasons["__proto__"].pts = 2, r.seasons["winter-2026"].pts = 3; },
         [](MetaRecord& r) { r.seasons["winter-2026"].pts = 3; }},
        {"daily day", [](MetaRecord& r) { r.daily.last = "yesterday", r.daily.total = 4; },
         [](MetaRecord& r) { r.daily.total = 4; }},
        {"counts", [](MetaRecord& r) { r.gems = -5, r.pend = INT_MIN, r.daily.total = -1; },
         [](MetaRecord& r) { r.gems = 0, r.pend = -INT_MAX, r.daily.total = 0; }},
    };
    for (const Case& c : cases) {
        MetaRecord damaged, expected;
        c.damage(damaged);
        c.expect(expected);
        EXPECT_TRUE(repairForSync(damaged)) << c.what;
        EXPECT_EQ(damaged, expected) << c.what;
        EXPECT_FALSE(repairForSync(damaged)) << c.what;
    }
    MetaRecord large;  // within every limit: sent as it is
    large.gems = 1'500'000'000, large.pend = -2'000'000'000, large.seq = INT_MAX;
    large.seasons["winter-2026"].pts = 2'000'000'000;
    EXPECT_FALSE(repairForSync(large));
    auto sent = protocol::decodeRequest(protocol::encodeRequest(syncRequest(large, "zephlark", 1, std::nullopt,
                                                                            "qk_0123456789abcdefghjk", "abcdefgh1234")));
    EXPECT_TRUE(std::holds_alternative<protocol::SyncRequest>(sent));
}

TEST(Sync, MergeKeepsTheChangesMadeWhileTheRequestRan) {
    CatalogueFixture f;
    MetaRecord r;
    r.gems = 150;
    r.pend = 150;
    mergeSyncAnswer(r, answer(R"({"gems":150,"inv":[]})"), 150, 1, f.lookup);
    EXPECT_EQ(r.gems, 150);
    EXPECT_EQ(r.pend, 0);
    EXPECT_TRUE(r.synced);
    EXPECT_EQ(r.seq, 1);

    r.gems += 30;
    r.pend += 30;  // sent as delta 30; then 10 more earned while the request is under way
    r.gems += 10;
    r.pend += 10;
    mergeSyncAnswer(r, answer(R"({"gems":500,"inv":[]})"), 30, 2, f.lookup);
    EXPECT_EQ(r.gems, 510);
    EXPECT_EQ(r.pend, 10);

    r.pend = -40;  // spent while under way, and the server knows less than that
    mergeSyncAnswer(r, answer(R"({"gems":25,"inv":[]})"), 0, 3, f.lookup);
    EXPECT_EQ(r.gems, 0);
}

TEST(Sync, MergeItemsSeasonsAndTheDailyGift) {
    CatalogueFixture f;
    MetaRecord r;
    r.inv = {"winter-ship"};
    r.seasons["winter-2026"].pts = 40;
    r.seasons["winter-2026"].free = {0, 1};
    r.daily.last = "2027-01-09", r.daily.step = 3, r.daily.total = 10;
    auto merged = protocol::decodeAnswer(R"({"gems":0,
        "inv":["aurora-ship","winter-ship","other-game-look","fx-winter"],
        "seasons":{"winter-2026":{"pts":55,"free":[2,0],"prem":[4]},"autumn-2026":{"pts":12}},
        "daily":{"last":"2027-01-08","step":6,"total":50}})");
    mergeSyncAnswer(r, *merged, 0, 1, f.lookup);
    EXPECT_EQ(r.inv, (std::vector<std::string>{"winter-ship", "aurora-ship", "fx-winter"}));
    EXPECT_EQ(static_cast<protocol::SeasonProgress&>(r.seasons["winter-2026"]), (protocol::SeasonProgress{55, {0, 1, 2}, {4}}));
    EXPECT_EQ(r.seasons["autumn-2026"].pts, 12);
    EXPECT_EQ(r.daily.last, "2027-01-09");  // an earlier server day changes nothing

    const auto withDaily = [](const char* daily) {
        return *protocol::decodeAnswer(std::string(R"({"gems":0,"inv":[],"daily":)") + daily + "}");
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
