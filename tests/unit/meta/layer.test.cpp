// The seasonal layer put together, against fakes of every port it hands on: a button's way through
// the panel and the model to the game's looks, the overlay and the toasts; the season's colours on
// the page; the key tab with the online service; a lost key. The parts have their own tests
// (model, panel, messages, paint, outside, online). The clock stands at 2026-12-16, noon UTC: winter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/layer.h"
#include "platform/system_local_time.h"
#include "tests/support/counting_random.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_host_updater.h"
#include "tests/support/fake_http.h"
#include "tests/support/fake_opener.h"
#include "tests/support/fake_page.h"
#include "tests/support/fake_share.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/recording_dom.h"
#include "tests/support/scoped_tz.h"

namespace zl {
namespace {

using test::RecordingCanvas;
using json = nlohmann::ordered_json;

struct Layer : ::testing::Test {
    test::ScopedTz tz{"UTC"};
    test::RecordingDom dom;
    RecordingCanvas canvas{560, 900};
    test::ManualClock clock;
    test::FakeWindow window;
    test::MemoryStore store;
    SystemLocalTime time;
    test::FakeClipboard clipboard;
    test::FakeShare share;
    test::FakeOpener opener;
    test::FakePage page;
    test::FakeHttp http;
    test::CountingRandom randomBytes;
    test::FakeHostUpdater updater;
    std::vector<std::pair<std::string, std::string>> applied;  // (slot, item id or "none")
    int coins = 0;
    int closed = 0;
    MetaLayer meta;

