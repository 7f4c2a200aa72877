// The panel's controller against a recording page: showing a view as a modal dialog, focus, the
// backdrop, and the dispatcher's way from a button to its action or to the model's rules. The
// page and the record's store are all it needs; effects are collected, not carried out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/panel.h"
#include "tests/support/memory_store.h"
#include "tests/support/recording_dom.h"

namespace zl {
namespace {

constexpr std::string_view today = "2026-12-16";

struct Panel : ::testing::Test {
    test::RecordingDom dom;
    test::MemoryStore store;
    int opened = 0, closed = 0;
    GameHooks hooks{.game = "zephlark", .title = "zephlark", .coinName = "coins",
                    .slots = {{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}},
                    .onOpen = [this] { ++opened; }, .onClose = [this] { ++closed; }};
    MetaStore meta{store, "zephlark", {}, [this](std::string_view id) { return findItem(model.items, id); }};
    MetaModel model{meta, hooks};
    std::vector<std::string> toasts, shared;
    MetaPanel panel{dom, model,
                    PanelHooks{.view = [this] { return view(); },
                               .today = [] { return std::string(today); },
                               .carryOut =
                                   [this](const MetaEffects& e) {
                                       toasts.insert(toasts.end(), e.toasts.begin(), e.toasts.end());
                                   },
                               .actions = {{"share", [this](std::string_view arg) { shared.emplace_back(arg); }}}}};

    void SetUp() override {
        model.file = builtInSeasons();
        model.setSeason(currentSeasonOn(model.file, today));
    }
    MetaView view() {
        MetaView v{meta.record(), model.season, model.track, model.items, hooks,
                   [this](std::string_view id) { return meta.owns(id); }};
        v.dailyReady = meta.dailyReady(today);
        v.shopTab = model.shopTab;
        return v;
    }
    std::string panelText() { return dom.textOf(panelRootId); }
    bool press(std::string_view text) {
        std::string id = dom.findText(text, panelRootId);
        return !id.empty() && dom.press(id);
    }
};

TEST_F(Panel, TheDailyGiftIsClaimedByItsButtonAndTheCloseButtonCloses) {
    EXPECT_TRUE(dom.isHidden(panelRootId));
    panel.open("daily");
    ASSERT_FALSE(dom.isHidden(panelRootId));
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(press("Claim today's gift"));
    EXPECT_EQ(meta.record().gems, 10);
    EXPECT_EQ(toasts, std::vector<std::string>{"+10 gems"});
    EXPECT_NE(panelText().find("Claimed today. Come back tomorrow!"), std::string::npos);
    EXPECT_EQ(opened, 1) << "shown afresh, not opened again";

    ASSERT_TRUE(press("×"));
    EXPECT_TRUE(dom.isHidden(panelRootId));
    EXPECT_FALSE(panel.isOpen());
    EXPECT_EQ(closed, 1);
}

TEST_F(Panel, AClickOnTheBackdropClosesAndOneInsideThePanelDoesNot) {
    panel.open("shop");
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
TEST_F(Panel, ThePanelTakesFocusKeepsItOnTheControlUsedAndGivesItBack) {
    panel.open("daily");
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

TEST_F(Panel, TheTablesActionsGoFirstAndTheRestToTheModel) {
    panel.open("season");
    panel.dispatch("share", "You won in zephlark. Can you beat me?");
    EXPECT_EQ(shared, std::vector<std::string>{"You won in zephlark. Can you beat me?"});
    EXPECT_EQ(model.tab, "season") << "an action of the table shows no view";
    panel.dispatch("tab", "fx");
    EXPECT_EQ(model.tab, "shop");
    EXPECT_EQ(model.shopTab, "fx");
    panel.dispatch("no-such-action", "");
    EXPECT_EQ(model.tab, "shop");
    EXPECT_TRUE(panel.isOpen());
    panel.dispatch("close", "");
    EXPECT_FALSE(panel.isOpen());
}

}  // namespace
}  // namespace zl
