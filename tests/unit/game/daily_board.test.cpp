// The daily board's client against a fake server: the stored list of unsent runs (kept, resent,
// dropped by the answer it gets, a corrupt list), what a submission carries, and the rank line
// that follows only the latest question.
#include "game/daily_board.h"

#include <gtest/gtest.h>

#include "meta/key.h"
#include "tests/support/counting_random.h"
#include "tests/support/fake_http.h"
#include "tests/support/fake_page.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

GhostRecord run(std::string day, double time) {
    return {.day = std::move(day), .seed = 7, .laps = 2, .perks = {2, 0, 0, 0}, .time = time,
            .inputs = {{0, false}, {-0.5, true}, {0.25, false}}};
}

struct BoardFixture {
    test::MemoryStore store;
    test::CountingRandom random;
    test::FakeHttp http;
    test::FakePage page;
    std::vector<BoardState> shown;
    DailyBoardClient client{{store, http, page, random}, "zephlark", [this](const BoardState& b) { shown.push_back(b); }};

    std::vector<std::string> unsentDays() {
        std::vector<std::string> days;
        for (const GhostRecord& r : readUnsent(store.get(unsentRunsKey)).runs) days.push_back(r.day);
        return days;
    }
    json body(std::size_t i) const { return json::parse(http.sent.at(i).body); }
};

// An answer the test gives: a status, or no answer at all (0).
struct Reply {
    int status = 0;
};

