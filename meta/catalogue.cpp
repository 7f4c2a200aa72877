// The catalogue, the reward track and the night palette.
#include "meta/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zl {

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Half-way values go up: 2.5 gives 3.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

Palette nightPalette(const Palette& p) { return {p.deep, "#05060c", p.base, p.accent, p.glow}; }

Catalogue buildCatalogue(const std::vector<LookSlot>& slots, const std::vector<SeasonDef>& seasons) {
    Catalogue items;
    items.reserve(seasons.size() * (3 * slots.size() + 2) + shopSets.size() * slots.size() + slots.size() + 1);
    for (const SeasonDef& s : seasons) {
        const std::string note = s.name + " reward";
        for (const LookSlot& slot : slots) {
            const std::string id = s.id + '-' + slot.id;
            items.push_back({id, slot.id, s.name + ' ' + slot.one, s.palette, s.motif, "season", s.id, gemsLeftover,
                             note});
            items.push_back({id + "-night", slot.id, s.name + " night " + slot.one, nightPalette(s.palette), s.motif,
                             "night", s.id, gemsLeftover, note});
            Palette deluxe = s.palette;
            deluxe.accent = "#ffe48a";
            items.push_back({id + "-deluxe", slot.id, s.name + " deluxe " + slot.one, std::move(deluxe), s.motif,
                             "deluxe", s.id, std::nullopt, std::nullopt});
        }
        items.push_back({"fx-" + s.id, std::string(fxSlot), s.name + " effect", s.palette, s.motif, "season", s.id,
                         gemsEffect, "Keep this season's effect all year"});
        Palette golden = s.palette;
        golden.base = "#e0a225";
        golden.accent = "#ffe48a";
        items.push_back({"fx-" + s.id + "-gold", std::string(fxSlot), "Golden " + lowerCase(s.name) + " effect",
                         std::move(golden), s.motif, "deluxe", s.id, std::nullopt, std::nullopt});
    }
    for (const ShopSet& set : shopSets) {
        const Palette palette{std::string(set.base), std::string(set.deep), std::string(set.light),
                              std::string(set.accent), std::string(set.glow)};
        for (const LookSlot& slot : slots)
            items.push_back({std::string(set.id) + '-' + slot.id, slot.id, std::string(set.name) + ' ' + slot.one,
                             palette, std::string(set.motif), "shop", std::nullopt, set.gems, std::nullopt});
    }
    for (const LookSlot& slot : slots)
        items.push_back({"supporter-" + slot.id, slot.id, "Supporter " + slot.one, goldPalette, "star", "supporter",
                         std::nullopt, std::nullopt, std::nullopt});
    items.push_back({"fx-supporter", std::string(fxSlot), "Supporter sparkle", goldPalette, "star", "supporter",
                     std::nullopt, std::nullopt, std::nullopt});
    return items;
}

const CatalogueItem* findItem(const Catalogue& catalogue, std::string_view id) {
    for (const CatalogueItem& item : catalogue)
        if (item.id == id) return &item;
    return nullptr;
}

std::vector<RewardTier> buildRewardTrack(const CurrentSeason& season, const std::vector<LookSlot>& slots,
                                         std::string_view coinName) {
    if (slots.empty()) return {};
    // Short seasons ask for fewer points, down to a quarter of a full season's.
    const double r = std::max(0.25, std::min(1.0, season.days / 45.0));
    const auto threshold = [r](int base) { return std::max(1, roundHalfUp(base * r)); };
    const auto coinsOrGems = [&](int n) {
        return coinName.empty() ? Reward::ofGems(roundHalfUp(n / 10.0)) : Reward::ofCoins(n);
    };
    const std::string& a = slots[0].id;
    const std::string& b = slots.size() > 1 ? slots[1].id : a;
    const std::string s = season.id + '-';
    const std::string lastFree = slots.size() > 1 ? s + b : s + a + "-night";
    using R = Reward;
    return {
        {threshold(10), R::ofGems(20), std::nullopt},
        {threshold(25), coinsOrGems(200), R::ofItem(s + a + "-deluxe")},
        {threshold(45), R::ofItem(s + a), std::nullopt},
        {threshold(70), R::ofGems(30), R::ofGems(80)},
        {threshold(100), coinsOrGems(400), std::nullopt},
        {threshold(135), R::ofItem("fx-" + season.id), R::ofGems(100)},
        {threshold(175), R::ofGems(40), std::nullopt},
        {threshold(220), coinsOrGems(700), R::ofItem(s + b + "-deluxe")},
        {threshold(270), R::ofGems(60), std::nullopt},
        {threshold(330), R::ofItem(lastFree), R::ofItem("fx-" + season.id + "-gold")},
    };
}

}  // namespace zl
