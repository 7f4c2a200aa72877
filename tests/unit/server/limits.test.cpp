// The API's limits on a live loopback server: a database that cannot give a request its data in
// time, the rate limits per client address, the account quotas, and the one log line each refusal
// leaves.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/rate_limit.h"
#include "tests/unit/server/live_server.h"

namespace http = boost::beast::http;
using nlohmann::json;
using zl::server::Request;

namespace {

// A sync of the exactly-once shape; `items` item ids "item-0"... go in its inv.
json syncOf(const std::string& player, const std::string& device, int64_t id, int items = 0, bool join = false) {
    // Starts as an empty array, so a sync without items sends "inv" as [] and not as null. With
    // items = 2 it holds "item-0" and "item-1", so a later sync with a higher count repeats the
    // earlier ids and adds new ones.
    json inv = json::array();
    for (int i = 0; i < items; ++i) inv.push_back("item-" + std::to_string(i));
    // The delta is fixed at 1, so an account's gems count the syncs that were booked for it.
    // "seasons" is built as an explicit object for the same reason as the array above: a default
    // json value would be null.
    return {{"game", "zephlark"}, {"player", player}, {"device", device}, {"delta", 1}, {"id", id},
            {"inv", inv}, {"seasons", json::object()}, {"daily", {{"last", ""}, {"step", 0}, {"total", 0}}},
            {"join", join}};
}

// The same letter gives the same key, so a later step can return to an earlier account: 'a' gives
// "qk_" and twenty a's.
std::string keyOf(char c) { return "qk_" + std::string(20, c); }

// Holds the account in an open transaction of the test's own, then asks the server for a page,
// which needs no account, and for a sync, which does. After the rollback the same sync is sent
// again and has to count exactly once.
TEST(Stalls, WhileTheDatabaseIsHeldTheFilesAreServedAndASyncAnswers503) {
    zl::test::LiveServer live;
    // Set before start(), which hands the limits to the storage as it opens. The short wait makes
    // the held sync give up soon.
    live.storageLimits.wait = std::chrono::milliseconds(300);
    ASSERT_GT(live.start(), 0);
    // Creates the account first: a row lock needs a row to hold. It also brings the gems to 1,
    // which the last check builds on.
    ASSERT_EQ(live.client().post("/api/sync", syncOf(keyOf('a'), "device000001", 1).dump())->result_int(), 200);

    // Another session holds the account: SQLite's write lock, or the account's row in PostgreSQL.
    const bool postgres = !live.database().empty();
    // database() is empty when the accounts live in SQLite, so it also tells which kind of session
    // to open.
    auto holder = postgres ? zl::server::openPostgres(live.database())
                           : zl::server::openSqlite(live.base / "data" / "zephlark.db");
    // The transaction has to be open before the SELECT, since a row lock lasts only until its
    // transaction ends.
    holder->query(holder->dialect().begin);
    holder->query("SELECT gems FROM accounts WHERE player = $1" + std::string(holder->dialect().lockAccount), {keyOf('a')});

    auto page = live.client().get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->result_int(), 200);
    auto held = live.client().post("/api/sync", syncOf(keyOf('a'), "device000001", 2).dump());
    ASSERT_TRUE(held);
    EXPECT_EQ(held->result_int(), 503);
    // A refusal for lack of time is temporary, so the answer must also carry a Retry-After.
    EXPECT_FALSE((*held)[http::field::retry_after].empty());

    // Ends the transaction and with it the lock. The holder only read, so the account is as the
    // first sync left it.
    holder->query("ROLLBACK");
    // Same device and same id as the refused sync, as a client would retry it.
    auto again = live.client().post("/api/sync", syncOf(keyOf('a'), "device000001", 2).dump());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->result_int(), 200);
    // 1 from the first sync and 1 from the retry. Had the refused attempt been booked as well as
    // the retry, this would be 3.
    EXPECT_EQ(json::parse(again->body())["gems"], 2);  // the refused attempt left nothing behind
}

