// The seasonal layer's controller against a recording page and a memory store: the dispatcher's
// actions, looks and effects, season points, toasts, the paint pass, the results additions,
// sharing and the other games. The clock stands at 2026-12-16, noon UTC: winter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/layer.h"
#include "platform/settings.h"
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
    ASSERT_TRUE(meta.season);
    EXPECT_TRUE(dom.isHidden(panelRootId));
    meta.autoDaily();
    ASSERT_FALSE(dom.isHidden(panelRootId));
    ASSERT_TRUE(press("Claim today's gift"));
    EXPECT_EQ(record().gems, 10);
    EXPECT_EQ(record().seasons[meta.season->key].pts, 5);
    EXPECT_EQ(toasts(), std::vector<std::string>{"+10 gems"});
    EXPECT_NE(panelText().find("Claimed today. Come back tomorrow!"), std::string::npos);

    ASSERT_TRUE(press("×"));
    EXPECT_TRUE(dom.isHidden(panelRootId));
    EXPECT_EQ(closed, 1);
    meta.autoDaily();
    EXPECT_TRUE(dom.isHidden(panelRootId)) << "no second prompt on the same day";
}

TEST_F(Layer, AClickOnTheBackdropClosesAndOneInsideThePanelDoesNot) {
    start();
    meta.open("shop");
    ASSERT_TRUE(dom.press(dom.findText("Using a look replaces the one picked in the game. Tap \"Using\" to go back to it.",
                                       panelRootId)));
    EXPECT_FALSE(dom.isHidden(panelRootId));
    ASSERT_TRUE(dom.press(std::string(panelRootId)));
    EXPECT_TRUE(dom.isHidden(panelRootId));
    EXPECT_EQ(closed, 1);
}

// The panel is a modal dialog: focus goes into it (on the gift when one waits), stays on the tab
// used while its view is rebuilt, and returns to the button that opened it, which the game has
// rebuilt meanwhile.
TEST_F(Layer, ThePanelTakesFocusKeepsItOnTheControlUsedAndGivesItBack) {
    start();
    meta.autoDaily();
    EXPECT_EQ(dom.textOf(dom.focused), "Claim today's gift");
    ASSERT_TRUE(press("×"));

    dom.mount("ui", metaButton("qm-barbtn", "Shop", "shop"));  // the menu's bar
    dom.focused = dom.findText("Shop", "ui");
    ASSERT_TRUE(dom.press(dom.focused));
    EXPECT_EQ(dom.modals.size(), 1u);
    EXPECT_EQ(dom.textOf(dom.focused), "×");
    EXPECT_EQ(dom.controlsIn("ui"), std::vector<std::string>{}) << "the game behind is out of reach";
    ASSERT_TRUE(press("Effects"));
    EXPECT_EQ(dom.textOf(dom.focused), "Effects");

    const std::string opener = dom.findText("Shop", "ui");
    dom.mount("ui", metaButton("qm-barbtn", "Shop", "shop"));  // the menu drawn again
    ASSERT_TRUE(press("×"));
    EXPECT_TRUE(dom.modals.empty());
    EXPECT_NE(dom.focused, opener);
    EXPECT_EQ(dom.focused, dom.findText("Shop", "ui"));
}

TEST_F(Layer, BuyingSpendsGemsPutsTheLookOnAndShortGemsChangeNothing) {
    start();
    record().gems = 299;
    meta.dispatch("buy", "aurora-ship");
    EXPECT_EQ(record().gems, 299);
    EXPECT_FALSE(meta.store()->owns("aurora-ship"));
    EXPECT_EQ(toasts().back(), "Not enough gems yet. Claim your daily gift and season rewards.");

    record().gems = 300;
    meta.dispatch("buy", "aurora-ship");
    EXPECT_EQ(record().gems, 0);
    EXPECT_TRUE(meta.store()->owns("aurora-ship"));
    EXPECT_EQ(record().eq["ship"], "aurora-ship");
    EXPECT_EQ(applied.back(), (std::pair<std::string, std::string>{"ship", "aurora-ship"}));
    EXPECT_EQ(toasts().back(), "Aurora ship paint is yours!");
    EXPECT_NE(store.items[metaKey("zephlark")].find("aurora-ship"), std::string::npos) << "saved at once";

    meta.dispatch("unequip", "ship");
    EXPECT_EQ(applied.back(), (std::pair<std::string, std::string>{"ship", "none"}));
    EXPECT_FALSE(record().eq.contains("ship"));
}

