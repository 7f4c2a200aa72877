// The daily board: a run is taken only when a replay of its day's sprint gives its time, each
// player keeps its best, ranks share equal times, and records handed out cannot be handed back in
// under another name. The live cases run on SQLite, and on PostgreSQL in tests/server.cmake.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "race/bot.h"
#include "race/catalogue.h"
#include "race/random.h"
#include "server/daily.h"
#include "tests/unit/server/live_server.h"

namespace {

using nlohmann::json;
using namespace zl;
using namespace zl::server;

// Follows a daily run from the bot that drives it to its place on the board. botRun records a
// repeatable run, submission wraps it, and verifySubmission either gives a DailyRun or a Refusal;
// these pure checks use a fixed date, so the allowed days can be tried without a clock. The Daily
// fixture sends the same records to a live server, which goes by the real day. Its long test
// builds one board step by step, so its order matters: later ranks and refusals depend on the runs
// submitted before them.
const std::string today = "2026-12-18";
const std::string keyA = "qk_aaaaaaaaaaaaaaaaaaaa";

// The bot's run of a day's sprint, a little unsteady so that seeds give different runs.
GhostRecord botRun(const std::string& day, std::uint64_t seed, Perks perks = {}) {
    SeededRandom random(seed);
    return recordRun(Race(dailyTrackDef(day), perks), day, [&random](const Race& race) {
        RaceInput input = botInput(race, 0.9, [&random] { return random.next(); });
        input.steer += random.range(-0.2, 0.2);
        return input;
    });
}

// Braces evaluate their elements from left to right, so record.day is read before record is moved
// away. Ordinary call parentheses would not promise that order.
DailySubmission submission(GhostRecord record, std::string device = "device000001", std::string key = "") {
    return DailySubmission{"zephlark", record.day, std::move(device), std::move(key), std::move(record)};
}

// Folds both outcomes into one string, such as "422 a perk is beyond its levels", so a single
// comparison covers the status and the reason.
std::string refusal(const std::variant<DailyRun, Refusal>& outcome) {
    auto* r = std::get_if<Refusal>(&outcome);
    return r ? std::to_string(r->status) + " " + r->error : "accepted";
}

TEST(DailyVerify, AGenuineRunIsAcceptedForTodayAndYesterdayAndForgedOnesAreNot) {
    const GhostRecord run = botRun(today, 1);
    ASSERT_GT(run.time, 0);
    auto accepted = verifySubmission(submission(run, "device000001", keyA), today);
    ASSERT_EQ(refusal(accepted), "accepted");
    const DailyRun& kept = std::get<DailyRun>(accepted);
    // With a key the run belongs to the key; without one, as a few lines below, the device stands
    // in as the player.
    EXPECT_EQ(kept.player, keyA);
    // A run holds one input for each tick, so the length of the input list is its finishing time
    // in ticks.
    EXPECT_EQ(kept.ticks, std::int64_t(run.inputs.size()));
    EXPECT_EQ(readGhost(kept.record), run);
    EXPECT_EQ(std::get<DailyRun>(verifySubmission(submission(run), today)).player, "device000001");
    EXPECT_EQ(refusal(verifySubmission(submission(run), "2026-12-19")), "accepted");  // yesterday's

    // Changes a copy, so each forgery differs from the genuine run in one respect and the refusal
    // can be traced to it.
    auto forged = [&run](auto change) {
        GhostRecord r = run;
        change(r);
        return r;
    };
    const std::size_t middle = run.inputs.size() / 2;
    struct Case {
        const char* name;
        DailySubmission submitted;
        std::string today;
        std::string refused;
    } cases[] = {
        {"a changed input", submission(forged([&](GhostRecord& r) {
             // Mirrors the steering for 30 ticks in mid-run while the claimed time stays, so a
             // replay no longer ends when the record says.
             for (std::size_t i = middle; i < middle + 30; ++i) r.inputs[i].steer = -r.inputs[i].steer;
         })),
         today, "422 the inputs do not finish at the claimed time"},
        {"a changed time", submission(forged([](GhostRecord& r) { r.time -= tickSeconds; })), today,
         "422 the inputs do not finish at the claimed time"},
        {"a perk it was not driven with", submission(forged([](GhostRecord& r) { r.perks.engine = 2; })), today,
         "422 the inputs do not finish at the claimed time"},
        {"a perk beyond its levels", submission(forged([](GhostRecord& r) { r.perks.hull = maxPerkLevel + 1; })), today,
         "422 a perk is beyond its levels"},
        {"two days ago", submission(run), "2026-12-20", "422 the board takes today's and yesterday's runs only"},
        {"tomorrow", submission(run), "2026-12-17", "422 the board takes today's and yesterday's runs only"},
        {"submitted for another day", [&] {
             DailySubmission s = submission(run);
             // The 17th is yesterday here and thus inside the allowed days, so the refusal must
             // come from the mismatch with the record's own day.
             s.day = "2026-12-17";
             return s;
         }(),
         today, "422 the run is of another day"},
        {"another track under today's name", submission(forged([](GhostRecord& r) { r.seed += 1; })), today,
         "422 the run is not of that day's sprint"},
        {"cut short", submission(forged([](GhostRecord& r) { r.inputs.resize(r.inputs.size() - 10); })), today,
         "422 the inputs do not finish at the claimed time"},
        {"inputs after the finish", submission(forged([](GhostRecord& r) { r.inputs.push_back({}); })), today,
         "422 the inputs do not finish at the claimed time"},
        {"longer than any sprint", submission(forged([](GhostRecord& r) { r.inputs.resize(maxDailyTicks + 1); })),
         today, "422 the run is longer than any sprint"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(verifySubmission(c.submitted, c.today)), c.refused) << c.name;
}

TEST(DailyVerify, TheWireIsStrictAndBounded) {
    const GhostRecord run = botRun(today, 1);
    // The run travels as a nested object, not as quoted text, hence the parse of what writeGhost
    // returns. No player is given, which the decoder must accept.
    json body{{"game", "zephlark"}, {"day", today}, {"device", "device000001"}, {"run", json::parse(writeGhost(run))}};
    auto decoded = decodeSubmission(body.dump());
    ASSERT_TRUE(std::holds_alternative<DailySubmission>(decoded));
    EXPECT_EQ(std::get<DailySubmission>(decoded).record, run);

    auto status = [](const std::string& text) {
        auto d = decodeSubmission(text);
        auto* r = std::get_if<Refusal>(&d);
        return r ? r->status : 200;
    };
    auto with = [&body](const char* name, json value) {
        json b = body;
        b[name] = std::move(value);
        return b.dump();
    };
    EXPECT_EQ(status(with("player", keyA)), 200);
    EXPECT_EQ(status(with("player", "qk_x")), 400);
    EXPECT_EQ(status(with("device", "DEVICE")), 400);
    // Has the right shape of a date but a thirteenth month, so matching digits and dashes is not
    // enough.
    EXPECT_EQ(status(with("day", "2026-13-01")), 400);
    EXPECT_EQ(status(with("run", "not a record")), 400);
    // A complete, valid object followed by another must be refused as a whole, not read up to the
    // first closing brace.
    EXPECT_EQ(status(body.dump() + " {}"), 400);
    // The padding alone fills the limit, so the rest of the body takes it over. The expected 413
    // separates this from a 400 for bad content.
    EXPECT_EQ(status(with("pad", std::string(dailyBodyLimit, 'x'))), 413);
}

TEST(DailyBoard, EqualTimesShareARankAndTagsNameNoOne) {
    std::vector<BoardRow> rows(5);
    // A rank is one more than the number of faster rows: both rows at 3200 have three rows before
    // them and get 4, so 3 is not given out.
    const std::int64_t ticks[] = {3000, 3100, 3100, 3200, 3200};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].ticks = ticks[i];
    std::vector<std::int64_t> ranks;
    for (const BoardRow& row : rankRows(rows)) ranks.push_back(row.rank);
    EXPECT_EQ(ranks, (std::vector<std::int64_t>{1, 2, 2, 4, 4}));

    const std::string tag = playerTag("secret", keyA);
    EXPECT_EQ(tag.size(), 4u);
    EXPECT_EQ(tag.find_first_not_of("BCDFGHJKLMNPQRSTVWXZ"), std::string::npos);
    EXPECT_EQ(playerTag("secret", keyA), tag);
    // The tag depends on the secret as well as on the player, so the same key gets another tag
    // under another secret.
    EXPECT_NE(playerTag("another secret", keyA), tag);
    EXPECT_EQ(dayBefore("2027-03-01"), "2027-02-28");
    EXPECT_EQ(dayBefore("2027-01-01"), "2026-12-31");
}

// Players on one server, today: their runs, their board, and the refusals that change nothing.
class Daily : public testing::Test {
protected:
    zl::test::LiveServer live;
    std::vector<std::string> lines;
    // The server may log from its own threads while the test runs, so each access to lines takes
    // this lock.
    std::mutex logged;
    // Read once for each test, so runs and board requests keep to the same day even if midnight
    // passes in between.
    const std::string day = utcDayKey();

