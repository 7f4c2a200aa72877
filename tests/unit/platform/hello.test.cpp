// The daily hello: once per UTC day and game, n marks a device's first, and the cases that stay
// silent.
#include "platform/hello.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/fake_http.h"
#include "tests/support/fake_page.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

// The store and the clock outlive a single hello, so calling hello() again stands for a later
// start on the same device.
struct HelloFixture {
    test::FakePage page;  // the web build on the game server
    test::MemoryStore store;
    test::FakeHttp http;
    test::ManualClock clock;  // 2026-12-16 12:00 UTC

    // The host name matters: a web page on another host stays silent, as the mirror case below
    // shows.
    HelloFixture() { page.at.hostname = std::string(settings::gameServerHost); }
    void hello() { sayHello({page, store, http, clock}, "zephlark"); }
    // Needs at least one sent request, since back() on an empty vector is undefined. Tests assert
    // the count first.
    json lastBody() const { return json::parse(http.sent.back().body); }
};

TEST(Hello, OncePerUtcDayWithTheFirstMarked) {
    HelloFixture f;
    f.hello();
    ASSERT_EQ(f.http.sent.size(), 1u);
    const HttpRequest& sent = f.http.sent[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, "/api/hello");  // the page's own origin
    EXPECT_TRUE(sent.keepalive && sent.noCors);
    // A no-CORS request may carry only a few simple content types, and application/json is not one
    // of them, so the JSON body travels as text/plain.
    EXPECT_EQ(sent.headers, (decltype(sent.headers){{"Content-Type", "text/plain"}}));
    EXPECT_EQ(f.lastBody(), (json{{"g", "zephlark"}, {"p", "web"}, {"n", 1}}));
    EXPECT_EQ(f.store.items["quolma.hello.zephlark"], "2026-12-16");

    // The day is already stored when the failure arrives, so the second hello at 23:30 finds
    // 2026-12-16 and sends nothing.
    f.http.fail();  // a failed hello is not repeated the same day
    f.clock.advance(11.5 * 3600'000);  // 23:30 UTC
    f.hello();
    EXPECT_EQ(f.http.sent.size(), 1u);

    f.clock.advance(3600'000);  // 00:30 UTC the next day
    f.hello();
    ASSERT_EQ(f.http.sent.size(), 2u);
    // The store held an earlier day this time, so the device is no longer new and n drops from 1
    // to 0.
    EXPECT_EQ(f.lastBody()["n"], 0);
    EXPECT_EQ(f.store.items["quolma.hello.zephlark"], "2026-12-17");
}

TEST(Hello, DesktopAndAndroidAddressTheServer) {
    HelloFixture f;
    // The host name is still the game server's, so the absolute URL asserted below follows from
    // the platform and not from the address.
    f.page.desktopBridge = true;
    f.hello();
    ASSERT_EQ(f.http.sent.size(), 1u);
    EXPECT_EQ(f.http.sent[0].url, std::string(settings::gameServerOrigin) + "/api/hello");
    EXPECT_EQ(f.lastBody()["p"], "windows");
}

TEST(Hello, SilentCases) {
    struct Case {
        const char* what;
        std::function<void(HelloFixture&)> setUp;
    } cases[] = {
        {"debug query", [](HelloFixture& f) { f.page.at.search = "?debug"; }},
        {"stored debug key", [](HelloFixture& f) { f.store.items["quolma.debug"] = "1"; }},
        {"automation", [](HelloFixture& f) { f.page.underAutomation = true; }},
        {"a mirror", [](HelloFixture& f) { f.page.at.hostname = "mirror.example"; }},
        {"a local test page", [](HelloFixture& f) { f.page.at = {"http:", "127.0.0.1", "8080", ""}; }},
        {"unreadable store", [](HelloFixture& f) { f.store.failReads = true; }},
        {"day not storable", [](HelloFixture& f) { f.store.failWrites = true; }},
    };
    for (const Case& c : cases) {
        HelloFixture f;
        c.setUp(f);
        f.hello();
        EXPECT_TRUE(f.http.sent.empty()) << c.what;
        // A silent start must not use up the day or the first-time mark. The unwritable store also
        // shows the order: the day is stored before sending, and if that fails nothing is sent, or
        // every start would say hello again.
        EXPECT_EQ(f.store.items.count("quolma.hello.zephlark"), 0u) << c.what;
    }
}

}  // namespace
}  // namespace zl