TEST_F(Layer, LooksPutOnBeforeAreAppliedAtStartOnlyWhenOwned) {
    MetaRecord saved;
    saved.inv = {"candy-sky"};
    saved.eq = {{"sky", "candy-sky"}, {"ship", "ember-ship"}, {"fx", "fx-winter"}};
    store.items[metaKey("zephlark")] = metaToJson(saved).dump();
    start();
    EXPECT_EQ(applied, (std::vector<std::pair<std::string, std::string>>{{"sky", "candy-sky"}}));
}

TEST_F(Layer, EffectsFollowTheChoiceOffAutoAndAnOwnedEffect) {
    start();
    ASSERT_EQ(meta.fx->kind, "snow");
    record().inv.push_back("fx-halloween");
    meta.dispatch("equip", "fx-halloween");
    EXPECT_EQ(meta.fx->kind, "bats") << "an owned effect of another season shows its particles";
    EXPECT_EQ(record().fx, "fx-halloween");

    meta.dispatch("fx", "off");
    EXPECT_EQ(meta.fx->kind, "none");
    EXPECT_FALSE(record().eq.contains("fx"));
    meta.dispatch("fx", "auto");
    EXPECT_EQ(meta.fx->kind, "snow");

    meta.dispatch("equip", "fx-halloween");
    meta.dispatch("unequip", "fx");
    EXPECT_EQ(record().fx, "auto");
    EXPECT_EQ(meta.fx->kind, "snow");

    record().fx = "fx-spring";  // not owned
    meta.applyFx();
    EXPECT_EQ(meta.fx->kind, "snow");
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

TEST_F(Layer, PointsToastOnlyWhenANewRewardBecomesClaimable) {
    start();
    int first = meta.track.at(0).pts;
    meta.points(first - 1);
    EXPECT_TRUE(toasts().empty());
    meta.points(1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Winter reward ready! Open the season to claim it."});
    meta.points(0);
    meta.points(-4);
    EXPECT_EQ(record().seasons[meta.season->key].pts, first);
}

TEST_F(Layer, ClaimsPayTheirRewardsCoinsIntoTheGameAndClaimAllTakesTheRest) {
    start();
    meta.points(meta.track.at(1).pts);  // tiers 1 and 2: 20 gems, coins and a deluxe look
    meta.dispatch("claim", "1:f");
    EXPECT_EQ(coins, meta.track[1].free.amount);
    EXPECT_EQ(toasts().back(), "+" + groupNumber(coins) + " coins");
    for (auto bad : {"", "1", "x:f", "1:q", "99:f", "-1:f", "1:"}) meta.dispatch("claim", bad);
    EXPECT_EQ(coins, meta.track[1].free.amount) << "bad arguments claim nothing";

    meta.dispatch("claim-all", "");
    EXPECT_EQ(toasts().back(), "All rewards claimed!");
    EXPECT_EQ(record().gems, 20);
    EXPECT_TRUE(meta.store()->claimable(meta.season->key, meta.track).empty());
    EXPECT_NE(panelText().find("Winter season"), std::string::npos);
}

TEST_F(Layer, AtMostTwoToastsShowAndEachGoesAfterItsTime) {
    start();
    meta.toast("one");
    clock.advance(300);
    meta.toast("two");
    clock.advance(300);
    meta.toast("three");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"two", "three"}));
    clock.advance(2600 - 300);  // "two" is 2600 ms old
    EXPECT_TRUE(dom.hasClass(dom.childIds(toastColumnId)[0], "out"));
    clock.advance(500);  // 3100 ms
    EXPECT_EQ(toasts(), std::vector<std::string>{"three"});
    clock.advance(300);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(Layer, ThePaintPassPaintsEachPictureOnceAtThePixelRatioCappedAtTwo) {
    struct Case {
        double ratio;
        int pixels;
    };
    start();
    auto pictures = [&] {
        auto all = canvas.named("pageSurface");
        std::erase_if(all, [](const test::DrawCall& call) { return call.text == fxSurfaceId; });
        return all;
    };
    for (const Case& c : {Case{3, 192}, Case{1.5, 144}, Case{0, 96}}) {
        window.ratio = c.ratio;
        dom.mount("ui", ui::el("div")
                            .add(picture("item:aurora-ship", 96, "Aurora"))
                            .add(picture("item:no-such-look", 96, "?"))
                            .add(ui::el("div", "qm-fill").attr(fillAttr, "0.254")));
        auto surfaces = pictures();
        ASSERT_EQ(surfaces.size(), 1u) << "the unknown look stays blank; ratio " << c.ratio;
        std::string pic = dom.childIds(dom.childIds("ui")[0])[0];
        EXPECT_EQ(surfaces[0].text, pic);
        EXPECT_EQ(dom.find(pic)->styles.at("width"), "96px");
        auto drawn = canvas.page(pic);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].op, "resize");
        EXPECT_EQ(drawn[0].args, (std::vector<double>{double(c.pixels), double(c.pixels)}));
        EXPECT_EQ(dom.find(dom.childIds(dom.childIds("ui")[0])[2])->styles.at("width"), "25%");

        meta.paint();
        dom.append("body", ui::el("div"));
        EXPECT_EQ(pictures().size(), 1u) << "painted once";
        canvas.clear();
    }
}