    MetaEnv env() {
        return MetaEnv{dom,  canvas, clock, window,      store,   time,          clipboard, share,
                       opener, page, http,  randomBytes, updater, [] { return 0.5; }};
    }
    void start() {
        GameHooks hooks{.game = "zephlark", .title = "zephlark", .version = "0.2.4", .coinName = "coins",
                        .slots = {{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}}};
        hooks.addCoins = [this](int n) { coins += n; };
        hooks.apply = [this](std::string_view slot, const CatalogueItem* item) {
            applied.emplace_back(slot, item ? item->id : "none");
        };
        hooks.onClose = [this] { ++closed; };
        meta.init(env(), hooks);
        meta.online()->start();
    }
    MetaRecord& record() { return meta.store()->record(); }
    std::string panelText() { return dom.textOf(panelRootId); }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (auto& id : dom.childIds(toastColumnId)) out.push_back(dom.textOf(id));
        return out;
    }
    std::string lastToast() {
        auto all = toasts();
        return all.empty() ? "" : all.back();
    }
    // Clicks the button that reads text inside the panel, as the player would.
    bool press(std::string_view text) {
        std::string id = dom.findText(text, panelRootId);
        return !id.empty() && dom.press(id);
    }
};

TEST_F(Layer, AFirstStartOpensTheDailyGiftWhichPaysGemsAndSeasonPoints) {
    start();
    ASSERT_TRUE(meta.model()->season);
    EXPECT_TRUE(dom.isHidden(panelRootId));
    meta.autoDaily();
    ASSERT_FALSE(dom.isHidden(panelRootId));
    ASSERT_TRUE(press("Claim today's gift"));
    EXPECT_EQ(record().gems, 10);
    EXPECT_EQ(record().seasons[meta.model()->season->key].pts, 5);
    EXPECT_EQ(toasts(), std::vector<std::string>{"+10 gems"});
    EXPECT_NE(panelText().find("Claimed today. Come back tomorrow!"), std::string::npos);

    ASSERT_TRUE(press("×"));
    EXPECT_TRUE(dom.isHidden(panelRootId));
    EXPECT_EQ(closed, 1);
    meta.autoDaily();
    EXPECT_TRUE(dom.isHidden(panelRootId)) << "no second prompt on the same day";
}

// A button's effects reach the game's looks, the particle overlay, the toasts and the game's coins,
// and the panel shows the view the action names.
TEST_F(Layer, AButtonsEffectsReachTheGameTheOverlayAndTheToasts) {
    start();
    ASSERT_EQ(meta.fx()->kind, "snow");
    record().gems = 300;
    meta.dispatch("buy", "aurora-ship");
    EXPECT_EQ(applied.back(), (std::pair<std::string, std::string>{"ship", "aurora-ship"}));
    EXPECT_EQ(lastToast(), "Aurora ship paint is yours!");
    EXPECT_NE(panelText().find("Aurora ship paint"), std::string::npos) << "the shop shows";
    meta.dispatch("unequip", "ship");
    EXPECT_EQ(applied.back(), (std::pair<std::string, std::string>{"ship", "none"}));

    record().inv.push_back("fx-halloween");
    meta.dispatch("equip", "fx-halloween");
    EXPECT_EQ(meta.fx()->kind, "bats");
    meta.dispatch("fx", "off");
    EXPECT_EQ(meta.fx()->kind, "none");

    const MetaModel& m = *meta.model();
    meta.points(m.track.at(1).pts);
    EXPECT_EQ(lastToast(), "Winter reward ready! Open the season to claim it.");
    meta.dispatch("claim", "1:f");
    EXPECT_EQ(coins, m.track[1].free.amount);
    EXPECT_EQ(lastToast(), "+" + groupNumber(coins) + " coins");
    EXPECT_NE(panelText().find("Winter season"), std::string::npos);
}

TEST_F(Layer, LooksPutOnBeforeAreAppliedAtStartOnlyWhenOwned) {
    MetaRecord saved;
    saved.inv = {"candy-sky"};
    saved.eq = {{"sky", "candy-sky"}, {"ship", "ember-ship"}, {"fx", "fx-winter"}};
    store.items[metaKey("zephlark")] = metaToJson(saved).dump();
    start();
    EXPECT_EQ(applied, (std::vector<std::pair<std::string, std::string>>{{"sky", "candy-sky"}}));
}

// The page names today's season and wears its colours; a day without a season keeps the last
// colours, and before any season the page wears Winter's. The document here has one event only.
TEST_F(Layer, ThePageCarriesTodaysSeasonAndItsColours) {
    store.items[std::string(seasonsKey)] =
        R"({"v":1,"updated":"2099-01-01","seasons":[{"id":"carnival","name":"Carnival","kind":"event",)"
        R"("from":"02-10","to":"02-20","palette":{"base":"#aa2255","deep":"#220011","light":"#ffeef4",)"
        R"("accent":"#ffcc00","glow":"#ff88aa"}}]})";
    auto page = [this] {
        const std::string* season = dom.attr("body", "data-season");
        std::vector<std::string> out{season ? *season : "(not set)"};
        for (std::string_view id : {std::string_view("ui"), panelRootId})
            for (const char* colour : {"--qm-base", "--qm-deep", "--qm-light", "--qm-accent"})
                out.push_back(dom.find(id)->styles.at(colour));
        return out;
    };
    auto expected = [](std::string season, std::vector<std::string> colours) {
        std::vector<std::string> out{std::move(season)};
        for (int twice = 0; twice < 2; ++twice) out.insert(out.end(), colours.begin(), colours.end());
        return out;
    };
    const std::vector<std::string> winter{"#5b8fd6", "#1c2f5c", "#e8f4ff", "#9fd8ff"};
    const std::vector<std::string> carnival{"#aa2255", "#220011", "#ffeef4", "#ffcc00"};

    start();  // 2026-12-16: no season in this document
    EXPECT_EQ(page(), expected("", winter));
    ASSERT_TRUE(meta.setNow("2027-02-14"));
    EXPECT_EQ(page(), expected("carnival", carnival));
    ASSERT_TRUE(meta.setNow("2027-03-01"));
    EXPECT_EQ(page(), expected("", carnival));
}

TEST_F(Layer, TheKeyTabMakesAKeyAndTheKeyFieldTakesItsKeysAndEnter) {
    start();
    meta.dispatch("tab", "key");
    ASSERT_TRUE(press("Get my quolma key"));
    EXPECT_EQ(store.get("quolma.keyon").text, "1");
    ASSERT_TRUE(dom.find(keyTextId));
    const std::string key = dom.find(keyTextId)->text;
    EXPECT_TRUE(key.starts_with("QUV-")) << key;
    ASSERT_EQ(http.sent.size(), 2u);  // the seasons document, then the key's first sync
    EXPECT_EQ(http.sent[1].url, "/api/sync");

    // Typed keys stop in the field; Enter there is "Use my key".
    dom.values[std::string(keyFieldId)] = "QUV-nonsense";
    EXPECT_TRUE(dom.keyDownIn(keyFieldId, "a"));
    EXPECT_TRUE(dom.keyDownIn(keyFieldId, "Enter"));
    EXPECT_EQ(lastToast(), "That does not look like a quolma key. It starts with QUV-.");
    dom.values[std::string(keyFieldId)] = " " + key + " ";
    ASSERT_TRUE(press("Use my key"));
    EXPECT_EQ(lastToast(), "That is already this device's key.");

    ASSERT_TRUE(press("Copy key"));
    EXPECT_EQ(clipboard.text, key);
    clipboard.present = false;
    ASSERT_TRUE(press("Copy key"));
    EXPECT_EQ(dom.selected, keyTextId);
    EXPECT_EQ(lastToast(), "Key selected: copy it with your device.");
}

TEST_F(Layer, AJoinedKeysThingsArriveAndPutTheirLooksOn) {
    start();
    record().eq["ship"] = "winter-ship";  // worn on the other device, not owned here yet
    meta.dispatch("tab", "key");
    dom.values[std::string(keyFieldId)] = "QUV-0000o-11111-22222-33333";
    ASSERT_TRUE(press("Use my key"));
    EXPECT_EQ(lastToast(), "Checking your key…");
    ASSERT_TRUE(http.respond(503));  // the seasons document
    applied.clear();
    ASSERT_TRUE(http.respond(200, R"({"gems":325,"inv":["winter-ship"]})"));
    EXPECT_EQ(lastToast(), "Welcome back! Your things from that key are here.");
    EXPECT_EQ(store.get("quolma.player").text, "qk_00000111112222233333");
    EXPECT_EQ(record().gems, 325);
    EXPECT_EQ(applied, (std::vector<std::pair<std::string, std::string>>{{"ship", "winter-ship"}}));
    EXPECT_NE(panelText().find("QUV-00000-11111-22222-33333"), std::string::npos);
}

TEST_F(Layer, AnAnswerAfterThePanelClosedDoesNotOpenItAgain) {
    start();
    meta.dispatch("tab", "key");
    ASSERT_TRUE(press("Get my quolma key"));
    meta.close();
    while (http.respond(200, R"({"gems":0,"inv":[]})")) {}
    EXPECT_TRUE(dom.isHidden(panelRootId));
}

// A stored key beyond repair names an account out of reach: the device's 500 gems, its look and its
// season points go whole to the new key's account with its first synchronisation, as a new key's.
TEST_F(Layer, AKeyBeyondRepairIsReplacedAndTheNewAccountGetsEverything) {
    store.set("quolma.keyon", "1");
    store.set("quolma.player", "qk_0000o111112222233333");
    store.set("quolma.qm.zephlark", R"({"v":1,"gems":500,"inv":["aurora-ship"],"seasons":{"winter-2026":{"pts":40}},)"
                                    R"("pend":0,"synced":true,"seq":7})");
    start();
    ASSERT_TRUE(http.respond(503));  // the seasons document
    clock.advance(1200);
    ASSERT_EQ(http.pending(), 1u);
    const json body = json::parse(http.sent.back().body);
    EXPECT_EQ(body["delta"], 500);
    EXPECT_EQ(body["id"], 8) << "the ids count this device's syncs, whatever the account";
    EXPECT_EQ(body["inv"], json::array({"aurora-ship"}));
    EXPECT_EQ(body["seasons"]["winter-2026"]["pts"], 40);
    EXPECT_EQ(body["player"], store.get("quolma.player").text);
    EXPECT_NE(body["player"], "qk_0000o111112222233333");
    ASSERT_TRUE(http.respond(200, R"({"gems":500,"inv":["aurora-ship"]})"));
    EXPECT_EQ(record().gems, 500);
    EXPECT_EQ(record().pend, 0);
}

TEST_F(Layer, BeforeInitNothingHappens) {
    EXPECT_FALSE(meta.metaBar());
    meta.points(10);
    meta.autoDaily();
    meta.dispatch("take-daily", "");
    EXPECT_FALSE(meta.started());
}

}  // namespace
}  // namespace zl
