// The seasonal layer's rules as plain values: each panel action's change of the record and the
// effects it asks of the page (toasts, looks, the effect overlay, the view shown again). Only the
// record's store is faked; the day is 2026-12-16: winter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/model.h"
#include "meta/views.h"
#include "tests/support/memory_store.h"

namespace zl {
namespace {

// The day is handed to the model as text, both to pick the season and with each action, so these
// tests need no clock.
constexpr std::string_view today = "2026-12-16";

struct Model : ::testing::Test {
    test::MemoryStore store;
    int coins = 0;
    GameHooks hooks{.game = "zephlark", .title = "zephlark", .coinName = "coins",
                    .addCoins = [this](int n) { coins += n; },
                    .slots = {{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}}};
    std::unique_ptr<MetaStore> meta;
    std::unique_ptr<MetaModel> model;

    // Builds the store and the model over whatever the memory store holds at that moment. SetUp
    // runs it once on an empty store; a test that needs a saved record writes it first and then
    // calls start() again.
    void start() {
        // The item lookup reads the model when it is called, not when it is made, because the
        // model is only created after the store. On the first start a lookup before that would go
        // through a null pointer.
        meta = std::make_unique<MetaStore>(store, "zephlark", hooks.addCoins,
                                           [this](std::string_view id) { return findItem(model->items, id); });
        model = std::make_unique<MetaModel>(*meta, hooks);
        // The seasons must be in place before the next line, which picks today's season from them.
        model->file = builtInSeasons();
        model->setSeason(currentSeasonOn(model->file, today));
    }
    void SetUp() override { start(); }
    MetaRecord& record() { return meta->record(); }
    MetaEffects apply(std::string_view action, std::string_view arg = {}) { return model->apply(action, arg, today); }
    // Flattens the looks to pairs of slot and item id that can be compared. A null item means the
    // slot goes back to its plain look and reads "none".
    static std::vector<std::pair<std::string, std::string>> looks(const MetaEffects& e) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [slot, item] : e.looks) out.emplace_back(slot, item ? item->id : "none");
        return out;
    }
};

TEST_F(Model, TheDailyGiftPaysGemsAndSeasonPointsOncePerDay) {
    ASSERT_TRUE(model->season);
    MetaEffects e = apply("take-daily");
    EXPECT_EQ(record().gems, 10);
    EXPECT_EQ(record().seasons[model->season->key].pts, 5);
    EXPECT_EQ(e.toasts, std::vector<std::string>{"+10 gems"});
    EXPECT_EQ(e.points, 5);
    EXPECT_EQ(e.show, "daily");

    // The second take passes the same day, so nothing is paid and no toast comes, yet the daily
    // view is still named so that the panel has something to show.
    e = apply("take-daily");
    EXPECT_EQ(record().gems, 10) << "once a day";
    EXPECT_TRUE(e.toasts.empty());
    EXPECT_EQ(e.show, "daily");
}

TEST_F(Model, APreviewShowsALookAndCancelChangesNothing) {
    record().gems = 500;
    // The 500 gems went straight into the record without a save, so if previewing or cancelling
    // saved the record, the stored text would differ from this copy.
    const std::string before = store.items[metaKey("zephlark")];
    MetaEffects e = apply("preview", "midnight-sky");
    EXPECT_EQ(e.show, "preview");
    EXPECT_EQ(model->previewed, "midnight-sky");
    // A refused preview falls back to the shop and leaves the previewed look as it was, so a wrong
    // id cannot replace midnight-sky.
    for (const char* other : {"fx-winter", "no-such-look"}) {
        e = apply("preview", other);
        EXPECT_EQ(e.show, "shop") << other << ": effects and unknown looks have no preview";
        EXPECT_EQ(model->previewed, "midnight-sky") << other;
    }
    e = apply("shop");  // Cancel
    EXPECT_TRUE(e.looks.empty() && e.toasts.empty());
    EXPECT_EQ(record().gems, 500);
    EXPECT_FALSE(meta->owns("midnight-sky"));
    EXPECT_EQ(store.items[metaKey("zephlark")], before) << "nothing saved";
}

