// The update check's outcomes on each platform, against a scripted Android bridge, a fake
// desktop updater and a fake server, and when the check runs.
#include "platform/update.h"

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/fake_host_updater.h"
#include "tests/support/fake_http.h"
#include "tests/support/fake_page.h"
#include "tests/support/hostile_json.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

using json = nlohmann::ordered_json;

// Serves both as the module name the fake bridge lists and as the prefix of its scripted answer
// keys.
const std::string live(settings::liveUpdateModule);
// One patch above the fixture's 0.2.4, so a check given this manifest gets past the version
// comparison.
const char* const manifest025 = R"({"version":"0.2.5","url":"https://x/b.zip","sha256":"ab12"})";

// Starts as an Android page whose bridge lists the update module; desktop and web tests replace
// the page. The callbacks capture this, so a fixture must not be copied or moved while a check is
// under way.
struct UpdateFixture {
    test::FakePage page;
    test::FakeHttp http;
    test::MemoryStore store;
    test::FakeHostUpdater updater;
    std::vector<std::string> notices, toasts;
    int cleared = 0;
    // Stays empty until the check reports, which lets android() tell a check that never finished,
    // "(none)", from one with a result.
    std::optional<std::string> outcome;

    UpdateFixture() { page.android({live}); }

    // The running version is 0.2.4. The three callbacks record notices, toasts and the clearing of
    // a notice, and the last value is the base in front of /updates/.
    UpdateCheck check() {
        return {"zephlark", "zephlark", "0.2.4",
                {[this](std::string_view t) { notices.emplace_back(t); },
                 [this](std::string_view t) { toasts.emplace_back(t); }, [this] { ++cleared; }},
                "https://up.example"};
    }
    void start() {
        checkForUpdate({page, http, store, updater}, check(), [this](const std::string& o) { outcome = o; });
    }
    // Runs an Android check whose manifest request gets this answer.
    std::string android(int status, std::string body) {
        start();
        // Bridge calls come in two rounds: this settle() answers notifyAppReady, and the one after
        // the manifest's answer covers what follows from it, such as list and set.
        page.settle();
        http.respond(status, std::move(body));
        page.settle();
        return outcome.value_or("(none)");
    }
    void bundles(json list) { page.answers[live + ".list"] = {.ok = true, .value = {{"bundles", std::move(list)}}}; }
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (auto& c : page.calls) out.push_back(c.operation);
        return out;
    }
};

using Ops = std::vector<std::string>;

// Scripts success for every bridge operation, with no bundles on the device. Tests call it first
// and then override or erase single answers; calling it later would undo their changes. It returns
// the same fixture, not a copy, so that calls can be chained.
UpdateFixture& acceptAll(UpdateFixture& f) {
    for (const char* op : {"notifyAppReady", "set", "next"}) f.page.answers[live + "." + op] = {.ok = true};
    f.page.answers[live + ".download"] = {.ok = true, .value = {{"id", "fresh"}, {"version", "0.2.5"}}};
    f.bundles(json::array());
    return f;
}

TEST(AndroidUpdate, CurrentWhenNothingNewerIsOffered) {
    // An equal version, an older one and a manifest with no version at all.
    for (const char* body : {R"({"version":"0.2.4","url":"u"})", R"({"version":"0.2.3"})", R"({"url":"u"})"}) {
        UpdateFixture f;
        EXPECT_EQ(acceptAll(f).android(200, body), "current") << body;
        // notifyAppReady goes out even when there is no update, and nothing after it: no bundle is
        // listed or downloaded.
        EXPECT_EQ(f.operations(), Ops{"notifyAppReady"}) << body;
        ASSERT_EQ(f.http.sent.size(), 1u);
        EXPECT_EQ(f.http.sent[0].url, "https://up.example/updates/zephlark/android.json");
        // A cached manifest could hide a new release, so the request bypasses the HTTP cache.
        EXPECT_TRUE(f.http.sent[0].noStore);
    }
}

