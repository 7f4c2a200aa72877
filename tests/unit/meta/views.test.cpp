// The seasonal layer's views as trees: the meta bar's line and badge, the daily cells, the
// season track's Claim buttons and next event, the shop's season rewards, effects and key tab.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "meta/views.h"

namespace zl {
namespace {

using ui::Node;

// Every node of the tree, depth first.
void walk(const Node& n, const std::function<void(const Node&)>& visit) {
    // A node is visited before its children, so text and matches come out in tree order and the
    // .at(0) lookups in the tests get the first match from the top.
    visit(n);
    for (auto& c : n.children) walk(c, visit);
}

// Joins the non-empty texts with one space. A phrase split over several nodes therefore matches
// only if that added space fits it; "a " and "b" would read "a  b".
std::string textOf(const Node& n) {
    std::string out;
    walk(n, [&](const Node& x) {
        if (x.text.empty()) return;
        if (!out.empty()) out += ' ';
        out += x.text;
    });
    return out;
}

bool hasClass(const Node& n, std::string_view c) {
    for (auto& own : n.classes)
        if (own == c) return true;
    return false;
}

// The pointers lead into root, which may itself be a match. They are valid only while that tree
// lives: a temporary panel lasts to the end of the full expression, so a result kept longer needs
// a named Node.
std::vector<const Node*> withClass(const Node& root, std::string_view c) {
    std::vector<const Node*> out;
    walk(root, [&](const Node& x) {
        if (hasClass(x, c)) out.push_back(&x);
    });
    return out;
}

std::vector<std::string> actions(const Node& root, std::string_view action) {
    std::vector<std::string> args;
    walk(root, [&](const Node& x) {
        auto* a = x.attribute(metaActionAttr);
        // A node with the action but no argument still adds an entry, as "", so the size of the
        // result counts the matching nodes.
        if (a && *a == action) args.push_back(x.attribute(metaArgAttr) ? *x.attribute(metaArgAttr) : "");
    });
    return args;
}

// A winter season of 40 days, its catalogue and a record the tests change.
struct Views : ::testing::Test {
    GameHooks hooks{.game = "zephlark", .title = "zephlark", .coinName = "coins",
                    .slots = {{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}}};
    MetaRecord record;
    std::optional<CurrentSeason> season;
    std::vector<RewardTier> track;
    // Built from hooks.slots by a member initialiser, so hooks must stay declared above it.
    Catalogue items = buildCatalogue(hooks.slots, builtInSeasons().seasons);

    Views() {
        CurrentSeason s;
        // Assigns just the SeasonDef part of the current season; the key and day counts belong to
        // the derived type and are set separately.
        static_cast<SeasonDef&>(s) = builtInSeasons().seasons[0];
        s.key = "winter-2026";
        s.days = 90;
        s.daysLeft = 12;
        season = s;
        track = buildRewardTrack(s, hooks.slots, hooks.coinName);
    }