TEST_F(Model, BuyingSpendsGemsPutsTheLookOnAndShortGemsChangeNothing) {
    // One gem below the price of 300: the purchase is refused whole, with a toast but no change to
    // gems, ownership or looks. With exactly 300 it goes through and leaves 0.
    record().gems = 299;
    MetaEffects e = apply("buy", "aurora-ship");
    EXPECT_EQ(record().gems, 299);
    EXPECT_FALSE(meta->owns("aurora-ship"));
    EXPECT_EQ(e.toasts, std::vector<std::string>{"Not enough gems yet. Claim your daily gift and season rewards."});
    EXPECT_TRUE(e.looks.empty());

    record().gems = 300;
    e = apply("buy", "aurora-ship");
    EXPECT_EQ(record().gems, 0);
    EXPECT_TRUE(meta->owns("aurora-ship"));
    EXPECT_EQ(record().eq["ship"], "aurora-ship");
    EXPECT_EQ(looks(e), (std::vector<std::pair<std::string, std::string>>{{"ship", "aurora-ship"}}));
    EXPECT_EQ(e.toasts, std::vector<std::string>{"Aurora ship paint is yours!"});
    EXPECT_EQ(e.show, "shop");
    EXPECT_NE(store.items[metaKey("zephlark")].find("aurora-ship"), std::string::npos) << "saved at once";

    // The player has 0 gems here, so the missing "Not enough gems" toast shows that ownership is
    // decided before the price is looked at.
    e = apply("buy", "aurora-ship");
    EXPECT_TRUE(e.toasts.empty()) << "an owned look is not sold twice";

    // Taking a look off erases the slot from the record instead of storing an empty choice, and
    // hands on a null item so that the game drops the look.
    e = apply("unequip", "ship");
    EXPECT_EQ(looks(e), (std::vector<std::pair<std::string, std::string>>{{"ship", "none"}}));
    EXPECT_FALSE(record().eq.contains("ship"));
}

// The saved record wears three things but owns only candy-sky, so ember-ship and fx-winter are
// left out when looks are put on again. The record has to be stored before start(), which builds a
// new store to read it.
TEST_F(Model, OnlyOwnedLooksPutOnBeforeAreWornAgain) {
    MetaRecord saved;
    saved.inv = {"candy-sky"};
    saved.eq = {{"sky", "candy-sky"}, {"ship", "ember-ship"}, {"fx", "fx-winter"}};
    store.items[metaKey("zephlark")] = metaToJson(saved).dump();
    start();
    EXPECT_EQ(looks(MetaEffects{.looks = model->ownedLooks()}),
              (std::vector<std::pair<std::string, std::string>>{{"sky", "candy-sky"}}));
}

// The choice is either auto, off or an owned effect's id. Each step checks what the record keeps
// as well as the particles that follow from it, since an action's fx flag only says that the
// overlay has to be set again.
TEST_F(Model, TheEffectFollowsTheChoiceOffAutoAndAnOwnedEffect) {
    EXPECT_EQ(model->fxLook().kind, "snow");
    record().inv.push_back("fx-halloween");
    EXPECT_TRUE(apply("equip", "fx-halloween").fx);
    EXPECT_EQ(model->fxLook().kind, "bats") << "an owned effect of another season shows its particles";
    EXPECT_EQ(record().fx, "fx-halloween");

    EXPECT_TRUE(apply("fx", "off").fx);
    EXPECT_EQ(model->fxLook(), FxLook{});
    EXPECT_FALSE(record().eq.contains("fx"));
    apply("fx", "auto");
    EXPECT_EQ(model->fxLook().kind, "snow");
    EXPECT_FALSE(apply("fx", "sparkles").fx) << "only auto and off";

    apply("equip", "fx-halloween");
    // Taking an effect off returns to auto, so the season's snow comes back; only "off" silences
    // the overlay.
    EXPECT_TRUE(apply("unequip", "fx").fx);
    EXPECT_EQ(record().fx, "auto");
    EXPECT_EQ(model->fxLook().kind, "snow");

    // A chosen effect that is not owned is passed over in favour of the season's own, and without
    // a season there is nothing left to fall back on.
    record().fx = "fx-spring";  // not owned
    EXPECT_EQ(model->fxLook().kind, "snow");
    model->setSeason(std::nullopt);
    EXPECT_EQ(model->fxLook(), FxLook{}) << "no season, no effect of its own";
}

