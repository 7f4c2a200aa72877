// The sync client, the key tab's actions and the seasons refresh against the real game server
// on 127.0.0.1, as two devices of one player: gems, looks and season progress carried through one
// key, an answer lost after the server applied it, an unknown key and a stopped server.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>

#include "game/looks.h"
#include "meta/seasons_refresh.h"
#include "meta/sync.h"
#include "tests/online/loopback_http.h"
#include "tests/support/counting_random.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_page.h"
#include "tests/support/memory_store.h"
#include "tests/unit/server/live_server.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

// The Http port over a real connection to the loopback server. Requests are made when the test
// runs them, answers delivered then too, as the page would later; dropNext loses the next answer
// after the server has acted on it.
class LoopbackHttp : public Http {
public:
    int port = 0;
    bool dropNext = false;

    void send(const HttpRequest& request, Done done) override { queue_.push_back({request, std::move(done)}); }

    void run() {
        while (!queue_.empty()) {
            auto [request, done] = std::move(queue_.front());
            queue_.pop_front();
            HttpResponse answer = test::exchange(port, request);
            if (dropNext) answer = {.failed = true, .error = "connection lost"};
            dropNext = false;
            done(answer);
        }
    }

private:
    std::deque<std::pair<HttpRequest, Done>> queue_;
};

// One device: its own store, meta record and key tab; the web build, so paths go to the page's
// own origin, which is the server.
struct Device {
    test::MemoryStore store;
    test::CountingRandom random;
    test::FakePage page;
    test::FakeClipboard clipboard;
    Catalogue catalogue = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    CatalogueLookup lookup = [this](std::string_view id) { return findItem(catalogue, id); };
    MetaStore meta{store, "zephlark", {}, lookup};
    SyncClient client;
    std::vector<std::string> toasts;
    KeyActions actions{client, clipboard, [this](std::string_view t) { toasts.emplace_back(t); }, [] {}, [] {}};

    Device(Http& http, std::uint8_t seed) : client({store, random, http, page}, "zephlark", lookup, {}) {
        random.next = seed;  // each device its own key and id
        client.attach(meta);
    }
    MetaRecord& r() { return meta.record(); }
    void earn(int gems) { r().gems += gems, r().pend += gems; }
};

TEST(LiveSync, TwoDevicesShareOneKeyAndNoGemIsCountedTwice) {
    test::LiveServer server;
    LoopbackHttp http;
    http.port = server.start();
    ASSERT_GT(http.port, 0);

    Device a(http, 0);
    a.earn(150);
    a.r().inv.push_back("winter-ship");
    a.meta.season("winter-2026").pts = 40;
    makeKey(a.actions);
    http.run();
    EXPECT_EQ(a.r().gems, 150);
    EXPECT_TRUE(a.r().synced);

    a.earn(30);
    std::string outcome;
    a.client.sync({}, [&](std::string_view o) { outcome = o; });
    http.dropNext = true;  // applied by the server, the answer lost on the way
    http.run();
    EXPECT_EQ(outcome, "offline");
    a.earn(10);
    a.client.sync({}, [&](std::string_view o) { outcome = o; });
    http.run();
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(a.r().gems, 190);  // 150 + 30 + 10, the 30 once
    EXPECT_EQ(a.r().pend, 10);   // sent unchanged, the sync did not take the 10 earned since: the next one does
    a.client.sync({});
    http.run();
    EXPECT_EQ(a.r().gems, 190);
    EXPECT_EQ(a.r().pend, 0);

    // A second device joins with the key as the player reads it off the first, typed loosely.
    Device b(http, 100);
    b.earn(5);
    std::string typed = keyDisplay(playerKey(a.store, a.random));
    std::replace(typed.begin(), typed.end(), '-', ' ');
    useKey(b.actions, " " + typed + " ");
    http.run();
    EXPECT_EQ(b.toasts.back(), "Welcome back! Your things from that key are here.");
    EXPECT_EQ(b.store.items["quolma.player"], playerKey(a.store, a.random));
    EXPECT_EQ(b.r().gems, 195);
    EXPECT_EQ(b.r().inv, std::vector<std::string>{"winter-ship"});
    EXPECT_EQ(b.meta.season("winter-2026").pts, 40);

    a.client.sync({});
    http.run();
    EXPECT_EQ(a.r().gems, 195);  // the second device's gems reach the first

    Device c(http, 200);
    useKey(c.actions, "QUV-22222-22222-22222-22222");
    http.run();
    EXPECT_EQ(c.toasts.back(), "That key was not found. Check it and try again.");
    EXPECT_FALSE(keyActive(c.store));

    http.port = 1;  // nothing listens there: the server is gone
    useKey(c.actions, typed);
    http.run();
    EXPECT_EQ(c.toasts.back(), "No connection right now. Try again in a moment.");
}

TEST(LiveSync, ARecordWithACountAtTheEndOfTheRangeOrBadMembersSyncsAfterItsRepair) {
    test::LiveServer server;
    LoopbackHttp http;
    http.port = server.start();
    ASSERT_GT(http.port, 0);
    Device a(http, 0);
    activateKey(a.store);
    a.earn(4);
    a.client.sync({});
    http.run();
    a.r().seq = INT_MAX;  // as a damaged or very old record may hold it
    a.r().inv = {"winter-ship", "Bad_id"};
    a.meta.season("Winter-2026").pts = 5;
    a.r().daily.last = "yesterday";
    for (int gems : {6, 11}) {
        a.earn(gems);
        std::string outcome;
        a.client.sync({}, [&](std::string_view o) { outcome = o; });
        http.run();
        EXPECT_EQ(outcome, "ok");
    }
    EXPECT_EQ(a.r().gems, 21);
    EXPECT_EQ(a.r().pend, 0);
    EXPECT_EQ(a.r().inv, std::vector<std::string>{"winter-ship"});
    EXPECT_LT(a.r().seq, 10);  // it follows the server's count instead of sticking at the end
}

TEST(LiveSeasons, ANewerDocumentFromTheServerIsAdopted) {
    test::LiveServer server;
    server.write("data/seasons.json",
                 R"({"v":1,"updated":"2099-01-01","seasons":[{"id":"winter","name":"Winter","kind":"base",)"
                 R"("from":"12-01","to":"02-28","palette":{"base":"#5b8fd6"}}]})");
    LoopbackHttp http;
    http.port = server.start();
    ASSERT_GT(http.port, 0);
    test::MemoryStore store;
    SeasonsFile inForce = seasonsInForce(store);
    int adopted = 0;
    fetchSeasons(http, store, "", inForce, [&] { ++adopted; });
    http.run();
    EXPECT_EQ(adopted, 1);
    EXPECT_EQ(inForce.updated, "2099-01-01");
}

}  // namespace
}  // namespace zl
