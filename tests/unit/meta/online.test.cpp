// The online service against fakes of the network, the page, the clock and the stores: what its
// start sends and when, and the sync that hiding the page starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/online.h"
#include "platform/settings.h"
#include "tests/support/counting_random.h"
#include "tests/support/fake_host_updater.h"
#include "tests/support/fake_http.h"
#include "tests/support/fake_page.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

// Builds a MetaStore and a MetaOnline over one set of fakes and checks which requests leave, and
// when. A test first prepares the store and the page, then calls start(); from there it moves the
// manual clock and answers waiting requests by hand. Results are read from the request log, the
// page's globals and the counters that the hooks raise. The fakes and the MetaStore are declared
// before the service that is given them, so at the end of a test they are destroyed after it.
struct Online : ::testing::Test {
    test::MemoryStore store;
    test::CountingRandom randomBytes;
    test::FakeHttp http;
    test::FakePage page;
    test::ManualClock clock;
    test::FakeHostUpdater updater;
    GameHooks hooks{.game = "zephlark", .title = "zephlark", .version = "0.2.4"};
    SeasonsFile file = builtInSeasons();
    int merged = 0, adopted = 0;

    std::unique_ptr<MetaStore> meta;
    std::unique_ptr<MetaOnline> online;
    void start(bool debug) {
        meta = std::make_unique<MetaStore>(store, "zephlark", nullptr, [](std::string_view) { return nullptr; });
        online = std::make_unique<MetaOnline>(OnlinePorts{store, randomBytes, http, page, clock, updater}, hooks,
                                              *meta, file, debug,
                                              OnlineHooks{.lookup = [](std::string_view) { return nullptr; },
                                                          .merged = [this] { ++merged; },
                                                          .adopted = [this] { ++adopted; }});
        online->start();
    }
    // Joins method and address in the order sent, so one comparison covers the number, order and
    // target of the requests.
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (auto& request : http.sent) out.push_back(request.method + " " + request.url);
        return out;
    }
};

TEST_F(Online, OutsideDebugModeTheStartRefreshesSeasonsChecksForUpdatesAndSaysHello) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "player");
        store.items.clear();
        if (debug) store.set("quolma.e2e.debug", "1");  // the hello stays silent too
        http.sent.clear();
        page.globals.clear();
        page.at = {"https:", std::string(settings::gameServerHost), "", ""};
        start(debug);
        online->hello();
        // Runs the delayed work too, so the empty list expected in debug mode also covers requests
        // that would leave late.
        clock.advance(2500);
        const std::vector<std::string> expected =
            debug ? std::vector<std::string>{} : std::vector<std::string>{"GET /seasons.json", "POST /api/hello"};
        EXPECT_EQ(asked(), expected);
        EXPECT_EQ(online->updateStatus(), debug ? "" : "web");
        EXPECT_EQ(page.globals["__qmVersion"], "0.2.4");
        EXPECT_EQ(page.globals.contains("__qmUpdate"), !debug);
        // Fails the waiting requests one by one until respond() finds none left, which also leaves
        // nothing pending for the next round.
        while (http.respond(503)) {}
        EXPECT_EQ(adopted, 0) << "a failed refresh changes nothing";
    }
}

TEST_F(Online, HidingThePageSyncsOnlyWhatChangedSinceTheLastSync) {
    store.set("quolma.keyon", "1");
    start(false);
    // Answered before the wait, so that the one request pending after it is the sync.
    ASSERT_TRUE(http.respond(503));  // the seasons document
    clock.advance(1200);
    ASSERT_EQ(http.pending(), 1u);
    ASSERT_TRUE(http.respond(200, R"({"gems":0,"inv":[]})"));
    EXPECT_EQ(merged, 1);
    // The record has not changed since the answered sync, so hiding the page sends nothing.
    online->pageHidden();
    EXPECT_EQ(http.pending(), 0u);
    // Ten gems make the record differ from what was last synced, so the same call now sends one
    // request.
    meta->give(Reward::ofGems(10));
    online->pageHidden();
    ASSERT_EQ(http.pending(), 1u);
    // A keepalive request may outlive the page that sent it, which matters for a page being hidden
    // or closed.
    EXPECT_TRUE(http.sent.back().keepalive);
}

}  // namespace
}  // namespace zl