TEST(UnsentRuns, EachAnswerKeepsOrDropsTheRunItAnswers) {
    struct Case {
        const char* name;
        std::vector<Reply> replies;           // to the sends, in order
        std::vector<std::string> left;        // the days still unsent afterwards
        bool reached;                         // the flush ended with every run answered
    };
    // Two runs wait: yesterday's and today's.
    const Case cases[] = {
        {"taken, both go", {{200}, {200}}, {}, true},
        {"a resend the server knew answers 200 too", {{200}, {200}}, {}, true},
        {"refused for good (422, 409, 400): dropped, the next goes", {{422}, {409}}, {}, true},
        {"no answer: kept, nothing more is sent", {{0}}, {"2026-12-15", "2026-12-16"}, false},
        {"the server failing: kept", {{503}}, {"2026-12-15", "2026-12-16"}, false},
        {"too many runs this minute: kept for later", {{429}}, {"2026-12-15", "2026-12-16"}, false},
        {"taken, then no answer: the second stays", {{200}, {0}}, {"2026-12-16"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        f.client.add(run("2026-12-15", 70));
        f.client.add(run("2026-12-16", 65));
        std::vector<bool> ends;
        f.client.flush([&](bool reached) { ends.push_back(reached); });
        for (const Reply& reply : c.replies) {
            ASSERT_EQ(f.http.pending(), 1u);
            if (reply.status) f.http.respond(reply.status, R"({"best":true})");
            else f.http.fail();
        }
        EXPECT_EQ(f.http.pending(), 0u);
        EXPECT_EQ(f.http.sent.size(), c.replies.size());
        EXPECT_EQ(f.unsentDays(), c.left);
        EXPECT_EQ(ends, std::vector<bool>{c.reached});
        // What was kept goes with the next flush (at the next start or after the next race).
        f.client.flush();
        EXPECT_EQ(f.http.pending(), c.left.empty() ? 0u : 1u);
    }
}

TEST(UnsentRuns, ASubmissionCarriesTheRunTheDeviceAndTheKeyWhenItIsOn) {
    BoardFixture f;
    const GhostRecord best = run("2026-12-16", 61.25);
    f.client.add(best);
    f.client.flush();
    json sent = f.body(0);
    EXPECT_EQ(f.http.sent[0].url, "/api/daily");
    EXPECT_EQ(sent["game"], "zephlark");
    EXPECT_EQ(sent["day"], "2026-12-16");
    EXPECT_EQ(sent["device"], deviceId(f.store, f.random));
    EXPECT_FALSE(sent.contains("player"));  // the key is off
    EXPECT_EQ(readGhost(sent["run"].dump()), best);

    // The answer is lost: the same run goes again, now with the key that was switched on meanwhile.
    f.http.fail();
    const std::string key = playerKey(f.store, f.random);
    activateKey(f.store);
    f.client.flush();
    sent = f.body(1);
    EXPECT_EQ(sent["player"], key);
    EXPECT_EQ(readGhost(sent["run"].dump()), best);
}

TEST(UnsentRuns, ADaysNewBestReplacesItsRunsAndTheListStaysShort) {
    UnsentRuns list;
    for (int day = 10; day < 16; ++day) addUnsent(list, run("2026-12-" + std::to_string(day), 70));
    addUnsent(list, run("2026-12-15", 60));
    std::vector<std::string> days;
    for (const GhostRecord& r : list.runs) days.push_back(r.day + (r.time == 60 ? " best" : ""));
    EXPECT_EQ(days, (std::vector<std::string>{"2026-12-12", "2026-12-13", "2026-12-14", "2026-12-15 best"}));
}

TEST(UnsentRuns, ACorruptListReadsAsEmptyAndAnUnreadableRunIsLeftOut) {
    const std::string good = writeGhost(run("2026-12-16", 61));
    struct Case {
        const char* name;
        std::string stored;
        std::size_t sends;
    };
    const Case cases[] = {
        {"not JSON", "{\"v\":1,\"runs\":[", 0},
        {"another version", R"({"v":2,"runs":[)" + good + "]}", 0},
        {"no list", R"({"v":1,"runs":"x"})", 0},
        {"one good run among bad ones", R"({"v":1,"runs":[{"v":2},)" + good + R"(,7]})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardFixture f;
        f.store.items["zephlark.save.v1"] = "{\"v\":1}";
        f.store.items[std::string(unsentRunsKey)] = c.stored;
        bool reached = false;
        f.client.flush([&](bool r) { reached = r; });
        EXPECT_EQ(f.http.sent.size(), c.sends);
        if (c.sends) f.http.respond(200);
        EXPECT_TRUE(reached);
        EXPECT_EQ(f.store.items["zephlark.save.v1"], "{\"v\":1}");  // nothing else is touched
        // A run added over a corrupt list starts a sound one.
        f.client.add(run("2026-12-17", 50));
        EXPECT_EQ(f.unsentDays(), std::vector<std::string>{"2026-12-17"});
    }
}

// A store that takes no writes: an answered run is not sent again in this session.
TEST(UnsentRuns, AnAnsweredRunIsNotSentAgainWhenTheStoreCannotForgetIt) {
    BoardFixture f;
    f.client.add(run("2026-12-16", 61));
    deviceId(f.store, f.random);  // stored before the store turns read-only
    f.store.failWrites = true;
    f.client.flush();
    f.http.respond(200);
    f.client.flush();
    EXPECT_EQ(f.http.sent.size(), 1u);
}

TEST(BoardClient, TheRankLineFollowsTheLatestQuestion) {
    const std::string answer =
        R"({"runs":1310,"top":[{"rank":1,"ticks":3000,"time":48.5,"perks":{"engine":4,"wings":4,"booster":4,"hull":4},)"
        R"("tag":"BCDF"}],"mine":{"rank":42,"ticks":3500,"time":56.25,"perks":{"engine":1,"wings":0,"booster":0,)"
        R"("hull":0},"tag":"KLMN"},"percentile":4,"leader":null,"ahead":null})";
    const ScreenState screen{.save = defaultSave()};
    BoardFixture f;
    f.client.add(run("2026-12-16", 56.25));
    f.client.check("2026-12-16");
    EXPECT_EQ(rankLine(screen, f.client.board()), "Checking your run…");
    f.http.respond(200, R"({"best":true})");  // the run, then the board question
    ASSERT_EQ(f.http.sent.size(), 2u);
    EXPECT_EQ(f.http.sent[1].url, "/api/daily/board");
    EXPECT_EQ(f.body(1)["day"], "2026-12-16");
    // A second question before the first is answered: the first answer comes late and is ignored.
    f.client.check("2026-12-16");
    f.http.respond(200, R"({"runs":1,"top":[]})");
    EXPECT_EQ(rankLine(screen, f.client.board()), "Checking your run…");
    f.http.respond(200, answer);
    EXPECT_EQ(rankLine(screen, f.client.board()), "#42 of 1,310 today · top 4 %");
    EXPECT_EQ(f.client.board().answer.top.at(0).tag, "BCDF");

    // No answer, a failing server, or an answer that is no board.
    for (int status : {0, 500, 200}) {
        f.client.check("2026-12-16");
        status ? f.http.respond(status, R"({"runs":-1,"top":[]})") : f.http.fail();
        EXPECT_EQ(rankLine(screen, f.client.board()), "Board offline") << status;
    }
    // A run that cannot be sent leaves the board offline without asking it.
    f.client.add(run("2026-12-16", 50));
    const std::size_t before = f.http.sent.size();
    f.client.check("2026-12-16");
    f.http.fail();
    EXPECT_EQ(f.http.sent.size(), before + 1);
    EXPECT_EQ(rankLine(screen, f.client.board()), "Board offline");
}

}  // namespace
}  // namespace zl