TEST(AndroidUpdate, SwitchesOncePerVersionThenQueuesWithoutDownloading) {
    UpdateFixture f;
    // Both bundles carry the wanted version, but the first has status error and must be passed
    // over, which leaves b7.
    acceptAll(f).bundles(json::array({{{"id", "old"}, {"version", "0.2.5"}, {"status", "error"}},
                                      {{"id", "b7"}, {"version", "0.2.5"}, {"status", "pending"}}}));
    EXPECT_EQ(f.android(200, manifest025), "switching");
    // This stored version is what turns the second run from set into next. Without it, a bundle
    // that falls back would be switched to again at every start.
    EXPECT_EQ(f.store.items["quolma.update.tried.zephlark"], "0.2.5");
    EXPECT_EQ(f.operations(), (Ops{"notifyAppReady", "list", "set"}));
    EXPECT_EQ(f.page.calls.back().args, (json{{"id", "b7"}}));

    // The switched-to files fell back: the next start queues the same bundle instead.
    f.page.calls.clear();
    // Otherwise a second check that reported nothing would still show "switching" from the first.
    f.outcome.reset();
    EXPECT_EQ(f.android(200, manifest025), "queued");
    EXPECT_EQ(f.operations(), (Ops{"notifyAppReady", "list", "next"}));
    EXPECT_EQ(f.page.calls.back().args, (json{{"id", "b7"}}));
    EXPECT_EQ(f.toasts, std::vector<std::string>{"zephlark 0.2.5 is ready. It starts next time you open the game."});
}

TEST(AndroidUpdate, DownloadsWhenNoGoodBundleIsThere) {
    UpdateFixture f;
    acceptAll(f).bundles(json::array({{{"id", "old"}, {"version", "0.2.5"}, {"status", "error"}}}));
    // A bundle that had to be downloaded is queued for the next start and not switched to, even
    // though this version was never tried before.
    EXPECT_EQ(f.android(200, manifest025), "queued");
    EXPECT_EQ(f.operations(), (Ops{"notifyAppReady", "list", "download", "next"}));
    // The manifest's sha256 is handed to the bridge as checksum.
    EXPECT_EQ(f.page.calls[2].args, (json{{"url", "https://x/b.zip"}, {"version", "0.2.5"}, {"checksum", "ab12"}}));
    // The id to queue comes from the download's answer, not from the manifest or the list.
    EXPECT_EQ(f.page.calls[3].args, (json{{"id", "fresh"}}));

    UpdateFixture refused;  // a list that fails counts as no bundle
    acceptAll(refused).page.answers.erase(live + ".list");
    EXPECT_EQ(refused.android(200, manifest025), "queued");
    EXPECT_EQ(refused.operations(), (Ops{"notifyAppReady", "list", "download", "next"}));
}

