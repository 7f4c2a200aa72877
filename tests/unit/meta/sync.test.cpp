// The synchronisation client against a fake server: what each request carries, how each kind of
// answer ends, one request at a time, when synchronisation starts by itself, the key tab's
// actions with their toasts, and the seasons refresh.
#include "meta/sync.h"

#include <gtest/gtest.h>

#include "game/looks.h"
#include "meta/seasons_refresh.h"
#include "tests/support/counting_random.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_http.h"
#include "tests/support/fake_page.h"
#include "tests/support/hostile_json.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

const char* const typedKey = "QUV-ABCDE-FGHJK-MNPQR-STV0O";  // an O typed for a zero
const char* const joinedKey = "qk_abcdefghjkmnpqrstv00";

struct SyncFixture {
    test::MemoryStore store;
    test::CountingRandom random;
    test::FakeHttp http;
    test::FakePage page;  // the web build: the server is the page's own origin
    Catalogue catalogue = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    CatalogueLookup lookup = [this](std::string_view id) { return findItem(catalogue, id); };
    MetaStore meta{store, "zephlark", {}, lookup};
    int merges = 0;
    SyncClient client{{store, random, http, page}, "zephlark", lookup, [this] { ++merges; }};
    std::vector<std::string> outcomes;

    SyncFixture() { client.attach(meta); }
    MetaRecord& r() { return meta.record(); }
    void sync(SyncOptions options = {}) {
        client.sync(options, [this](std::string_view o) { outcomes.emplace_back(o); });
    }
    json lastBody() const { return json::parse(http.sent.back().body); }
    static std::string answer(int gems) { return json{{"gems", gems}, {"inv", json::array()}}.dump(); }
};

TEST(SyncClient, FirstSyncSendsTheWholeBalanceThenOnlyChanges) {
    SyncFixture f;
    activateKey(f.store);
    f.r().gems = 150;
    f.r().pend = 150;
    f.sync();
    ASSERT_EQ(f.http.sent.size(), 1u);
    const HttpRequest& sent = f.http.sent[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "/api/sync");
    EXPECT_EQ(sent.headers, (decltype(sent.headers){{"Content-Type", "application/json"}}));
    EXPECT_FALSE(sent.keepalive);
    json body = f.lastBody();
    EXPECT_EQ(body["delta"], 150);
    EXPECT_EQ(body["id"], 1);
    EXPECT_EQ(body["join"], false);
    EXPECT_EQ(body["player"], playerKey(f.store, f.random));
    EXPECT_EQ(body["device"], deviceId(f.store, f.random));
    EXPECT_TRUE(f.client.dirty());

    f.http.respond(200, SyncFixture::answer(150));
    EXPECT_EQ(f.outcomes, std::vector<std::string>{"ok"});
    EXPECT_EQ(f.r().gems, 150);
    EXPECT_EQ(f.r().pend, 0);
    EXPECT_EQ(f.merges, 1);
    EXPECT_EQ(parseMeta(f.store.items["quolma.qm.zephlark"]), f.r());  // saved
    EXPECT_FALSE(f.client.dirty());

    // 30 earned; 10 more while the request runs; the account meanwhile got gems elsewhere.
    f.r().gems += 30, f.r().pend += 30;
    f.sync();
    EXPECT_EQ(f.lastBody()["delta"], 30);
    EXPECT_EQ(f.lastBody()["id"], 2);
    f.r().gems += 10, f.r().pend += 10;
    EXPECT_TRUE(f.client.dirty());
    f.http.respond(200, SyncFixture::answer(500));
    EXPECT_EQ(f.r().gems, 510);
    EXPECT_EQ(f.r().pend, 10);
    EXPECT_EQ(f.r().seq, 2);

    // Spent more than the account holds while the request ran: never below 0.
    f.r().pend -= 600;
    f.sync();
    f.http.respond(200, SyncFixture::answer(0));
    EXPECT_EQ(f.r().gems, 0);
}

