// The game server's API and the HTTP layer's limits on a live loopback socket (SQLite): every
// route, every refusal, and that a refused request changes nothing.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <map>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "meta/seasons.h"
#include "tests/support/loopback.h"
#include "tests/unit/server/live_server.h"

namespace http = boost::beast::http;
using nlohmann::json;
using zl::server::Request;

namespace {

// Drives a real server over loopback and judges it by the status codes, headers and bodies that
// clients receive. Most sync tests follow one path: syncBody builds a valid request, with() may
// spoil one field of it, the server answers, and balance() then reads the account through a
// further sync to show what was really stored. Syncs come in two forms, one numbered by seq, whose
// delta can grow on a retry, and one numbered by id, whose retry must be identical. The last tests
// turn to the HTTP layer, where the state that matters is which sockets are still open.
const std::string key = "qk_0123456789abcdefghjk";

// Works on its own copy of the body, so one valid request can be spoiled in many ways without the
// cases affecting each other.
json with(json body, const char* field, json value) {
    body[field] = std::move(value);
    return body;
}

// The defaults describe an ordinary sync from the first device to the shared key. Tests that need
// a second device, a join or another account override them from the left, so the order of the
// parameters matters to the callers.
json syncBody(int64_t seq, int64_t delta, const std::string& device = "device000001", bool join = false,
              const std::string& player = key) {
    // The json library turns a braced list into an object when each element is a pair that starts
    // with a string. The empty list and the empty object have to be spelled out, because bare
    // braces would give null.
    return {{"game", "zephlark"}, {"player", player}, {"device", device}, {"delta", delta},
            {"seq", seq}, {"inv", json::array()}, {"seasons", json::object()},
            {"daily", {{"last", ""}, {"step", 0}, {"total", 0}}}, {"join", join}};
}

// The account's balance as a fresh device sees it (a zero sync changes nothing).
int64_t balance(zl::test::LiveServer& live, const std::string& player = key) {
    // The counter lasts for the whole test process and gives each call a device of its own, such
    // as check0000001. With a reused device, seq 1 would no longer be a first sync. Since a sync
    // creates a missing account, asking for an unknown key yields 0; a failed request yields -1,
    // which no expected balance equals.
    static int checks = 0;
    char device[32];
    std::snprintf(device, sizeof device, "check%07d", ++checks);
    auto answer = live.client().post("/api/sync", syncBody(1, 0, device, false, player).dump());
    return answer && answer->result_int() == 200 ? json::parse(answer->body())["gems"].get<int64_t>() : -1;
}

// The test framework builds a new fixture for each test, so accounts, counters and files do not
// carry over from one test to the next.
class Api : public testing::Test {
protected:
    zl::test::LiveServer live;
    // A fatal failure here keeps the test body from running against a server that did not start.
    void SetUp() override { ASSERT_GT(live.start(), 0); }
};

TEST_F(Api, SyncCreatesAnAccountJoinsItAndAnswersTheMergedState) {
    auto client = live.client();
    json first = syncBody(1, 150);
    first["inv"] = {"aurora-ship"};
    first["seasons"] = {{"winter-2026", {{"pts", 40}, {"free", {0, 1}}}}};
    auto created = client.post("/api/sync", first.dump());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->result_int(), 200);
    // Comparing parsed documents leaves the order of the keys free. The answer also has to fill in
    // the empty prem list, which the request did not send.
    EXPECT_EQ(json::parse(created->body()),
              json::parse(R"({"gems":150,"inv":["aurora-ship"],"seasons":{"winter-2026":{"pts":40,"free":[0,1],"prem":[]}},
                             "daily":{"last":"","step":0,"total":0}})"));