TEST(AndroidUpdate, FailuresBecomeOutcomes) {
    // Well-formed JSON, but 200,000 levels deep, so the reader refuses it with the same message as
    // for HTML. The string must outlive the table, which keeps only a pointer into it.
    const std::string deep = test::withDeepMember(manifest025, 200'000);
    struct Case {
        const char* what;
        std::function<void(UpdateFixture&)> setUp;
        int status;
        const char* body;
        std::string outcome;
    } cases[] = {
        {"no module", [](UpdateFixture& f) { f.page.android({"Camera"}); }, 200, manifest025, "no-plugin"},
        {"no bridge on the shell's origin",
         [](UpdateFixture& f) {
             f.page.bridge = {};
             f.page.at = {"https:", "localhost", "", ""};
         }, 200, manifest025,
         "no-plugin"},
        {"manifest missing", [](UpdateFixture&) {}, 404, "", "no-manifest"},
        {"manifest not JSON", [](UpdateFixture&) {}, 200, "<html>", "error: the update manifest is not JSON"},
        {"manifest nested too deep", [](UpdateFixture&) {}, 200, deep.c_str(), "error: the update manifest is not JSON"},
        {"not ready", [](UpdateFixture& f) { f.page.answers[live + ".notifyAppReady"] = {.error = "boom"}; }, 200,
         manifest025, "error: boom"},
        {"download refused", [](UpdateFixture& f) { f.page.answers.erase(live + ".download"); }, 200, manifest025,
         "error: not implemented"},
        {"no checksum", [](UpdateFixture&) {}, 200, R"({"version":"0.2.5","url":"https://x/b.zip"})",
         "error: the update manifest has no sha256"},
    };
    for (const Case& c : cases) {
        UpdateFixture f;
        // The case's change comes after acceptAll, so exactly the step it breaks fails and the
        // others would succeed. An erased answer makes the bridge reply "not implemented".
        c.setUp(acceptAll(f));
        EXPECT_EQ(f.android(c.status, c.body), c.outcome) << c.what;
        // No failure may tell the player that an update is ready.
        EXPECT_TRUE(f.toasts.empty()) << c.what;
    }

    UpdateFixture offline;
    acceptAll(offline).start();
    offline.page.settle();
    offline.http.fail("Failed to fetch");
    EXPECT_EQ(offline.outcome, "error: Failed to fetch");
}

TEST(DesktopUpdate, InstallsANewerVersionBehindTheNotice) {
    UpdateFixture f;
    // Drops the Android bridge that the constructor installed.
    f.page = {};
    f.page.desktopBridge = true;
    f.start();
    EXPECT_EQ(f.outcome, "current");
    EXPECT_TRUE(f.notices.empty());
    EXPECT_EQ(f.updater.installs, 0);

    f.updater.offer.version = "0.2.5";
    f.start();
    EXPECT_EQ(f.notices, std::vector<std::string>{"Updating zephlark to version 0.2.5…"});
    EXPECT_EQ(f.updater.installs, 1);
    EXPECT_EQ(f.outcome, "installing");
    // The notice stays up while the install is under way; only a failed install clears it.
    EXPECT_EQ(f.cleared, 0);

    f.updater.installError = "signature mismatch";  // no install coming: the notice goes
    f.start();
    EXPECT_EQ(f.outcome, "error: signature mismatch");
    EXPECT_EQ(f.cleared, 1);

    // Replaces the whole offer, so the version set earlier is gone too and only the error is left.
    f.updater.offer = {.error = "endpoint unreachable"};
    f.start();
    EXPECT_EQ(f.outcome, "error: endpoint unreachable");
}

// The web outcome comes at once, without settling the page and without a manifest request.
TEST(WebUpdate, NothingToCheck) {
    UpdateFixture f;
    f.page = {};
    f.start();
    EXPECT_EQ(f.outcome, "web");
    EXPECT_TRUE(f.http.sent.empty());
}

TEST(UpdateSchedule, OnceAfterTheDelayOutsideDebug) {
    struct Case {
        const char* what;
        bool debug;
        UpdateSwitches switches;
        double at;  // when the check runs; 0: never
    } cases[] = {
        {"default", false, {false, "", ""}, 2500},
        {"delay set", false, {false, "", "100"}, 100},
        {"delay not a number", false, {false, "", "soon"}, 2500},
        {"delay zero", false, {false, "", "0"}, 2500},
        {"debug", true, {false, "", ""}, 0},
        {"switched off", false, {true, "", ""}, 0},
    };
    for (const Case& c : cases) {
        UpdateFixture f;
        // On a plain web page the check ends immediately with "web", so the moment a status
        // arrives is the moment the check ran.
        f.page = {};
        test::ManualClock clock;
        std::vector<std::string> statuses;
        scheduleUpdateCheck({f.page, f.http, f.store, f.updater}, clock, c.debug, f.check(),
                            [&](const std::string& o) { statuses.push_back(o); }, c.switches);
        // The version is published right away, even where debug or the switch keeps the check from
        // running.
        EXPECT_EQ(f.page.globals["__qmVersion"], "0.2.4") << c.what;
        // Stops one millisecond early, at 2499 for the default delay, to prove the check has not
        // run yet. The next advance passes the due time by far, so a repeated check would show up
        // as a second status.
        clock.advance(c.at > 0 ? c.at - 1 : 60'000);
        EXPECT_TRUE(statuses.empty()) << c.what;
        clock.advance(60'000);
        EXPECT_EQ(statuses, c.at > 0 ? std::vector<std::string>{"web"} : std::vector<std::string>{}) << c.what;
        EXPECT_EQ(f.page.globals.count("__qmUpdate"), c.at > 0 ? 1u : 0u) << c.what;
    }
}

TEST(UpdateSchedule, TheBuildsBaseOrTheServer) {
    for (std::string base : {"", "http://127.0.0.1:9"}) {
        UpdateFixture f;
        acceptAll(f);
        test::ManualClock clock;
        scheduleUpdateCheck({f.page, f.http, f.store, f.updater}, clock, false, f.check(), {}, {false, base, ""});
        clock.advance(2500);
        f.page.settle();
        ASSERT_EQ(f.http.sent.size(), 1u);
        EXPECT_EQ(f.http.sent[0].url,
                  (base.empty() ? std::string(settings::gameServerOrigin) : base) + "/updates/zephlark/android.json");
    }
}

}  // namespace
}  // namespace zl