TEST_F(Model, PointsToastOnlyWhenANewRewardBecomesClaimable) {
    // The first tier's threshold is approached in two steps: first - 1 points give no toast, and
    // the one point that reaches it does. Zero and negative amounts then leave the total at
    // exactly that threshold.
    int first = model->track.at(0).pts;
    EXPECT_TRUE(model->points(first - 1).toasts.empty());
    EXPECT_EQ(model->points(1).toasts, std::vector<std::string>{"Winter reward ready! Open the season to claim it."});
    EXPECT_EQ(model->points(0).points, 0);
    EXPECT_EQ(model->points(-4).points, 0);
    EXPECT_EQ(record().seasons[model->season->key].pts, first);
    model->setSeason(std::nullopt);
    EXPECT_EQ(model->points(10).points, 0) << "no season, no points";
}

TEST_F(Model, ClaimsPayTheirRewardsCoinsIntoTheGameAndClaimAllTakesTheRest) {
    model->points(model->track.at(1).pts);  // tiers 1 and 2: 20 gems, coins and a deluxe look
    // The argument is a tier index counted from 0, a colon and a lane letter, so "1:f" is the free
    // reward of the second tier.
    MetaEffects e = apply("claim", "1:f");
    EXPECT_EQ(coins, model->track[1].free.amount);
    EXPECT_EQ(e.toasts, std::vector<std::string>{"+" + groupNumber(coins) + " coins"});
    EXPECT_EQ(e.show, "season");
    // Missing parts, a word for the index, an unknown lane, and indexes below or beyond the track
    // are all refused without a toast, but the season view still shows.
    for (auto bad : {"", "1", "x:f", "1:q", "99:f", "-1:f", "1:", "123:f", ":f"}) {
        e = apply("claim", bad);
        EXPECT_TRUE(e.toasts.empty()) << bad;
        EXPECT_EQ(e.show, "season") << bad;
    }
    EXPECT_EQ(coins, model->track[1].free.amount) << "bad arguments claim nothing";

    e = apply("claim-all");
    EXPECT_EQ(e.toasts, std::vector<std::string>{"All rewards claimed!"});
    EXPECT_EQ(record().gems, 20);
    EXPECT_TRUE(meta->claimable(model->season->key, model->track).empty());
}

// Views to show: the three views by name; the shop's tabs only by their names; equip and unequip
// show the view they were pressed in; actions the model does not know show nothing.
TEST_F(Model, EachActionShowsItsView) {
    struct Case {
        std::string_view action, arg;
        std::optional<std::string> show;
    };
    // Equip and unequip answer with this tab. The cases share one model and run in order: after
    // "tab" has answered "shop", equip still answers "daily", so apply only names a view and
    // leaves the current tab to its caller.
    model->tab = "daily";
    for (const Case& c : {Case{"season", "", "season"}, Case{"shop", "", "shop"}, Case{"daily", "", "daily"},
                          Case{"tab", "fx", "shop"}, Case{"tab", "bogus", "shop"}, Case{"equip", "no-such", "daily"},
                          Case{"unequip", "sky", "daily"}, Case{"share", "x", std::nullopt},
                          Case{"stay", "", std::nullopt}})
        EXPECT_EQ(apply(c.action, c.arg).show, c.show) << c.action << " " << c.arg;
    EXPECT_EQ(model->shopTab, "fx") << "an unknown tab keeps the last one";
}

}  // namespace
}  // namespace zl
