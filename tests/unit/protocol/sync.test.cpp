// The sync wire as both halves read it: every grammar, every limit, the strict codec and the
// merge rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "protocol/sync.h"

using namespace zl::protocol;
using json = nlohmann::ordered_json;

namespace {

// Each row pairs a grammar function with a text and the verdict expected from it. A qk_ key has 20
// characters after its prefix and leaves out the letter i, while the qp_ key shown has 24 and
// contains it. A device id of 12 characters passes and one of 11 does not. Season keys need a word
// longer than one letter and a four-digit year.
TEST(Grammar, KeysIdsAndDayKeys) {
    struct Case {
        bool (*rule)(std::string_view);
        const char* text;
        bool valid;
    } cases[] = {
        {isPlayerKey, "qk_0123456789abcdefghjk", true},
        {isPlayerKey, "qp_abcdefghijklmnopqrstuvwx", true},
        {isPlayerKey, "qk_0123456789abcdefghji", false},  // i is not in the key alphabet
        {isPlayerKey, "qk_0123456789abcdefghj", false},   // 19 characters
        {isPlayerKey, "QK_0123456789ABCDEFGHJK", false},
        {isDeviceId, "abcdefgh1234", true},
        {isDeviceId, "abcdefgh123", false},
        {isDeviceId, "abcdefgh123_", false},
        {isGameId, "zephlark", true},
        {isGameId, "z", false},
        {isGameId, "Zephlark", false},
        {isItemId, "aurora-ship", true},
        {isItemId, "aurora_ship", false},
        {isItemId, "", false},
        {isSeasonKey, "winter-2026", true},
        {isSeasonKey, "lunar-new-year-2027", true},
        {isSeasonKey, "Winter-2026", false},
        {isSeasonKey, "__proto__", false},
        {isSeasonKey, "winter", false},
        {isSeasonKey, "w-2026", false},
        {isSeasonKey, "winter-26", false},
        {isDayKey, "2027-01-09", true},
        {isDayKey, "2027-12-31", true},
        {isDayKey, "yesterday", false},
        {isDayKey, "2027-13-01", false},
        {isDayKey, "2027-01-00", false},
        {isDayKey, "2027/01/09", false},
        {isDayKey, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rule(c.text), c.valid) << c.text;
    // The limit itself is still valid, and one character more is refused.
    EXPECT_TRUE(isItemId(std::string(maxIdLength, 'a')));
    EXPECT_FALSE(isItemId(std::string(maxIdLength + 1, 'a')));
}

// A complete request that breaks no rule. The tests below change one thing at a time in a copy, so
// a refusal can be traced to that change. It uses an id and no seq, and since it is not a join it
// has no from.
json validRequest() {
    return {{"game", "zephlark"},
            {"delta", 30},
            {"id", 4},
            {"inv", {"aurora-ship"}},
            {"seasons", {{"winter-2026", {{"pts", 40}, {"free", {0, 1}}, {"prem", {0}}}}}},
            {"daily", {{"last", "2027-01-09"}, {"step", 2}, {"total", 9}}},
            {"join", false},
            {"player", "qk_0123456789abcdefghjk"},
            {"device", "abcdefgh1234"}};
}

TEST(RequestCodec, WhatTheGameWritesTheServerReadsBack) {
    // std::get throws if the decoder returned a refusal, so a request wrongly refused fails the
    // test here.
    SyncRequest request = std::get<SyncRequest>(decodeRequest(validRequest().dump()));
    EXPECT_EQ(request.id, 4);
    EXPECT_EQ(request.seasons.at("winter-2026"), (SeasonProgress{40, {0, 1}, {0}}));
    // ordered_json keeps its members in the order written and compares them in that order. The
    // encoder therefore has to write the members in the order validRequest lists them.
    EXPECT_EQ(json::parse(encodeRequest(request)), validRequest());

    // A from key is accepted only together with join, so the flag is set before the round trip.
    // Move and delta take the ends of their ranges, countMax and -countMax, to show that both
    // limits are still inside.
    request.join = true;
    request.player = "qp_abcdefghijklmnopqrstuvwx";
    request.from = "qk_0123456789abcdefghjk";
    request.move = countMax;
    request.delta = -countMax;
    EXPECT_EQ(std::get<SyncRequest>(decodeRequest(encodeRequest(request))), request);

    // The older shape: a seq instead of an id, 3.0 for 3.
    json older = validRequest();
    // The id has to go before seq is added, because a request carrying both is refused. A number
    // written as 3.0 is whole and reads as 3, whereas 1.5 is refused in the next test.
    older.erase("id");
    older["seq"] = 3.0;
    SyncRequest read = std::get<SyncRequest>(decodeRequest(older.dump()));
    EXPECT_FALSE(read.id);
    EXPECT_EQ(read.seq, 3);
}

// Each row replaces or removes one member of a valid request, and the whole request must be
// refused rather than repaired. Several values sit one step past a limit, such as countMax + 1 or
// maxItems + 1 entries. The largest unsigned 64-bit number is included because it would turn into
// -1 if it were read as signed.
TEST(RequestCodec, RefusesEveryBadMemberAndEveryLimitWhole) {
    struct Case {
        const char* field;
        json value;  // null: the member is left out
    } cases[] = {
        {"player", "qk_0123456789abcdefghji"},
        {"player", nullptr},
        {"device", 12},
        {"game", "Zephlark"},
        {"delta", 1.5},
        {"delta", "30"},
        {"delta", countMax + 1},
        {"delta", -countMax - 1},
        {"delta", nullptr},
        {"id", 0},
        {"id", countMax + 1},
        {"id", 18446744073709551615u},
        {"id", nullptr},  // neither id nor seq
        {"seq", 2},       // both
        {"inv", "aurora-ship"},
        {"inv", {"aurora_ship"}},
        {"inv", {std::string(65, 'a')}},
        {"inv", {1}},
        {"inv", std::vector<std::string>(maxItems + 1, "x")},
        {"seasons", {1, 2}},
        {"seasons", {{"Winter-2026", json::object()}}},
        {"seasons", {{"__proto__", json::object()}}},
        {"seasons", {{"winter-2026", {{"pts", -1}}}}},
        {"seasons", {{"winter-2026", {{"pts", countMax + 1}}}}},
        {"seasons", {{"winter-2026", {{"free", {10}}}}}},
        {"seasons", {{"winter-2026", {{"free", std::vector<int>(maxTierList + 1, 0)}}}}},
        {"seasons", {{"winter-2026", 5}}},
        {"daily", {{"last", "yesterday"}}},
        {"daily", {{"step", dailySteps}}},
        {"daily", {{"total", countMax + 1}}},
        {"daily", "2027-01-09"},
        {"join", 1},
        {"from", "qk_0123456789abcdefghjk"},  // a join's member on a sync that is none
    };
    for (const Case& c : cases) {
        json body = validRequest();
        if (c.value.is_null()) body.erase(c.field);
        else body[c.field] = c.value;
        auto decoded = decodeRequest(body.dump());
        ASSERT_TRUE(std::holds_alternative<Refusal>(decoded)) << body.dump();
        EXPECT_EQ(std::get<Refusal>(decoded).status, 400);
    }
    // The loop runs to maxSeasons inclusive and so makes one season too many, all with valid keys.
    // Removing a single one makes the same request acceptable, which shows that the count caused
    // the refusal and not the names.
    json seasons = json::object();
    for (std::size_t i = 0; i <= maxSeasons; ++i) seasons["s" + std::to_string(i) + "-2026"] = json::object();
    json many = validRequest();
    many["seasons"] = seasons;
    EXPECT_TRUE(std::holds_alternative<Refusal>(decodeRequest(many.dump())));
    many["seasons"].erase("s0-2026");
    EXPECT_TRUE(std::holds_alternative<SyncRequest>(decodeRequest(many.dump())));
}

// The body must be exactly one document with nothing after it but white space, and no member may
// occur twice at any depth. A JSON reader that quietly picks one of two deltas would let two
// programs see different amounts. The NUL is added as a std::string of length one, since a literal
// would end at it and add nothing.
TEST(RequestCodec, OneDocumentAndEachMemberOnce) {
    const std::string body = validRequest().dump();
    const std::string texts[] = {
        body + "x",
        body + std::string(1, '\0'),
        body + std::string(1, '\0') + "{}",
        body.substr(0, body.size() - 1) + R"(,"delta":3000})",  // delta twice: which one counts?
        body.substr(0, body.size() - 1) + R"(,"daily":{"last":"","last":"2027-01-01"}})",
        body + body,
        "[1]",
        "",
        std::string(20, '[') + std::string(20, ']'),
    };
    for (const std::string& text : texts) EXPECT_TRUE(std::holds_alternative<Refusal>(decodeRequest(text))) << text;
    EXPECT_TRUE(std::holds_alternative<SyncRequest>(decodeRequest(" \n" + body + "\n ")));
}

// An answer is read more leniently than a request. Inventory entries and seasons that break the
// grammar are skipped one by one: the number 3, Bad_id, the __proto__ key and the season holding a
// list are dropped, and the rest is kept.
TEST(AnswerCodec, ReadsTheWholeRangeAndSkipsWhatAnAccountMayHoldBeyondARequest) {
    auto answer = decodeAnswer(R"({"gems":2147483647,"id":7,"inv":["a-ship",3,"Bad_id","b-sky"],)"
                               R"("seasons":{"winter-2026":{"pts":5,"free":[1]},"__proto__":{},"spring-2027":[1]},)"
                               R"("daily":{"last":"2027-01-10","step":3,"total":12}})");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->gems, countMax);
    EXPECT_EQ(answer->id, 7);
    EXPECT_EQ(answer->inv, (std::vector<std::string>{"a-ship", "b-sky"}));
    EXPECT_EQ(answer->seasons.size(), 1u);
    EXPECT_EQ(answer->daily, (DailyGift{"2027-01-10", 3, 12}));
    // Gems and inventory are the core of an answer, so a missing, mistyped or repeated one makes
    // the whole answer unreadable. 2147483648 is one above countMax.
    for (const std::string& none : std::vector<std::string>{R"({"gems":2147483648,"inv":[]})", R"({"gems":-1,"inv":[]})", R"({"gems":1})",
                             R"({"inv":[]})", R"({"gems":1,"inv":{}})", R"({"gems":1,"gems":2,"inv":[]})",
                             R"({"gems":1,"inv":[]})" + std::string(1, '\0'), "null"})
        EXPECT_FALSE(decodeAnswer(none)) << none;

    SyncAnswer written{.gems = 12, .id = 3, .inv = {"a"}, .seasons = {{"winter-2026", {1, {2}, {}}}}, .daily = {}};
    auto read = decodeAnswer(encodeAnswer(written));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->gems, 12);
    EXPECT_EQ(read->seasons, written.seasons);

