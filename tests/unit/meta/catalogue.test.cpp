// The catalogue built from the seasons document and the game's slots, and the season's reward
// track: thresholds by season length, this game's rewards, one-slot games and games without coins.
#include "meta/catalogue.h"

#include <gtest/gtest.h>

#include "game/looks.h"

namespace zl {
namespace {

// Keeps the catalogue's order, so comparing the result checks the order as well as the content.
std::vector<std::string> ids(const Catalogue& items) {
    std::vector<std::string> out;
    for (const CatalogueItem& item : items) out.push_back(item.id);
    return out;
}

TEST(Catalogue, OneSeasonsItemsInOrder) {
    const SeasonDef& winter = builtInSeasons().seasons[0];
    const Catalogue items = buildCatalogue(gameLookSlots, {winter});
    // Eight items come from the season: three looks for each of two slots, then two effects. The
    // other eleven don't depend on it: four shop sets in both slots, two supporter looks and the
    // supporter effect.
    EXPECT_EQ(ids(items), (std::vector<std::string>{
                              "winter-ship", "winter-ship-night", "winter-ship-deluxe", "winter-sky", "winter-sky-night",
                              "winter-sky-deluxe", "fx-winter", "fx-winter-gold", "aurora-ship", "aurora-sky",
                              "candy-ship", "candy-sky", "midnight-ship", "midnight-sky", "ember-ship", "ember-sky",
                              "supporter-ship", "supporter-sky", "fx-supporter"}));

    const Palette night{"#1c2f5c", "#05060c", "#5b8fd6", "#9fd8ff", "#ffffff"};
    // One sample of each kind, compared in every field. An empty price marks what gems don't buy,
    // such as deluxe and supporter items; an empty season marks items that belong to no season.
    const CatalogueItem expected[] = {
        {"winter-ship", "ship", "Winter ship paint", winter.palette, "snowflake", "season", "winter", 350,
         "Winter reward"},
        {"winter-sky-night", "sky", "Winter night sky", night, "snowflake", "night", "winter", 350, "Winter reward"},
        {"winter-sky-deluxe", "sky", "Winter deluxe sky", {"#5b8fd6", "#1c2f5c", "#e8f4ff", "#ffe48a", "#ffffff"},
         "snowflake", "deluxe", "winter", std::nullopt, std::nullopt},
        {"fx-winter", "fx", "Winter effect", winter.palette, "snowflake", "season", "winter", 250,
         "Keep this season's effect all year"},
        {"midnight-sky", "sky", "Midnight sky", {"#4a5bd6", "#0a0e26", "#e6e9ff", "#c9a8ff", "#9fb0ff"}, "crescent",
         "shop", std::nullopt, 400, std::nullopt},
        {"supporter-ship", "ship", "Supporter ship paint", goldPalette, "star", "supporter", std::nullopt,
         std::nullopt, std::nullopt},
        {"fx-supporter", "fx", "Supporter sparkle", goldPalette, "star", "supporter", std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const CatalogueItem& item : expected) {
        const CatalogueItem* found = findItem(items, item.id);
        ASSERT_TRUE(found) << item.id;
        EXPECT_EQ(*found, item) << item.id;
    }
}

// Only the case of the season's name changes: spaces and the hyphen in "al-fitr" stay.
TEST(Catalogue, GoldenEffectNamesTheSeasonInLowerCase) {
    const Catalogue items = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    const CatalogueItem* golden = findItem(items, "fx-newyear-gold");
    ASSERT_TRUE(golden);
    EXPECT_EQ(golden->name, "Golden new year effect");
    EXPECT_EQ(golden->palette, (Palette{"#e0a225", "#120f3a", "#f1efff", "#ffe48a", "#ff7ad9"}));
    EXPECT_EQ(golden->style, "deluxe");
    // Tests that the price is absent, which is different from a price of zero.
    EXPECT_FALSE(golden->gems);
    EXPECT_EQ(findItem(items, "fx-eid-gold")->name, "Golden eid al-fitr effect");
}

TEST(Catalogue, SizeFollowsTheDocument) {
    SeasonsFile file = builtInSeasons();
    // Nine seasons of 8 items plus the 11 fixed ones: 9 * 8 + 11 = 83. A tenth season below adds 8
    // more, giving 91.
    EXPECT_EQ(buildCatalogue(gameLookSlots, file.seasons).size(), 83u);
    SeasonDef extra = file.seasons[0];
    // Item ids are built from the season's id, so the copy needs its own to be found apart from
    // the season it was copied from.
    extra.id = "carnival";
    extra.kind = "parade";  // an unknown kind is never current, but its looks exist
    file.seasons.push_back(extra);
    const Catalogue more = buildCatalogue(gameLookSlots, file.seasons);
    EXPECT_EQ(more.size(), 91u);
    EXPECT_TRUE(findItem(more, "carnival-sky-night"));
    EXPECT_EQ(buildCatalogue(gameLookSlots, {}).size(), 11u);
    // With one slot, each of the ten seasons has three looks and two effects, each of the four
    // shop sets one look, and the supporter set one look and its effect: 56 items.
    EXPECT_EQ(buildCatalogue({gameLookSlots[0]}, file.seasons).size(), 10u * 5 + 4 + 2);
}

// The layer rebuilds its catalogue in place: whatever the catalogue held before, the result is
// exactly a fresh build's, with no look or price left over from the old document.
TEST(Catalogue, ARebuildInPlaceEqualsAFreshBuild) {
    const std::vector<SeasonDef>& all = builtInSeasons().seasons;
    const std::vector<SeasonDef> one{all[3]};
    struct Case {
        // Used only for the catalogue's earlier content; the rebuild itself always runs with
        // gameLookSlots.
        std::vector<LookSlot> slotsBefore;
        std::vector<SeasonDef> before, after;
    };
    for (const Case& c : std::initializer_list<Case>{
             {gameLookSlots, all, one},  // fewer items
             {gameLookSlots, one, all},  // more
             {gameLookSlots, {}, all},
             {{gameLookSlots[0]}, all, all},  // one slot before: items stood at other places
         }) {
        Catalogue items = buildCatalogue(c.slotsBefore, c.before);
        // This overload writes into an existing catalogue, the other one returns a new one.
        // Equality covers the order and the length, so leftover items at the end would show.
        buildCatalogue(items, gameLookSlots, c.after);
        EXPECT_EQ(items, buildCatalogue(gameLookSlots, c.after)) << c.before.size() << " -> " << c.after.size();
    }
}

TEST(Catalogue, ASeasonNamedLikeAShopSetShadowsIt) {
    SeasonDef aurora = builtInSeasons().seasons[1];
    // The season's ship look now gets the id "aurora-ship", the same as the shop set's. Season
    // items stand ahead of the shop sets, so a lookup that takes the first match finds the
    // season's.
    aurora.id = "aurora";
    const Catalogue items = buildCatalogue(gameLookSlots, {aurora});
    const CatalogueItem* found = findItem(items, "aurora-ship");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->style, "season");
    // Compares addresses: findItem returns a pointer into the catalogue itself, so it is valid
    // only as long as the catalogue stands unchanged.
    EXPECT_EQ(found, &items[0]);
    EXPECT_FALSE(findItem(items, "aurora-boat"));
}

CurrentSeason seasonOfDays(int days) {
    CurrentSeason season;
    // Assigns just the SeasonDef part of the object, which gives the rewards their "winter-" ids;
    // days is then set apart from any calendar.
    static_cast<SeasonDef&>(season) = builtInSeasons().seasons[0];
    season.days = days;
    return season;
}

std::vector<int> thresholds(const std::vector<RewardTier>& track) {
    std::vector<int> out;
    for (const RewardTier& tier : track) out.push_back(tier.pts);
    return out;
}

// Thresholds scale with days / 45, held between a quarter and one, and are rounded to the nearest
// whole number. At 44 days the last is 330 * 44 / 45 = 322.67, so 323. At 12 days the factor is
// still 0.267 (330 gives 88); at 11 it would be 0.244, so a quarter applies and 82.5 becomes 83.
TEST(RewardTrack, ThresholdsBySeasonLength) {
    struct Case {
        int days;
        std::vector<int> pts;
    } cases[] = {
        {90, {10, 25, 45, 70, 100, 135, 175, 220, 270, 330}},
        {45, {10, 25, 45, 70, 100, 135, 175, 220, 270, 330}},
        {44, {10, 24, 44, 68, 98, 132, 171, 215, 264, 323}},
        {29, {6, 16, 29, 45, 64, 87, 113, 142, 174, 213}},
        {14, {3, 8, 14, 22, 31, 42, 54, 68, 84, 103}},
        {12, {3, 7, 12, 19, 27, 36, 47, 59, 72, 88}},
        {11, {3, 6, 11, 18, 25, 34, 44, 55, 68, 83}},
        {10, {3, 6, 11, 18, 25, 34, 44, 55, 68, 83}},  // held at a quarter: 2.5 and 17.5 round up
        {1, {3, 6, 11, 18, 25, 34, 44, 55, 68, 83}},
    };
    for (const Case& c : cases) EXPECT_EQ(thresholds(buildRewardTrack(seasonOfDays(c.days), gameLookSlots, "coins")), c.pts) << c.days;
}

TEST(RewardTrack, Rewards) {
    using R = Reward;
    const std::vector<RewardTier> game = buildRewardTrack(seasonOfDays(90), gameLookSlots, "coins");
    // Each tier is points, free reward, premium reward. Every tier has a free reward, every second
    // one a premium reward too. At 90 days the thresholds are unscaled.
    const std::vector<RewardTier> expected{
        {10, R::ofGems(20), std::nullopt},
        {25, R::ofCoins(200), R::ofItem("winter-ship-deluxe")},
        {45, R::ofItem("winter-ship"), std::nullopt},
        {70, R::ofGems(30), R::ofGems(80)},
        {100, R::ofCoins(400), std::nullopt},
        {135, R::ofItem("fx-winter"), R::ofGems(100)},
        {175, R::ofGems(40), std::nullopt},
        {220, R::ofCoins(700), R::ofItem("winter-sky-deluxe")},
        {270, R::ofGems(60), std::nullopt},
        {330, R::ofItem("winter-sky"), R::ofItem("fx-winter-gold")},
    };
    EXPECT_EQ(game, expected);

    // One slot: the second slot's looks fall back to the first; the last free look is the night look.
    const auto oneSlot = buildRewardTrack(seasonOfDays(90), {gameLookSlots[0]}, "coins");
    EXPECT_EQ(oneSlot[7].premium, R::ofItem("winter-ship-deluxe"));
    // The full track already gives winter-ship at 45 points, so a plain fallback to the first slot
    // would award the same look twice on the free side.
    EXPECT_EQ(oneSlot[9].free, R::ofItem("winter-ship-night"));

    // Without coins, coin rewards are a tenth as many gems.
    const auto noCoins = buildRewardTrack(seasonOfDays(90), gameLookSlots, "");
    // Tiers 1, 4 and 7 carry 200, 400 and 700 coins in the full track, hence 20, 40 and 70 gems.
    EXPECT_EQ(noCoins[1].free, R::ofGems(20));
    EXPECT_EQ(noCoins[4].free, R::ofGems(40));
    EXPECT_EQ(noCoins[7].free, R::ofGems(70));

    // Without any slot there are no looks to award, and the track is empty as a whole instead of
    // keeping its gem and coin tiers.
    EXPECT_TRUE(buildRewardTrack(seasonOfDays(90), {}, "coins").empty());
}

}  // namespace
}  // namespace zl