    // Another device joins with its own 20 gems and a later daily gift.
    json join = syncBody(1, 20, "device000002", true);
    // The account's own daily record has an empty date, so this dated one must win the merge. The
    // gems add up, 150 + 20 = 170, while the joining device's empty inventory takes nothing away
    // from the account.
    join["daily"] = {{"last", "2027-01-10"}, {"step", 3}, {"total", 4}};
    auto joined = client.post("/api/sync", join.dump());
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->result_int(), 200);
    json answer = json::parse(joined->body());
    EXPECT_EQ(answer["gems"], 170);
    EXPECT_EQ(answer["inv"], json({"aurora-ship"}));
    EXPECT_EQ(answer["daily"]["last"], "2027-01-10");

    auto unknown = client.post("/api/sync", syncBody(1, 5, "device000002", true, "qk_zzzzzzzzzzzzzzzzzzzz").dump());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->result_int(), 404);
    EXPECT_EQ(balance(live, "qk_zzzzzzzzzzzzzzzzzzzz"), 0);  // that check made it; the join did not
}

TEST_F(Api, RefusalsAreJsonErrorsAndChangeNothing) {
    auto client = live.client();
    // Sets the starting point for the cases below: seq 5 is used and the balance is 100. The syncs
    // among them carry 50 gems, apart from the one with the huge delta, so one wrongly taken would
    // show in the final balance.
    ASSERT_EQ(client.post("/api/sync", syncBody(5, 100).dump())->result_int(), 200);
    struct Case {
        std::string body;
        int status;
    } cases[] = {
        {syncBody(4, 50).dump(), 409},  // an older seq
        {"{\"game\":", 400},
        {with(syncBody(6, 50), "delta", 1e15).dump(), 400},
        {syncBody(6, 50).dump() + std::string(1, '\0'), 400},
        {with(syncBody(6, 50), "player", "qk_short").dump(), 400},
        {std::string(50, '[') + std::string(50, ']'), 400},
        {std::string(zl::server::syncBodyLimit + 1, ' '), 413},
    };
    for (const Case& c : cases) {
        // A new client for each case keeps a connection that ends after one refusal from deciding
        // the outcome of the next.
        auto answer = live.client().post("/api/sync", c.body);
        ASSERT_TRUE(answer) << c.status;
        EXPECT_EQ(answer->result_int(), c.status) << c.body.substr(0, 60);
        EXPECT_EQ((*answer)[http::field::content_type], "application/json");
        // Parsing without exceptions gives a discarded value for text that is not JSON, and
        // contains() is false on it. A malformed answer therefore fails this one expectation
        // instead of throwing out of the test.
        EXPECT_TRUE(json::parse(answer->body(), nullptr, false).contains("error")) << answer->body();
    }
    EXPECT_EQ(balance(live), 100);

    auto wrongMethod = client.get("/api/sync");
    EXPECT_EQ(wrongMethod->result_int(), 405);
    EXPECT_EQ(client.post("/index.html", "")->result_int(), 405);
    EXPECT_EQ(client.post("/api/other", "")->result_int(), 404);
    // The same unknown route answers 404 to an empty body and 413 to two bytes, so the size limit
    // has its say before the route is found to be missing.
    EXPECT_EQ(client.post("/api/other", "{}")->result_int(), 413);  // no other route takes a body
}