TEST(ClientAddress, IsThePeerOrTheLastHopOfATrustedProxyAndIPv6CountsPerSlash64) {
    namespace ip = boost::asio::ip;
    const std::vector<ip::address> proxies = {ip::make_address("10.0.0.1"), ip::make_address("fd00::1")};
    // Peer is the connection's own address, forwardedFor the header's text, and client the name
    // that requests are counted under. An IPv6 client keeps its first four groups, so
    // 2001:db8:1:2:aaaa::1 becomes 2001:db8:1:2::/64. An IPv4 address mapped into IPv6 has to come
    // out as plain IPv4: cut to its /64, every such client would share one name.
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    } cases[] = {
        {"192.0.2.7", "", "192.0.2.7"},
        {"192.0.2.7", "198.51.100.1", "192.0.2.7"},  // not a trusted proxy: its header is the client's word
        {"10.0.0.1", "203.0.113.9, 198.51.100.1", "198.51.100.1"},
        {"10.0.0.1", "198.51.100.1 ", "198.51.100.1"},
        {"10.0.0.1", "", "10.0.0.1"},
        {"10.0.0.1", "not an address", "10.0.0.1"},
        {"fd00::1", "2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:bbbb::9", "", "2001:db8:1:2::/64"},
        {"::ffff:192.0.2.7", "", "192.0.2.7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zl::server::clientAddress(ip::make_address(c.peer), c.forwardedFor, proxies), c.client)
            << c.peer << " / " << c.forwardedFor;
}

TEST(RateLimit, CountsEachClientAMinuteAndFloodsOfNewClientsTogether) {
    using Clock = zl::server::RateLimit::Clock;
    // Two requests a minute for each client, and room for three clients with a count of their own.
    zl::server::RateLimit limit(2, 3);
    // Time is passed in by hand, so the test moves to the next minute without sleeping.
    const Clock::time_point start{};
    EXPECT_TRUE(limit.take("a", start));
    EXPECT_TRUE(limit.take("a", start));
    EXPECT_FALSE(limit.take("a", start));
    EXPECT_TRUE(limit.take("a", start + std::chrono::minutes(1))) << "a new minute counts afresh";
    // Three clients fill the table; the ones after them share one count.
    EXPECT_TRUE(limit.take("b", start + std::chrono::minutes(1)));
    EXPECT_TRUE(limit.take("c", start + std::chrono::minutes(1)));
    // With a, b and c in the table, d and e use up the shared count of two, so f is refused on its
    // very first request.
    EXPECT_TRUE(limit.take("d", start + std::chrono::minutes(1)));
    EXPECT_TRUE(limit.take("e", start + std::chrono::minutes(1)));
    EXPECT_FALSE(limit.take("f", start + std::chrono::minutes(1)));
    EXPECT_TRUE(limit.take("b", start + std::chrono::minutes(1))) << "a client counted before keeps its own count";
}

// Each limit with the refusal past it, and what it never refuses. Every client is its own address
// behind the trusted proxy on 127.0.0.1.
TEST(Limits, EachLimitRefusesPastItAndEveryRefusalIsLoggedWithoutAKey) {
    zl::test::LiveServer live;
    // The server logs from its own threads while the test runs on another, so both sides take this
    // lock around the lines.
    std::mutex logged;
    std::vector<std::string> lines;
    // Set before start(), which copies the function into the routes. The line is only a view, so
    // its text is copied into the vector.
    live.log = [&](std::string_view line) {
        std::lock_guard lock(logged);
        lines.emplace_back(line);
    };
    // Passed explicitly, because LiveServer's own default switches the account, join and hello
    // limits off.
    zl::server::GameServerConfig config;
    config.accountsPerMinute = 2;
    config.joinsPerMinute = 2;
    config.hellosPerMinute = 2;
    config.dailyRunsPerMinute = 2;
    config.boardsPerMinute = 2;
    config.trustedProxies = {boost::asio::ip::make_address("127.0.0.1")};
    // Small enough to reach in one sync. Five short ids fill the item quota, while four ids of 64
    // characters are only four items but already 256 characters towards the 300 bytes.
    live.storageLimits.quota = {.items = 5, .seasons = 100, .answerBytes = 300};
    ASSERT_GT(live.start(config), 0);

    struct Step {
        const char* client;
        std::string path;
        std::string body;
        int status;
    };
    const std::string hello = R"({"g":"zephlark","p":"web","n":0})";
    const std::string board = R"({"game":"zephlark","day":"2026-12-18","player":")" + keyOf('b') + R"("})";
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"hellos per address",
         {{"198.51.100.1", "/api/hello", hello, 204}, {"198.51.100.1", "/api/hello", hello, 204},
          {"198.51.100.1", "/api/hello", hello, 429}, {"198.51.100.2", "/api/hello", hello, 204}}},
        {"new accounts per address; syncs of an existing one go on",
         {{"198.51.100.3", "/api/sync", syncOf(keyOf('b'), "device000002", 1).dump(), 200},
          {"198.51.100.3", "/api/sync", syncOf(keyOf('c'), "device000003", 1).dump(), 200},
          {"198.51.100.3", "/api/sync", syncOf(keyOf('d'), "device000004", 1).dump(), 429},
          {"198.51.100.3", "/api/sync", syncOf(keyOf('b'), "device000002", 2).dump(), 200},
          {"198.51.100.4", "/api/sync", syncOf(keyOf('d'), "device000004", 2).dump(), 200}}},
        {"joins per address, guessed keys included",
         {{"198.51.100.5", "/api/sync", syncOf(keyOf('z'), "device000005", 1, 0, true).dump(), 404},
          {"198.51.100.5", "/api/sync", syncOf(keyOf('b'), "device000005", 2, 0, true).dump(), 200},
          {"198.51.100.5", "/api/sync", syncOf(keyOf('c'), "device000005", 3, 0, true).dump(), 429}}},
        {"items per account: a sync that adds none is taken at the limit",
         {{"198.51.100.6", "/api/sync", syncOf(keyOf('e'), "device000006", 1, 5).dump(), 200},
          {"198.51.100.6", "/api/sync", syncOf(keyOf('e'), "device000006", 2, 6).dump(), 422},
          {"198.51.100.6", "/api/sync", syncOf(keyOf('e'), "device000006", 3, 5).dump(), 200}}},
        {"answer size: the same, with four long item ids, under the item limit",
         {{"198.51.100.7", "/api/sync", syncOf(keyOf('f'), "device000007", 1).dump(), 200},
          {"198.51.100.7", "/api/sync",
           [] {
               json body = syncOf(keyOf('f'), "device000007", 2);
               for (char c : std::string("abcd")) body["inv"].push_back(std::string(64, c));
               return body.dump();
           }(),
           422},
          {"198.51.100.7", "/api/sync", syncOf(keyOf('f'), "device000007", 3).dump(), 200}}},
        {"daily runs per address, refused ones included",
         {{"198.51.100.8", "/api/daily", "{}", 400},
          {"198.51.100.8", "/api/daily", "{}", 400},
          {"198.51.100.8", "/api/daily", "{}", 429},
          {"198.51.100.9", "/api/daily", "{}", 400}}},
        {"board questions per address",
         {{"198.51.100.8", "/api/daily/board", board, 200},
          {"198.51.100.8", "/api/daily/board", board, 200},
          {"198.51.100.8", "/api/daily/board", board, 429}}},
    };
    for (const Case& c : cases)
        for (const Step& step : c.steps) {
            Request request{http::verb::post, step.path, 11};
            request.set("X-Forwarded-For", step.client);
            request.set(http::field::content_type, "application/json");
            request.body() = step.body;
            // Comes after the body is set, since it derives the Content-Length from it.
            request.prepare_payload();
            auto answer = live.client().send(request);
            ASSERT_TRUE(answer) << c.name;
            EXPECT_EQ(answer->result_int(), step.status) << c.name << ": " << step.body.substr(0, 80);
            // Both sides are booleans: Retry-After must be there on a 429 and absent on every
            // other status in the table, the 404 and 422 refusals included.
            EXPECT_EQ((*answer)[http::field::retry_after].empty(), step.status != 429) << c.name;
        }

    std::lock_guard lock(logged);
    // One line for each refused step, in the order of the steps; the accepted ones leave none.
    const std::vector<std::string> expected = {
        "POST /api/hello 429 too many hellos from this address, try later",
        "POST /api/sync 429 too many new accounts from this address, try later",
        "POST /api/sync 404 unknown player key",
        "POST /api/sync 429 too many joins from this address, try later",
        "POST /api/sync 422 account is full",
        "POST /api/sync 422 account is full",
        "POST /api/daily 400 bad game or day",
        "POST /api/daily 400 bad game or day",
        "POST /api/daily 429 too many daily runs from this address, try later",
        "POST /api/daily 400 bad game or day",
        "POST /api/daily/board 429 too many board questions from this address, try later",
    };
    // Compares whole lines, so a missing or extra line, a changed order or a player key in the
    // text fails the test.
    EXPECT_EQ(lines, expected);
}

}  // namespace