    MetaView view(std::string shopTab = "looks") {
        MetaView v{record, season, track, items, hooks};
        v.shopTab = std::move(shopTab);
        // An item without a gem price counts as owned even when inv lacks it, and an unknown id is
        // never owned. The callback reads the fixture's record when called, so a later change to
        // inv shows in a view made earlier; the view must not outlive the fixture.
        v.owns = [this](std::string_view id) {
            const CatalogueItem* item = findItem(items, id);
            return item && (!item->gems || std::find(record.inv.begin(), record.inv.end(), id) != record.inv.end());
        };
        return v;
    }
};

TEST_F(Views, TheBarReadsTheDaysLeftAndShowsTheClaimableCountAsABadge) {
    struct Case {
        int daysLeft;
        std::size_t claimable;
        std::string line;
        std::string badge;
    };
    for (const Case& c : {Case{12, 0, "Snow is falling on quolma · 12 days left", ""},
                          Case{1, 3, "Snow is falling on quolma · 1 day left", "3"}}) {
        season->daysLeft = c.daysLeft;
        MetaView v = view();
        // Default entries are enough here, since the badge is checked only for how many there are:
        // 3 entries read "3", while 0 must give no badge or an empty one.
        v.claimable.assign(c.claimable, Claimable{});
        Node bar = metaBar(v);
        EXPECT_EQ(withClass(bar, "qm-season-line").at(0)->text, c.line);
        auto badges = withClass(bar, "qm-badge");
        EXPECT_EQ(badges.empty() ? "" : badges[0]->text, c.badge);
    }
    season.reset();
    EXPECT_TRUE(withClass(metaBar(view()), "qm-season").empty()) << "no season button without a season";
}

TEST_F(Views, DailyCellsAreTakenBeforeTodayAndTodayOnceClaimed) {
    struct Case {
        int step;
        bool ready;
        std::vector<bool> taken;
        int today;  // the cell with the gold border, -1: none
        bool button;
    };
    // While today's reward is ready, step is the index of the cell to take: step 3 has cells 0 to
    // 2 taken and cell 3 as today. Once taken, step has moved on, so step 4 has cells 0 to 3 taken
    // and no today. Step 0 is the ambiguous one: ready means a fresh row, not ready means the step
    // wrapped after the seventh cell and all are taken.
    for (const Case& c : {Case{3, true, {1, 1, 1, 0, 0, 0, 0}, 3, true},
                          Case{4, false, {1, 1, 1, 1, 0, 0, 0}, -1, false},
                          Case{0, false, {1, 1, 1, 1, 1, 1, 1}, -1, false},  // day 7 taken today
                          Case{0, true, {0, 0, 0, 0, 0, 0, 0}, 0, true}}) {
        record.daily.step = c.step;
        MetaView v = view();
        v.dailyReady = c.ready;
        Node panel = panelView("daily", v);
        auto cells = withClass(panel, "qm-day");
        // Stops the test on a wrong count, because the loop below indexes seven cells.
        ASSERT_EQ(cells.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(hasClass(*cells[i], "taken"), c.taken[i]) << "step " << c.step << " cell " << i;
            EXPECT_EQ(hasClass(*cells[i], "today"), static_cast<int>(i) == c.today) << "step " << c.step;
        }
        EXPECT_EQ(actions(panel, "take-daily").size(), c.button ? 1u : 0u);
        EXPECT_EQ(textOf(panel).find("Claimed today. Come back tomorrow!") != std::string::npos, !c.button);
    }
}

TEST_F(Views, ReachedTiersOfferClaimInEveryFilledCellAndClaimAllOnlyForMoreThanOne) {
    // A hand-made track replaces the built one, so that points, empty cells and the grouped 1,200
    // are known numbers.
    track = {{10, Reward::ofGems(20), std::nullopt}, {25, Reward::ofCoins(1200), Reward::ofItem("winter-ship-deluxe")},
             {45, Reward::ofGems(30), std::nullopt}};
    // Filed under the season's key, which the fixture sets to the same text. 30 points pass the
    // tiers at 10 and 25 but not the one at 45.
    record.seasons["winter-2026"].pts = 30;
    MetaView v = view();
    // Each entry is a tier index and whether it is the premium reward, so {1, true} must come out
    // as the argument "1:p". The indexes start at 0.
    v.claimable = {{0, false}, {1, false}, {1, true}};
    Node panel = panelView("season", v);
    EXPECT_EQ(actions(panel, "claim"), (std::vector<std::string>{"0:f", "1:f", "1:p"}));
    EXPECT_EQ(actions(panel, "claim-all").size(), 1u);
    EXPECT_EQ(withClass(panel, "qm-cell").size(), 6u) << "tier 1 and 3 have no premium reward";
    EXPECT_EQ(withClass(panel, "empty").size(), 2u);
    EXPECT_NE(textOf(panel).find("1,200"), std::string::npos) << "coins are grouped";
    EXPECT_EQ(withClass(panel, "qm-title").at(0)->text, "Winter season");
    EXPECT_EQ(*withClass(panel, "qm-fill").at(0)->attribute(fillAttr), "0.666667") << "30 of the last tier's 45";

    // The free rewards of the first two tiers are now taken, which gives the two claimed cells.
    // One claim is left, too few for the claim-all button.
    record.seasons["winter-2026"].free = {0, 1};
    MetaView after = view();
    after.claimable = {{1, true}};
    panel = panelView("season", after);
    EXPECT_EQ(actions(panel, "claim"), std::vector<std::string>{"1:p"});
    EXPECT_TRUE(actions(panel, "claim-all").empty());
    EXPECT_EQ(withClass(panel, "claimed").size(), 2u);
}

TEST_F(Views, TheNextEventCountsItsDays) {
    for (auto [days, line] : {std::pair{1, "Next event: New Year in 1 day."}, {30, "Next event: New Year in 30 days."}}) {
        MetaView v = view();
        // Picks New Year by its position in the built-in list, so reordering that list breaks the
        // expected lines.
        v.next = NextEvent{builtInSeasons().seasons[4], days};
        std::string joined;
        // Joined without separators, unlike textOf, so the spaces and the full stop must come from
        // the nodes themselves.
        walk(*withClass(panelView("season", v), "qm-next").at(0), [&](const Node& x) { joined += x.text; });
        EXPECT_EQ(joined, line);
    }
    season.reset();
    Node none = panelView("season", view());
    EXPECT_EQ(withClass(none, "qm-title").at(0)->text, "Seasons");
    EXPECT_NE(textOf(none).find("No season is running right now."), std::string::npos);
}

// The tile of one item in the shop tab shown; nullptr when the tab does not list it.
const Node* tileOf(const Node& panel, std::string_view name) {
    // The name must match in full, so "Winter ship paint" does not find the deluxe one. The result
    // points into panel, and at(0) throws if a tile has no name node.
    for (const Node* tile : withClass(panel, "qm-tile"))
        if (withClass(*tile, "qm-tile-name").at(0)->text == name) return tile;
    return nullptr;
}

TEST_F(Views, ACurrentSeasonLookIsASeasonRewardAndSellsForGemsOnceItsSeasonEnded) {
    Node during = panelView("shop", view("season"));
    const Node* now = tileOf(during, "Winter ship paint");
    ASSERT_NE(now, nullptr);
    EXPECT_NE(textOf(*now).find("Season reward"), std::string::npos);
    EXPECT_TRUE(actions(*now, "buy").empty());

    CurrentSeason spring;
    static_cast<SeasonDef&>(spring) = builtInSeasons().seasons[1];
    spring.key = "spring-2027";
    // Only the season is swapped; record, catalogue and track stay as they were, so the tile's
    // change from reward to sale comes from the season alone.
    season = spring;
    Node panel = panelView("shop", view("season"));
    const Node* later = tileOf(panel, "Winter ship paint");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(actions(*later, "buy"), std::vector<std::string>{"winter-ship"});
    EXPECT_NE(textOf(*later).find("350"), std::string::npos);
    EXPECT_EQ(tileOf(panel, "Winter deluxe ship paint"), nullptr) << "deluxe looks stay with their season";
}

TEST_F(Views, ALooksPictureOpensItsPreviewWithBuyOrUseAndCancel) {
    Node shop = panelView("shop", view("looks"));
    const Node* tile = tileOf(shop, "Aurora ship paint");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(actions(*tile, "preview"), std::vector<std::string>{"aurora-ship"});
    EXPECT_EQ(*withClass(*tile, "qm-pic-btn").at(0)->attribute("aria-label"), "Preview Aurora ship paint");
    EXPECT_TRUE(actions(panelView("shop", view("fx")), "preview").empty()) << "effects have no preview";

    MetaView v = view();
    v.previewed = "aurora-ship";
    Node preview = panelView("preview", v);
    EXPECT_EQ(withClass(preview, "qm-title").at(0)->text, "Preview");
    EXPECT_EQ(*withClass(preview, "qm-pic").at(0)->attribute(paintAttr), "look:aurora-ship 240");
    EXPECT_EQ(actions(preview, "buy"), std::vector<std::string>{"aurora-ship"});
    EXPECT_NE(textOf(preview).find("Buy for 300 gems"), std::string::npos);
    EXPECT_EQ(actions(preview, "shop"), std::vector<std::string>{""}) << "Cancel";

    // The same view is drawn again: its owns callback now finds the id in inv, which turns Buy
    // into the equip action.
    record.inv = {"aurora-ship"};
    preview = panelView("preview", v);
    EXPECT_TRUE(actions(preview, "buy").empty());
    EXPECT_EQ(actions(preview, "equip"), std::vector<std::string>{"aurora-ship"});
}

TEST_F(Views, AnOwnedEffectInUseLeavesBothSwitchPartsOff) {
    record.inv = {"fx-winter"};
    record.fx = "fx-winter";
    Node panel = panelView("shop", view("fx"));
    // Counts over the whole panel, tabs included, so a single match leaves none for the two switch
    // parts.
    EXPECT_EQ(withClass(panel, "on").size(), 1u) << "only the Effects tab is highlighted";
    // The argument is the slot "fx", not the id of the effect being taken off.
    EXPECT_EQ(actions(*tileOf(panel, "Winter effect"), "unequip"), std::vector<std::string>{"fx"});
    EXPECT_EQ(tileOf(panel, "Golden spring effect"), nullptr) << "another season's golden effect is not listed";

    record.fx = "off";
    Node off = panelView("shop", view("fx"));
    // Parts come in tree order: with fx set to "off" the second one is lit and the first is not.
    auto on = withClass(off, "qm-switch-part");
    EXPECT_FALSE(hasClass(*on[0], "on"));
    EXPECT_TRUE(hasClass(*on[1], "on"));
}

TEST_F(Views, TheKeyTabOffersAKeyOrShowsItAndAlwaysTheField) {
    MetaView v = view("key");
    Node without = panelView("shop", v);
    EXPECT_EQ(actions(without, "makekey").size(), 1u);
    EXPECT_TRUE(actions(without, "copykey").empty());
    EXPECT_EQ(actions(without, "usekey").size(), 1u);

    v.key = "QUV-ABCDE-FGHJK-MNPQR-STVWX";
    Node with = panelView("shop", v);
    EXPECT_EQ(withClass(with, "qm-keytext").at(0)->text, "QUV-ABCDE-FGHJK-MNPQR-STVWX");
    EXPECT_EQ(actions(with, "copykey").size(), 1u);
    EXPECT_TRUE(actions(with, "makekey").empty());
    const Node* field = withClass(with, "qm-keyin").at(0);
    // The key shown above is 27 characters long with its dashes, so the field has room for 13
    // more.
    EXPECT_EQ(*field->attribute("maxlength"), "40");
    EXPECT_EQ(*field->attribute("id"), "qm-keyin");

    // A refusal the game could not repair is said once, under the key, while it stands.
    auto said = [](const Node& tab) {
        int lines = 0;
        // Adds 1 for each line holding the reason in brackets, so a refusal shown twice fails as
        // surely as one not shown.
        for (const Node* line : withClass(tab, "qm-line")) lines += line->text.find("(bad item id)") != std::string::npos;
        return lines;
    };
    EXPECT_EQ(said(with), 0);
    v.syncRefusal = "bad item id";
    EXPECT_EQ(said(panelView("shop", v)), 1);
}

TEST_F(Views, EveryButtonOfTheLayerCarriesTheLayersActionAndNoneOfTheGames) {
    for (auto tab : {"looks", "season", "fx", "key"}) {
        walk(panelView("shop", view(tab)), [&](const Node& x) {
            if (x.tag == "button") {
                // Both halves matter: the layer's attribute must be present and the game's own
                // absent. The message names the tab and the button's text, as one lambda checks
                // the buttons of all four shop tabs.
                EXPECT_TRUE(x.attribute(metaActionAttr) && !x.attribute(ui::actionAttr)) << tab << " " << textOf(x);
            }
        });
    }
}

}  // namespace
}  // namespace zl