TEST_F(Api, ARetryAfterALostAnswerAddsOnlyWhatIsNew) {
    // The first attempt reaches the server, but the client goes away before the answer.
    int fd = zl::test::connectLoopback(live.port());
    std::string body = syncBody(1, 30).dump();
    // Written by hand on a raw socket, because a client object would wait for the answer that this
    // test has to lose. Content-Length must match the body exactly, or the server would go on
    // waiting for bytes or cut the request short.
    std::string request = "POST /api/sync HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    close(fd);
    // Nothing tells the test when the server has handled the abandoned request, so it polls, for
    // about two seconds of sleep at most. The polling syncs carry no gems and come from devices of
    // their own, so they cannot disturb the seq under test.
    for (int i = 0; i < 200 && balance(live) != 30; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(balance(live), 30);

    // The retry carries the same seq and 10 gems earned since: only those are new.
    auto retry = live.client().post("/api/sync", syncBody(1, 40).dump());
    ASSERT_TRUE(retry);
    // In the seq form a repeated number carries the total earned so far: 30 of the 40 are already
    // counted, so 10 are added. Counting the retry in full would give 70.
    EXPECT_EQ(json::parse(retry->body())["gems"], 40);
}

// Sequences a hostile network makes of syncs of the exactly-once shape (ids), each run on a fresh
// server: whatever arrives late, twice or again, each logical sync counts once, joins included.
TEST(ExactlyOnce, FixedSequencesCountEverySyncOnce) {
    const std::string a = key, b = "qk_bbbbbbbbbbbbbbbbbbbb", c = "qk_cccccccccccccccccccc";
    struct Step {
        std::string device;
        int64_t id, delta;
        std::string player;
        int status = 200;
        std::string from{};  // a join from this key, moving `move`
        int64_t move = 0;
    };
    // The balances are those expected after the last step. In the fourth sequence, key b's 12 gems
    // move to a, making 22, and those 22 then move to c, which leaves a and b at 0.
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
        // In the last sequence the join asks to move 9 but b holds 4, so a ends at 10 + 1 + 4 =
        // 15. Its id 2 is still free because the 404 before it did not use it up.
        std::map<std::string, int64_t> balances;
    } sequences[] = {
        {"an earlier attempt arriving after its acknowledged retry",
         {{"device000001", 1, 10, a}, {"device000001", 2, 5, a}, {"device000001", 2, 5, a},
          {"device000001", 3, 3, a}, {"device000001", 2, 5, a, 409}},
         {{a, 18}}},
        {"id 1 replayed after id 3, then the device's whole history",
         {{"device000001", 1, 10, a}, {"device000001", 2, 3, a}, {"device000001", 3, 3, a},
          {"device000001", 1, 10, a, 409}, {"device000001", 2, 3, a, 409}, {"device000001", 3, 3, a}},
         {{a, 16}}},
        {"ids may skip, never come back, and the last one is a repeat only with the same request",
         {{"device000001", 5, 10, a}, {"device000001", 9, 2, a}, {"device000001", 7, 4, a, 409},
          {"device000001", 9, 3, a, 409}, {"device000001", 9, 2, a}},
         {{a, 12}}},
        {"a join replayed later, also after the device joined another key",
         {{"device000001", 1, 10, a}, {"device000002", 1, 12, b}, {"device000002", 2, 0, a, 200, b, 12},
          {"device000002", 3, 0, a}, {"device000002", 2, 0, a, 409, b, 12},
          {"device000003", 1, 0, c}, {"device000002", 4, 0, c, 200, a, 22}, {"device000002", 2, 0, a, 409, b, 12}},
         {{a, 0}, {b, 0}, {c, 22}}},
        {"a join moves no more than the account it leaves holds, and an unknown key uses no id",
         {{"device000001", 1, 10, a}, {"device000002", 1, 4, b}, {"device000002", 2, 1, "qk_zzzzzzzzzzzzzzzzzzzz", 404, b, 4},
          {"device000002", 2, 1, a, 200, b, 9}},
         {{a, 15}, {b, 0}}},
    };
    for (const Sequence& sequence : sequences) {
        // A server for each sequence, since they share device names and keys and each counts its
        // ids from a clean start.
        zl::test::LiveServer live;
        ASSERT_GT(live.start(), 0);
        for (const Step& step : sequence.steps) {
            json body = syncBody(0, step.delta, step.device, !step.from.empty(), step.player);
            // These requests are numbered by id, so the seq that syncBody puts in has to go.
            body.erase("seq");
            body["id"] = step.id;
            // The comma joins both assignments under the one condition, so from and move are sent
            // together or not at all.
            if (!step.from.empty()) body["from"] = step.from, body["move"] = step.move;
            auto answer = live.client().post("/api/sync", body.dump());
            ASSERT_TRUE(answer) << sequence.name;
            EXPECT_EQ(answer->result_int(), step.status) << sequence.name << ": " << body.dump();
            // The message matters as well as the status: it shows that the id caused the refusal
            // and not some other conflict.
            if (step.status == 409) {
                EXPECT_EQ(json::parse(answer->body())["error"], "sync id already used");
            }
        }
        for (const auto& [player, gems] : sequence.balances) EXPECT_EQ(balance(live, player), gems) << sequence.name;
    }
}

