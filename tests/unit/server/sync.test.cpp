// The sync rules without a socket: how a request of the older shape merges into an account (what
// a request may carry is tests/unit/protocol's), and the hello.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/sync.h"

using namespace zl::server;
using nlohmann::json;

namespace {

json validRequest() {
    return {{"game", "zephlark"},
            {"player", "qk_0123456789abcdefghjk"},
            {"device", "abcdefgh1234"},
            {"delta", 30},
            {"seq", 1},
            {"inv", {"aurora-ship"}},
            {"seasons", {{"winter-2026", {{"pts", 40}, {"free", {0, 1}}, {"prem", {0}}}}}},
            {"daily", {{"last", "2027-01-09"}, {"step", 2}, {"total", 9}}},
            {"join", false}};
}

SyncRequest request(json body) { return std::get<SyncRequest>(zl::protocol::decodeRequest(body.dump())); }

TEST(HelloParsing, TakesGamePlatformAndFirstFlag) {
    auto hello = std::get<Hello>(parseHello(R"({"g":"zephlark","p":"android","n":1})"));
    EXPECT_EQ(hello.game, "zephlark");
    EXPECT_EQ(hello.platform, "android");
    EXPECT_TRUE(hello.firstOnDevice);
    for (const char* bad : {R"({"g":"zephlark","p":"ios","n":1})", R"({"g":"zephlark","p":"web","n":2})",
                            R"({"g":"ZL","p":"web","n":0})", R"({"p":"web","n":0})", "zephlark", "{}"})
        EXPECT_TRUE(std::holds_alternative<Refusal>(parseHello(bad))) << bad;
}

// A sync applied in order to the account the previous one left.
struct Ledger {
    Account account;
    std::optional<SyncMark> mark;

    std::variant<SyncApplied, Refusal> apply(int64_t seq, int64_t delta, bool join = false) {
        json body = validRequest();
        body["seq"] = seq;
        body["delta"] = delta;
        body["join"] = join;
        auto outcome = applySync(account, mark, request(body));
        if (auto* applied = std::get_if<SyncApplied>(&outcome)) {
            account = applied->account;
            mark = applied->mark;
        }
        return outcome;
    }
};

TEST(ApplySync, AppliesEachSeqOnceAndRetriesAddOnlyWhatIsNew) {
    Ledger ledger;
    ledger.apply(1, 150);
    EXPECT_EQ(ledger.account.gems, 150);
    ledger.apply(2, 30);  // answer lost: the device retries seq 2 with 10 more earned meanwhile
    ledger.apply(2, 40);
    EXPECT_EQ(ledger.account.gems, 190);
    ledger.apply(2, 35);  // retried again after spending 5
    EXPECT_EQ(ledger.account.gems, 185);
    ledger.apply(2, 35);  // the very same request twice changes nothing
    EXPECT_EQ(ledger.account.gems, 185);
    ledger.apply(3, 5);

    auto stale = ledger.apply(2, 100);
    ASSERT_TRUE(std::holds_alternative<Refusal>(stale));
    EXPECT_EQ(std::get<Refusal>(stale).status, 409);
    EXPECT_EQ(ledger.account.gems, 190);

    // A join, or a device whose game record was reset, starts its count again at 1; the whole
    // local balance comes along.
    for (bool join : {true, false}) {
        ledger.mark->seq = 7;
        ledger.apply(1, 20, join);
        EXPECT_EQ(ledger.mark->seq, 1);
    }
    EXPECT_EQ(ledger.account.gems, 230);
}

TEST(ApplySync, KeepsGemsAtZeroOrAbove) {
    Ledger ledger;
    ledger.apply(1, 10);
    ledger.apply(2, -50);
    EXPECT_EQ(ledger.account.gems, 0);
}

TEST(ApplySync, UnitesItemsAndSeasonsAndKeepsTheLaterDaily) {
    Account held;
    held.inv = {"candy-ship"};
    held.seasons["winter-2026"] = {55, {2, 0}, {}};
    held.daily = {.last = "2027-01-10", .step = 3, .total = 10};
    auto merged = std::get<SyncApplied>(applySync(held, std::nullopt, request(validRequest()))).account;
    EXPECT_EQ(merged.inv, (std::vector<std::string>{"candy-ship", "aurora-ship"}));
    EXPECT_EQ(merged.seasons["winter-2026"].pts, 55);
    EXPECT_EQ(merged.seasons["winter-2026"].free, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(merged.seasons["winter-2026"].prem, (std::vector<int>{0}));
    EXPECT_EQ(merged.daily.last, "2027-01-10");  // the request's 2027-01-09 is older
    EXPECT_EQ(merged.daily.step, 3);

    held.daily.last = "2027-01-08";
    merged = std::get<SyncApplied>(applySync(held, std::nullopt, request(validRequest()))).account;
    EXPECT_EQ(merged.daily.last, "2027-01-09");
    EXPECT_EQ(merged.daily.step, 2);
    EXPECT_EQ(merged.daily.total, 9);
}

TEST(AccountDocument, RoundTripsAndSurvivesDamage) {
    Account account = std::get<SyncApplied>(applySync({}, std::nullopt, request(validRequest()))).account;
    Account read = readAccountDocument(account.gems, accountDocument(account));
    EXPECT_EQ(zl::protocol::encodeAnswer(read), zl::protocol::encodeAnswer(account));
    Account damaged = readAccountDocument(7, R"({"inv":"x","seasons":{"winter-2026":{"pts":"many"}},"daily":[]})");
    EXPECT_EQ(damaged.gems, 7);
    EXPECT_TRUE(damaged.inv.empty());
    EXPECT_TRUE(damaged.seasons.empty());
    EXPECT_EQ(readAccountDocument(3, "garbage").gems, 3);
}

}  // namespace