    // The caller passes the status in, while the message and the last used id come out of the
    // body.
    auto refusal = decodeRefusal(409, encodeRefusal({409, "sync id already used", 41}));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->last, 41);
    EXPECT_EQ(refusal->error, "sync id already used");
}

// Merging loses nothing on either side: points take the larger value, 55 over 40, and the claims
// become the union without repeats, so {0, 1} and {2, 0} give {0, 1, 2}. The second merge, with
// fewer points and no claims, leaves the points at 55.
TEST(Merge, UnitesClaimsTakesTheLargerPointsAndTheLaterDay) {
    SeasonProgress held{40, {0, 1}, {}};
    mergeSeason(held, {55, {2, 0}, {4}});
    EXPECT_EQ(held, (SeasonProgress{55, {0, 1, 2}, {4}}));
    mergeSeason(held, {10, {}, {}});
    EXPECT_EQ(held.pts, 55);

    std::vector<std::string> items{"a"};
    addItem(items, "b");
    addItem(items, "a");
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b"}));

    // The second argument is the candidate, and only its date counts. On the same day it does not
    // win, even with a higher step and total, and a candidate without a date does not win either.
    EXPECT_TRUE(laterDaily({"2027-01-09", 0, 0}, {"2027-01-10", 0, 0}));
    EXPECT_FALSE(laterDaily({"2027-01-10", 0, 0}, {"2027-01-10", 5, 5}));
    EXPECT_FALSE(laterDaily({"2027-01-10", 0, 0}, {"", 0, 0}));
    // Counts are forced into the range from 0 to countMax.
    EXPECT_EQ(clampCount(-5), 0);
    EXPECT_EQ(clampCount(int64_t(1) << 50), countMax);
}

}  // namespace