TEST_F(Api, HellosAreCountedPerDayGameAndPlatform) {
    auto client = live.client();
    for (const char* body : {R"({"g":"zephlark","p":"web","n":1})", R"({"g":"zephlark","p":"web","n":0})",
                             R"({"g":"zephlark","p":"android","n":1})"}) {
        auto answer = client.post("/api/hello", body, "text/plain");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result_int(), 204);
    }
    EXPECT_EQ(client.post("/api/hello", R"({"g":"zephlark","p":"tv","n":1})", "text/plain")->result_int(), 400);
    EXPECT_EQ(client.post("/api/hello", std::string(2000, 'x'), "text/plain")->result_int(), 413);
    // Both web hellos count, but just the one with n of 1 counts as a new device. The two requests
    // refused above must not have added to either number.
    auto web = live.storage().helloCount(zl::server::utcDayKey(), "zephlark", "web");
    EXPECT_EQ(web.hellos, 2);
    EXPECT_EQ(web.newDevices, 1);
    EXPECT_EQ(live.storage().helloCount(zl::server::utcDayKey(), "zephlark", "android").hellos, 1);
}

TEST_F(Api, ServesSeasonsUpdatesAndTheShareLink) {
    auto client = live.client();
    // A fresh data folder: the game's own document, until the folder has one.
    auto builtIn = client.get("/seasons.json");
    EXPECT_EQ(builtIn->result_int(), 200);
    EXPECT_EQ((*builtIn)[http::field::cache_control], "no-store");
    // Compares the parsed seasons instead of the text, so the server may format its built-in
    // document as it likes.
    EXPECT_EQ(zl::parseSeasonsFile(builtIn->body()), zl::builtInSeasons());
    // The files are written while the server runs, and the next request must already see them
    // without a restart.
    live.write("data/seasons.json", R"({"v":1,"updated":"2027-01-01","seasons":[]})");
    live.write("data/updates/zephlark/android.json", R"({"version":"0.2.5","url":"https://x/b.zip"})");
    live.write("data/updates/zephlark/windows.json", R"({"version":"0.2.5"})");
    // Lies one folder above the updates, exactly where the path with the two dots would lead if it
    // were followed. A 404 below shows that the existing file stays out of reach.
    live.write("data/secret.txt", "secret");

    auto seasons = client.get("/seasons.json");
    EXPECT_EQ(seasons->result_int(), 200);
    EXPECT_EQ((*seasons)[http::field::cache_control], "no-store");
    EXPECT_EQ(json::parse(seasons->body())["updated"], "2027-01-01");
    EXPECT_EQ(json::parse(client.get("/updates/zephlark/android.json")->body())["version"], "0.2.5");
    EXPECT_EQ(client.get("/updates/zephlark/windows.json")->result_int(), 200);
    EXPECT_EQ(client.get("/updates/other/android.json")->result_int(), 404);
    EXPECT_EQ(client.get("/updates/../secret.txt")->result_int(), 404);

    auto share = client.get("/zephlark/");
    EXPECT_EQ(share->result_int(), 302);
    EXPECT_EQ((*share)[http::field::location], "/");
}

TEST_F(Api, AnswersCorsOnlyForTheConfiguredOrigins) {
    auto client = live.client();
    for (auto [origin, status] : {std::pair{"zephlark://zephlark.localhost", 204}, std::pair{"https://evil.example", 403}}) {
        // The library writes the HTTP version as major times ten plus minor, so 11 is HTTP/1.1.
        Request preflight{http::verb::options, "/api/sync", 11};
        preflight.set(http::field::origin, origin);
        preflight.set(http::field::access_control_request_method, "POST");
        auto answer = client.send(preflight);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result_int(), status) << origin;
        bool allowed = status == 204;
        // Reading a missing header field gives an empty string, so for the refused origin this
        // expects that the header is not sent or is empty.
        EXPECT_EQ((*answer)[http::field::access_control_allow_origin], allowed ? origin : "") << origin;
        EXPECT_EQ((*answer)[http::field::access_control_allow_headers], allowed ? "Content-Type" : "");
    }
    // The preflight alone is not enough: a browser also checks the answer to the real request, so
    // that one must name the origin too.
    Request post{http::verb::post, "/api/sync", 11};
    post.set(http::field::origin, "zephlark://zephlark.localhost");
    post.set(http::field::content_type, "application/json");
    post.body() = syncBody(1, 1).dump();
    auto answer = client.send(post);
    EXPECT_EQ(answer->result_int(), 200);
    EXPECT_EQ((*answer)[http::field::access_control_allow_origin], "zephlark://zephlark.localhost");
}