TEST(SyncClient, AnswersThatChangeNothing) {
    const std::string deep = test::withDeepMember(R"({"gems":9,"inv":[]})", 200'000);
    struct Case {
        int status;
        const char* body;  // nullptr: no answer at all
        std::string outcome;
    } cases[] = {
        {500, R"({"gems":9,"inv":[]})", "offline"},
        {200, R"({"gems":9,"id":2,"inv":[]})", "offline"},  // the answer to another sync
        {0, nullptr, "offline"},
        {200, "not json", "offline"},
        {200, R"({"inv":[]})", "offline"},
        {200, R"({"gems":9})", "offline"},
        {200, R"({"gems":"9","inv":[]})", "offline"},
        {200, R"({"gems":9,"inv":"winter-ship"})", "offline"},
        {200, R"([9])", "offline"},
        {200, deep.c_str(), "offline"},
    };
    for (const Case& c : cases) {
        SyncFixture f;
        activateKey(f.store);
        f.r().gems = 40, f.r().pend = 40;
        f.sync();
        const MetaRecord before = f.r();
        if (c.body) f.http.respond(c.status, c.body);
        else f.http.fail();
        EXPECT_EQ(f.outcomes, std::vector<std::string>{c.outcome}) << c.status << " " << (c.body ? c.body : "");
        EXPECT_EQ(f.r(), before);
        EXPECT_FALSE(f.client.syncing());
        EXPECT_EQ(f.merges, 0);
    }
}

TEST(SyncClient, ASyncIsStoredBeforeItIsSentAndSentUnchangedUntilItsAnswerIsMerged) {
    SyncFixture f;
    activateKey(f.store);
    f.r().synced = true, f.r().seq = 3, f.r().gems = 80, f.r().pend = 30;
    f.sync();
    const std::string first = f.http.sent.back().body;
    EXPECT_EQ(parseMeta(f.store.items["quolma.qm.zephlark"]).out->body, first);
    f.http.fail();  // the server may have applied it: only the same sync may go again
    f.r().gems += 10, f.r().pend += 10;

    // After a reload, as the page is hidden (keepalive, answer never read), then once more.
    MetaStore reloaded{f.store, "zephlark", {}, f.lookup};
    SyncClient client{{f.store, f.random, f.http, f.page}, "zephlark", f.lookup, {}};
    client.attach(reloaded);
    client.pageHidden();
    client.sync({});
    f.http.fail();
    client.sync({});
    ASSERT_EQ(f.http.sent.size(), 3u);
    EXPECT_EQ(f.http.sent[1].body, first);
    EXPECT_EQ(f.http.sent[2].body, first);
    f.http.respond(200, R"({"gems":110,"id":4,"inv":[]})");
    EXPECT_EQ(reloaded.record().gems, 110);
    EXPECT_EQ(reloaded.record().pend, 0);  // the 10 earned before the reload were never saved
    EXPECT_EQ(reloaded.record().seq, 4);
    EXPECT_FALSE(reloaded.record().out);

    // The gems earned meanwhile wait for the next id.
    reloaded.give(Reward::ofGems(7));
    client.sync({});
    EXPECT_EQ(json::parse(f.http.sent.back().body)["id"], 5);
    EXPECT_EQ(json::parse(f.http.sent.back().body)["delta"], 7);
}

TEST(SyncClient, ARefusalIsKeptUntilTheRecordChangesAndAnOlderIdFollowsTheServer) {
    SyncFixture f;
    activateKey(f.store);
    f.r().gems = 5, f.r().pend = 5;
    f.sync();
    f.http.respond(422, R"({"error":"account is full"})");
    EXPECT_EQ(f.outcomes.back(), "refused");
    EXPECT_EQ(f.client.refusal(), "account is full");
    f.sync();  // nothing changed: not sent again
    EXPECT_EQ(f.http.sent.size(), 1u);
    EXPECT_EQ(f.outcomes.back(), "refused");
    f.meta.give(Reward::ofGems(1));
    EXPECT_EQ(f.client.refusal(), "");
    f.sync();
    ASSERT_EQ(f.http.sent.size(), 2u);
    EXPECT_EQ(f.lastBody()["id"], 2);  // the refused id stays used

    // The server applied ids up to 41 from this device (its record was made afresh since): the
    // same sync goes once more as 42.
    f.http.respond(409, R"({"error":"sync id already used","last":41})");
    ASSERT_EQ(f.http.sent.size(), 3u);
    json again = f.lastBody();
    EXPECT_EQ(again["id"], 42);
    again["id"] = 2;
    EXPECT_EQ(again, json::parse(f.http.sent[1].body));
    f.http.respond(200, R"({"gems":6,"id":42,"inv":[]})");
    EXPECT_EQ(f.r().seq, 42);
    EXPECT_EQ(f.outcomes.back(), "ok");
}

// Two pages of the game on one device send the same synchronisation (the same seq and pending
// gems; the server counts it once). The answer the first page merged, gems and all, changes
// nothing more when the second page's copy of it arrives.
TEST(SyncClient, TwoPagesMergeOneAnswerOnce) {
    SyncFixture f;
    activateKey(f.store);
    f.meta.give(Reward::ofGems(150));
    MetaStore otherMeta{f.store, "zephlark", {}, f.lookup};
    SyncClient other{{f.store, f.random, f.http, f.page}, "zephlark", f.lookup, {}};
    other.attach(otherMeta);
    f.sync();
    other.sync({});
    ASSERT_EQ(f.http.sent.size(), 2u);
    EXPECT_EQ(json::parse(f.http.sent[1].body), f.lastBody());
    ASSERT_TRUE(f.http.respond(200, SyncFixture::answer(150)));
    ASSERT_TRUE(f.http.respond(200, SyncFixture::answer(150)));
    f.meta.takeIn();
    EXPECT_EQ(f.r().gems, 150);
    EXPECT_EQ(f.r().pend, 0);
    EXPECT_EQ(otherMeta.record(), f.r());
    EXPECT_EQ(parseMeta(f.store.items["quolma.qm.zephlark"]), f.r());
}

TEST(SyncClient, OneAtATimeAndOnlyWithAnActiveKey) {
    SyncFixture f;
    f.sync();  // key off: nothing is sent
    EXPECT_TRUE(f.http.sent.empty());
    activateKey(f.store);
    f.sync();
    f.sync();  // while the first is under way
    EXPECT_EQ(f.http.sent.size(), 1u);
    EXPECT_EQ(f.outcomes, (std::vector<std::string>{"offline", "offline"}));
    EXPECT_TRUE(f.client.syncing());
    f.http.respond(200, SyncFixture::answer(0));
    EXPECT_FALSE(f.client.syncing());
    EXPECT_EQ(f.outcomes.back(), "ok");

    test::MemoryStore store;  // no meta store yet
    activateKey(store);
    SyncClient early{{store, f.random, f.http, f.page}, "zephlark", f.lookup, {}};
    std::string outcome;
    early.sync({}, [&](std::string_view o) { outcome = o; });
    EXPECT_EQ(outcome, "offline");
    EXPECT_EQ(f.http.sent.size(), 1u);
}

TEST(SyncClient, StartsAfterStartAndWhenHiddenWithSomethingToSend) {
    SyncFixture f;
    test::ManualClock clock;
    f.client.scheduleFirst(clock);
    f.client.pageHidden();
    clock.advance(5000);
    EXPECT_TRUE(f.http.sent.empty());  // key off

    activateKey(f.store);
    f.client.scheduleFirst(clock);
    clock.advance(1199);
    EXPECT_TRUE(f.http.sent.empty());
    clock.advance(1);
    ASSERT_EQ(f.http.sent.size(), 1u);
    f.http.respond(200, SyncFixture::answer(0));

    f.client.pageHidden();  // nothing changed since
    EXPECT_EQ(f.http.sent.size(), 1u);
    f.meta.season("winter-2026").pts = 12;
    f.client.pageHidden();
    ASSERT_EQ(f.http.sent.size(), 2u);
    EXPECT_TRUE(f.http.sent[1].keepalive);
}

struct KeyTab : SyncFixture {
    test::FakeClipboard clipboard;
    std::vector<std::string> toasts;
    int shops = 0, keyTabs = 0;
    bool keyShown = true;
    KeyActions actions{client, clipboard, [this](std::string_view t) { toasts.emplace_back(t); },
                       [this] { ++shops; }, [this] { ++keyTabs; }, [this] { return keyShown; }};
};

TEST(KeyActions, MakeKeyTurnsSyncOnAndShowsTheKey) {
    KeyTab t;
    t.r().gems = 70;
    makeKey(t.actions);
    EXPECT_EQ(t.store.items["quolma.keyon"], "1");
    EXPECT_EQ(t.shops, 1);
    ASSERT_EQ(t.http.sent.size(), 1u);
    EXPECT_EQ(t.lastBody()["delta"], 70);
    EXPECT_EQ(t.lastBody()["id"], 1);
    t.http.fail();
    EXPECT_EQ(t.shops, 2);  // whatever the outcome
}

TEST(KeyActions, CopyKeyOrSelectIt) {
    KeyTab t;
    copyKey(t.actions);
    EXPECT_EQ(t.clipboard.text, keyDisplay(playerKey(t.store, t.random)));
    t.clipboard.works = false;
    copyKey(t.actions);
    t.clipboard.present = false;
    copyKey(t.actions);
    t.keyShown = false;
    copyKey(t.actions);
    EXPECT_EQ(t.toasts, (std::vector<std::string>{"Key copied. Keep it somewhere safe.",
                                                  "Key selected: copy it with your device.",
                                                  "Key selected: copy it with your device."}));
}

TEST(KeyActions, UseKeyJoinsOnlyAKnownKey) {
    KeyTab t;
    useKey(t.actions, std::nullopt);  // no key field
    useKey(t.actions, "QUV-1234");
    EXPECT_EQ(t.toasts, std::vector<std::string>{"That does not look like a quolma key. It starts with QUV-."});
    EXPECT_TRUE(t.http.sent.empty());

    t.r().gems = 25, t.r().synced = true, t.r().seq = 7, t.r().pend = 5;
    const std::string ownKey = playerKey(t.store, t.random);
    for (auto [status, toast] : {std::pair{404, "That key was not found. Check it and try again."},
                                 std::pair{503, "No connection right now. Try again in a moment."}}) {
        t.toasts.clear();
        useKey(t.actions, typedKey);
        t.http.respond(status, "");
        EXPECT_EQ(t.toasts, (std::vector<std::string>{"Checking your key…", toast}));
        EXPECT_EQ(t.store.items["quolma.player"], ownKey);
        EXPECT_EQ(t.store.items.count("quolma.keyon"), 0u);
    }
    json body = t.lastBody();
    EXPECT_EQ(body["player"], joinedKey);
    EXPECT_EQ(body["join"], true);
    EXPECT_EQ(body["id"], 9);  // 8 went to the unknown key
    EXPECT_EQ(body["delta"], 5);
    EXPECT_EQ(body["from"], ownKey);
    EXPECT_EQ(body["move"], 20);

    t.toasts.clear();
    useKey(t.actions, typedKey);  // the join still under way goes again, unchanged
    EXPECT_EQ(t.http.sent.back().body, body.dump());
    t.http.respond(200, R"({"gems":325,"inv":["winter-ship","no-such-look"]})");
    EXPECT_EQ(t.toasts, (std::vector<std::string>{"Checking your key…",
                                                  "Welcome back! Your things from that key are here."}));
    EXPECT_EQ(t.keyTabs, 1);
    EXPECT_EQ(t.store.items["quolma.player"], joinedKey);
    EXPECT_EQ(t.store.items["quolma.keyon"], "1");
    EXPECT_EQ(t.r().gems, 325);
    EXPECT_EQ(t.r().pend, 0);
    EXPECT_EQ(t.r().seq, 9);
    EXPECT_EQ(t.r().inv, std::vector<std::string>{"winter-ship"});

    t.toasts.clear();
    useKey(t.actions, " quv abcde fghjk.mnpqr_stv00 ");  // the device's own key, as typed
    EXPECT_EQ(t.toasts, std::vector<std::string>{"That is already this device's key."});
    EXPECT_EQ(t.http.sent.size(), 3u);

    t.http.fail();  // nothing waits: the flight flag is down after every ending
    useKey(t.actions, "QUV-11111-11111-11111-11111");
    EXPECT_EQ(t.http.sent.size(), 4u);
}

TEST(SeasonsRefresh, AdoptsOnlyAValidNewerDocument) {
    const std::string newer =
        R"({"v":1,"updated":"2099-01-01","seasons":[{"id":"winter","name":"Winter","kind":"base",)"
        R"("from":"12-01","to":"02-28","palette":{"base":"#5b8fd6"}}]})";
    struct Case {
        int status;  // 0: no answer
        std::string body;
        bool adopted;
    } cases[] = {
        {200, newer, true},
        {500, newer, false},
        {0, "", false},
        {200, "{", false},
        {200, R"({"v":1,"updated":"2000-01-01","seasons":[]})", false},
        {200, R"({"v":2,"updated":"2099-01-01","seasons":[]})", false},
    };
    for (const Case& c : cases) {
        test::MemoryStore store;
        test::FakeHttp http;
        SeasonsFile inForce = seasonsInForce(store);
        int adopted = 0;
        fetchSeasons(http, store, "https://games.example", inForce, [&] { ++adopted; });
        ASSERT_EQ(http.sent.size(), 1u);
        EXPECT_EQ(http.sent[0].url, "https://games.example/seasons.json");
        EXPECT_TRUE(http.sent[0].noStore);
        if (c.status) http.respond(c.status, c.body);
        else http.fail();
        EXPECT_EQ(adopted, c.adopted ? 1 : 0) << c.body;
        EXPECT_EQ(inForce.updated, c.adopted ? "2099-01-01" : builtInSeasons().updated) << c.body;
        EXPECT_EQ(store.items.count("quolma.seasons"), c.adopted ? 1u : 0u) << c.body;
    }
}

}  // namespace
}  // namespace zl