// A results screen as the game marks it.
ui::Node resultsScreen() {
    return ui::el("div", "screen results")
        .attr(ui::resultsAttr, "You won!")
        .add(ui::el("h2", "title", "You won!"))
        .add(ui::button("btn", "Race again", "restart"))
        .add(ui::el("div", "row").attr(ui::resultsRowAttr, "").add(ui::button("btn", "Garage", "garage")));
}

TEST_F(Layer, ResultsGetTheShareButtonBeforeTheLastRowAndOneRowOfOtherGames) {
    start();
    dom.mount("ui", resultsScreen());
    std::string screen = dom.childIds("ui")[0];
    auto children = dom.childIds(screen);
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(*dom.attr(children[2], metaActionAttr), "share");
    EXPECT_EQ(*dom.attr(children[2], metaArgAttr), "You won in zephlark. Can you beat me?");
    EXPECT_TRUE(dom.hasClass(children[3], "row"));
    EXPECT_TRUE(dom.hasClass(children[4], "qm-games"));
    EXPECT_EQ(dom.actionsIn(children[4], metaActionAttr), std::vector<std::string>(4, "game"));

    dom.append("toasts", ui::el("div"));  // a change elsewhere in the page
    meta.paint();
    EXPECT_EQ(dom.childIds(screen).size(), 5u) << "never twice";
}

TEST_F(Layer, TheRowOfOtherGamesStartsAtTheDatesPlaceAndStepsByThree) {
    std::vector<FamilyGame> family;
    for (int i = 0; i < 10; ++i) family.push_back({"g" + std::to_string(i), "Game", ""});
    family.insert(family.begin() + 3, {"zephlark", "us", ""});
    auto row = otherGamesRow(family, "zephlark", "2027-03-17");  // 20270317 % 10 == 7
    std::vector<std::string> ids;
    for (auto& g : row) ids.push_back(g.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"g7", "g0", "g3", "g6"}));

    EXPECT_EQ(otherGamesRow({{"a", "A", ""}, {"b", "B", ""}}, "zephlark", "2027-03-17").size(), 2u)
        << "a short list gives each game once";
    EXPECT_TRUE(otherGamesRow({{"zephlark", "us", ""}}, "zephlark", "2027-03-17").empty());
    EXPECT_EQ(parseFamilyGames("a|A|#fff;;|x|;b"), (std::vector<FamilyGame>{{"a", "A", "#fff"}, {"b", "b", ""}}));
}