TEST_F(Api, HeadLimitsAndSlowClientsDoNotHoldTheServer) {
    // Too many header fields, and a head over its byte limit.
    for (auto [fields, size] : {std::pair{100, 10}, std::pair{10, 4000}}) {
        Request request{http::verb::get, "/", 11};
        for (int i = 0; i < fields; ++i) request.set("X-F" + std::to_string(i), std::string(size_t(size), 'h'));
        auto answer = live.client().send(request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result_int(), 431);
    }
    // Clients that send a few bytes and stall: the others are served meanwhile, and the stalled
    // connections are closed once their time is up.
    std::vector<int> stalled;
    for (int i = 0; i < 16; ++i) {
        stalled.push_back(zl::test::connectLoopback(live.port()));
        // The 18 bytes end inside a header name, so the head stays unfinished and the server has
        // to wait for more.
        send(stalled.back(), "GET / HTTP/1.1\r\nHo", 18, MSG_NOSIGNAL);
    }
    auto page = live.client().get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    for (int fd : stalled) {
        timeval wait{.tv_sec = 10, .tv_usec = 0};
        // Bounds the test's own wait. If this timeout struck first, recv would return -1; an
        // orderly close by the server returns 0, which is how the next check tells them apart.
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte;
        EXPECT_EQ(recv(fd, &byte, 1, 0), 0);  // closed by the server, not by our own wait
        close(fd);
    }
}

TEST(Connections, PastTheBoundNewOnesAreClosedUnansweredWhileTheOpenOnesAreServed) {
    zl::test::LiveServer live;
    auto limits = zl::test::LiveServer::testLimits();
    limits.connections = 64;
    // A stalled or idle connection closed by its timer would free a place and hide whether the
    // bound itself works.
    limits.requestTime = limits.idleTime = std::chrono::seconds(10);  // nothing closes by time here
    ASSERT_GT(live.start({}, limits), 0);
    std::vector<zl::server::HttpClient> open;
    for (size_t i = 0; i < limits.connections; ++i) {
        open.push_back(live.client());
        // The answered request proves that the server has taken this connection and counts it
        // before the next one is opened.
        auto page = open.back().get("/");
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(page->result_int(), 200);
    }
    // Expects no answer at all, not an error status, for the sixty-fifth connection.
    EXPECT_FALSE(live.client().get("/")) << "one connection past the bound";
    for (auto& client : open) {
        auto again = client.get("/");  // on its kept-alive connection
        ASSERT_TRUE(again);
        EXPECT_EQ(again->result_int(), 200);
    }
    // One closes: a newcomer is served again, once the server has seen it go.
    open.pop_back();
    std::optional<zl::server::TextResponse> served;
    // The server learns of the closed connection in its own time, so an early attempt may still be
    // turned away. The first try is immediate and the others wait 20 ms each, about a second in
    // total.
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        served = live.client().get("/");
    }
    ASSERT_TRUE(served);
    EXPECT_EQ(served->result_int(), 200);
}

}  // namespace