    void SetUp() override {
        // Set before start(), so that lines logged during startup are caught as well.
        live.log = [this](std::string_view line) {
            std::lock_guard lock(logged);
            lines.emplace_back(line);
        };
        ASSERT_GT(live.start(), 0);
    }

    // Returns the HTTP status, or 0 when no response came. The body's day is taken from the run
    // itself, so the two cannot disagree.
    int submit(const GhostRecord& run, const std::string& device, const std::string& key = "",
               json* answer = nullptr) {
        json body{{"game", "zephlark"}, {"day", run.day}, {"device", device}, {"run", json::parse(writeGhost(run))}};
        if (!key.empty()) body["player"] = key;
        auto response = live.client().post("/api/daily", body.dump());
        if (!response) return 0;
        if (answer) *answer = json::parse(response->body());
        return response->result_int();
    }

    json board(const std::string& device, const std::string& key = "") {
        json body{{"game", "zephlark"}, {"day", day}, {"device", device}};
        if (!key.empty()) body["player"] = key;
        auto response = live.client().post("/api/daily/board", body.dump());
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded and the caller still gets a document, null if there was no response.
        EXPECT_TRUE(response && response->result_int() == 200);
        return response ? json::parse(response->body()) : json();
    }
};

TEST_F(Daily, PlayersGetRanksTiesShareThemAndACopyOfAnotherPlayersInputsIsRefused) {
    // Three bot runs, fastest first, and one that ties the second: its last input steers a
    // hundredth further, a different run over the line on the same tick.
    std::vector<GhostRecord> runs{botRun(day, 1), botRun(day, 2), botRun(day, 3)};
    // Fewer inputs means fewer ticks and an earlier finish, so this sorts the fastest first.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.inputs.size() < b.inputs.size(); });
    // The ranks expected below need three different times; a chance tie between seeds should stop
    // the test here instead of confusing it later.
    ASSERT_LT(runs[0].inputs.size(), runs[1].inputs.size());
    ASSERT_LT(runs[1].inputs.size(), runs[2].inputs.size());
    GhostRecord tie = runs[1];
    // Steers toward the middle of the upper range, 0.3 to 0.31 but 0.8 to 0.79, so the changed
    // value does not pass 1.
    tie.inputs.back() = steppedInput({tie.inputs.back().steer + (tie.inputs.back().steer < 0.5 ? 0.01 : -0.01), false});
    ASSERT_EQ(refusal(verifySubmission(submission(tie), day)), "accepted");

    json answer;
    // The runs arrive slowest first, so a board that kept the order of arrival would fail the rank
    // checks.
    EXPECT_EQ(submit(runs[2], "device000001", keyA, &answer), 200);  // the key's device, slowest so far
    EXPECT_EQ(answer["best"], true);
    EXPECT_EQ(submit(runs[1], "device000002"), 200);
    EXPECT_EQ(submit(tie, "device000003"), 200);
    EXPECT_EQ(submit(runs[0], "device000004"), 200);

    json seen = board("device000009", keyA);  // the key from another device: the same player
    EXPECT_EQ(seen["runs"], 4);
    EXPECT_EQ(seen["mine"]["rank"], 4);
    // The percentile fits rank over runs: 4 of 4 is 100, and the tied player further down, at 2 of
    // 4, is at 50.
    EXPECT_EQ(seen["percentile"], 100);
    ASSERT_EQ(seen["top"].size(), 4u);
    std::vector<int> ranks;
    for (const json& row : seen["top"]) ranks.push_back(row["rank"]);
    EXPECT_EQ(ranks, (std::vector<int>{1, 2, 2, 4}));
    EXPECT_EQ(seen["top"][3]["tag"], seen["mine"]["tag"]);
    EXPECT_EQ(seen["top"][0]["time"], runs[0].time);
    EXPECT_EQ(seen["top"][0]["perks"], json::parse(R"({"engine":0,"wings":0,"booster":0,"hull":0})"));
    EXPECT_EQ(readGhost(seen["leader"].dump()), runs[0]);
    EXPECT_EQ(readGhost(seen["ahead"].dump()), tie);  // of the tie, the one listed last

    json tied = board("device000003");
    EXPECT_EQ(tied["mine"]["rank"], 2);
    EXPECT_EQ(tied["percentile"], 50);
    // The one ahead must be strictly faster: this player shares rank 2, yet gets the leader's run
    // and not the one with its own time.
    EXPECT_EQ(readGhost(tied["ahead"].dump()), runs[0]);
    EXPECT_TRUE(board("device000004")["ahead"].is_null());
    json stranger = board("device000099");
    EXPECT_FALSE(stranger.contains("mine"));
    EXPECT_EQ(readGhost(stranger["leader"].dump()), runs[0]);

    // The leader's inputs handed back under another name, with other countdown inputs: refused.
    GhostRecord copy = runs[0];
    // The record now differs from the original, so a plain comparison of the two would miss the
    // copy, while the drive itself is the same.
    copy.inputs.front().steer = 1;
    EXPECT_EQ(submit(copy, "device000005", "", &answer), 409);
    EXPECT_EQ(answer["error"], "these inputs already stand on the board for another player");
    // The same run again: known, nothing moves.
    EXPECT_EQ(submit(runs[0], "device000004", "", &answer), 200);
    EXPECT_EQ(answer["best"], false);
    EXPECT_EQ(board("device000005")["runs"], 4);
    EXPECT_FALSE(board("device000005").contains("mine"));

    // The key's player improves: its row moves up and the counts follow it.
    EXPECT_EQ(submit(runs[0], "device000001", keyA), 409);  // another player's inputs still
    GhostRecord faster = botRun(day, 1, {.engine = 4, .wings = 0, .booster = 0, .hull = 0});
    // The perks must really beat the leader, because the expected first place below rests on it.
    ASSERT_LT(faster.time, runs[0].time);
    EXPECT_EQ(submit(faster, "device000001", keyA, &answer), 200);
    EXPECT_EQ(answer["best"], true);
    EXPECT_EQ(submit(runs[2], "device000001", keyA, &answer), 200);  // its old run, slower: kept out
    EXPECT_EQ(answer["best"], false);
    seen = board("device000001", keyA);
    // An improved run replaces the player's row, so the count stays at 4. The former leader falls
    // to rank 2 and the tied pair to rank 3.
    EXPECT_EQ(seen["runs"], 4);
    EXPECT_EQ(seen["mine"]["rank"], 1);
    EXPECT_EQ(seen["top"][0]["perks"]["engine"], 4);
    EXPECT_EQ(board("device000002")["mine"]["rank"], 3);
    EXPECT_EQ(board("device000003")["mine"]["rank"], 3);

    // Refused runs leave no trace, and the key is in no log line.
    GhostRecord forged = runs[2];
    // One second less than the inputs need, so the replay contradicts the claim.
    forged.time -= 1;
    EXPECT_EQ(submit(forged, "device000006"), 422);
    EXPECT_EQ(board("device000006")["runs"], 4);
    std::lock_guard lock(logged);
    for (const std::string& line : lines) EXPECT_EQ(line.find(keyA), std::string::npos) << line;
}

}  // namespace