TEST_F(Layer, SharingCopiesThenUsesTheSheetOnTheWebOrElseTheMessagingAddress) {
    struct Case {
        std::string platform;
        bool sheet;
        ShareOutcome outcome;
        std::size_t sheetRequests;
        bool opened;
    };
    for (const Case& c : {Case{"web", true, ShareOutcome::shared, 1, false},
                          Case{"web", true, ShareOutcome::cancelled, 1, false},
                          Case{"web", true, ShareOutcome::failed, 1, true},
                          Case{"web", false, ShareOutcome::failed, 0, true},
                          Case{"windows", true, ShareOutcome::shared, 0, true}}) {
        MetaLayer fresh;
        opener.opened.clear();
        share.requests.clear();
        share.present = c.sheet;
        share.outcome = c.outcome;
        clipboard.asked.clear();
        GameHooks hooks{.game = "zephlark", .title = "zephlark"};
        page.desktopBridge = c.platform == "windows";
        fresh.init(env(), hooks);
        fresh.share("You won in zephlark. Can you beat me?");
        std::string link = std::string(settings::gameServerOrigin) + "/zephlark/";
        EXPECT_EQ(clipboard.asked, std::vector<std::string>{"You won in zephlark. Can you beat me? " + link});
        EXPECT_EQ(share.requests.size(), c.sheetRequests) << c.platform;
        EXPECT_EQ(!opener.opened.empty(), c.opened) << c.platform;
        if (c.opened) {
            EXPECT_TRUE(opener.opened[0].starts_with(std::string(settings::shareAddress) + "?text=You%20won%20in"));
        }
    }
}

TEST_F(Layer, AnotherGameOpensOnTheSameSiteTheGameServerOrTheMakersSite) {
    struct Case {
        std::string platform, host, port;
        std::string navigated, opened;
    };
    std::string server(settings::gameServerOrigin), site(settings::makerSite);
    for (const Case& c : {Case{"web", "127.0.0.1", "8080", "/glimmerdeep/", ""},
                          Case{"web", "localhost", "8080", "/glimmerdeep/", ""},
                          Case{"web", std::string(settings::gameServerHost), "", "/glimmerdeep/", ""},
                          Case{"web", "mirror.example", "", server + "/glimmerdeep/", ""},
                          Case{"windows", "zephlark.localhost", "", "", site + "/games/glimmerdeep/"}}) {
        MetaLayer fresh;
        opener.opened.clear();
        opener.navigated.clear();
        page.desktopBridge = c.platform == "windows";
        page.at.hostname = c.host;
        page.at.port = c.port;
        fresh.init(env(), GameHooks{.game = "zephlark"});
        fresh.openGame("glimmerdeep");
        EXPECT_EQ(opener.navigated.empty() ? "" : opener.navigated[0], c.navigated) << c.platform << " " << c.host;
        EXPECT_EQ(opener.opened.empty() ? "" : opener.opened[0], c.opened) << c.platform << " " << c.host;
    }
}

TEST_F(Layer, OutsideDebugModeTheStartRefreshesSeasonsChecksForUpdatesAndSaysHello) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "player");
        MetaLayer fresh;
        store.items.clear();
        if (debug) store.set("quolma.e2e.debug", "1");
        http.sent.clear();
        page.globals.clear();
        page.at = {"https:", std::string(settings::gameServerHost), "", ""};
        fresh.init(env(), GameHooks{.game = "zephlark", .title = "zephlark", .version = "0.2.4"});
        fresh.hello();
        clock.advance(2500);
        std::vector<std::string> asked;
        for (auto& request : http.sent) asked.push_back(request.method + " " + request.url);
        const std::vector<std::string> expected =
            debug ? std::vector<std::string>{} : std::vector<std::string>{"GET /seasons.json", "POST /api/hello"};
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(fresh.updateStatus, debug ? "" : "web");
        EXPECT_EQ(page.globals["__qmVersion"], "0.2.4");
        EXPECT_EQ(page.globals.contains("__qmUpdate"), !debug);
        while (http.respond(503)) {}
    }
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

TEST_F(Layer, HidingThePageSyncsOnlyWhatChangedSinceTheLastSync) {
    store.set("quolma.keyon", "1");
    start();
    ASSERT_TRUE(http.respond(503));  // the seasons document
    clock.advance(1200);
    ASSERT_EQ(http.pending(), 1u);
    ASSERT_TRUE(http.respond(200, R"({"gems":0,"inv":[]})"));
    meta.onVisibility(true);
    EXPECT_EQ(http.pending(), 0u);
    meta.dispatch("take-daily", "");
    meta.onVisibility(true);
    ASSERT_EQ(http.pending(), 1u);
    EXPECT_TRUE(http.sent.back().keepalive);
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
