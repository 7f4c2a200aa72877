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

// The parts joined, in one allocation.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    for (std::string_view part : parts) out += part;
    return out;
}

// Half-way values go up: 2.5 gives 3.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

Palette nightPalette(const Palette& p) { return {p.deep, "#05060c", p.base, p.accent, p.glow}; }

Catalogue buildCatalogue(const std::vector<LookSlot>& slots, const std::vector<SeasonDef>& seasons) {
    Catalogue items;
    items.reserve(seasons.size() * (3 * slots.size() + 2) + shopSets.size() * slots.size() + slots.size() + 1);
    // Built in place, every text in one allocation at most: the catalogue is rebuilt with every
    // refresh of the season.
    const auto add = [&items](std::string id, std::string_view slot, std::string name, const Palette& palette,
                              std::string_view motif, std::string_view style) -> CatalogueItem& {
        CatalogueItem& item = items.emplace_back();
        item.id = std::move(id);
        item.slot = slot;
        item.name = std::move(name);
        item.palette = palette;
        item.motif = motif;
        item.style = style;
        return item;
    };
    for (const SeasonDef& s : seasons) {
        const std::string note = concat({s.name, " reward"});
        Palette night = nightPalette(s.palette);
        Palette deluxe = s.palette;
        deluxe.accent = "#ffe48a";
        for (const LookSlot& slot : slots) {
            CatalogueItem& reward = add(concat({s.id, "-", slot.id}), slot.id, concat({s.name, " ", slot.one}),
                                        s.palette, s.motif, "season");
            reward.season = s.id;
            reward.gems = gemsLeftover;
            reward.note = note;
            CatalogueItem& dark = add(concat({s.id, "-", slot.id, "-night"}), slot.id,
                                      concat({s.name, " night ", slot.one}), night, s.motif, "night");
            dark.season = s.id;
            dark.gems = gemsLeftover;
            dark.note = note;
            add(concat({s.id, "-", slot.id, "-deluxe"}), slot.id, concat({s.name, " deluxe ", slot.one}), deluxe,
                s.motif, "deluxe")
                .season = s.id;
        }
        CatalogueItem& effect = add(concat({"fx-", s.id}), fxSlot, concat({s.name, " effect"}), s.palette, s.motif,
                                    "season");
        effect.season = s.id;
        effect.gems = gemsEffect;
        effect.note = "Keep this season's effect all year";
        Palette golden = s.palette;
        golden.base = "#e0a225";
        golden.accent = "#ffe48a";
        add(concat({"fx-", s.id, "-gold"}), fxSlot, concat({"Golden ", lowerCase(s.name), " effect"}), golden,
            s.motif, "deluxe")
            .season = s.id;
    }
    for (const ShopSet& set : shopSets) {
        const Palette palette{std::string(set.base), std::string(set.deep), std::string(set.light),
                              std::string(set.accent), std::string(set.glow)};
        for (const LookSlot& slot : slots)
            add(concat({set.id, "-", slot.id}), slot.id, concat({set.name, " ", slot.one}), palette, set.motif, "shop")
                .gems = set.gems;
    }
    for (const LookSlot& slot : slots)
        add(concat({"supporter-", slot.id}), slot.id, concat({"Supporter ", slot.one}), goldPalette, "star",
            "supporter");
    add("fx-supporter", fxSlot, "Supporter sparkle", goldPalette, "star", "supporter");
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
