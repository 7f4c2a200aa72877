// The catalogue, the reward track and the night palette.
#include "meta/catalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zl {

namespace {

using Parts = std::initializer_list<std::string_view>;

// text := the parts joined, in the memory text already holds when it is enough.
void join(std::string& text, Parts parts) {
    // Adding up the sizes first means the text grows at most once. The parts must not point into
    // text itself, which is cleared before they are read.
    std::size_t size = 0;
    for (std::string_view part : parts) size += part.size();
    text.clear();
    text.reserve(size);
    for (std::string_view part : parts) text += part;
}

// No parts, or one empty part: none.
void join(std::optional<std::string>& text, Parts parts) {
    if (parts.size() == 0 || (parts.size() == 1 && parts.begin()->empty())) {
        text.reset();
        return;
    }
    // An existing string is kept rather than replaced, so its memory serves again.
    if (!text) text.emplace();
    join(*text, parts);
}

// One item of the catalogue, as buildCatalogue writes it.
struct Look {
    // Parts and the palette only refer to values that live elsewhere, often temporaries of the add
    // call. A Look is therefore good for that one call and must not be kept.
    Parts id, name;
    std::string_view slot;
    const Palette& palette;
    std::string_view motif, style;
    std::string_view season = {};  // empty: none
    std::optional<int> gems = {};
    Parts note = {};
};

// Half-way values go up: 2.5 gives 3.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

}  // namespace

Palette nightPalette(const Palette& p) { return {p.deep, "#05060c", p.base, p.accent, p.glow}; }

void buildCatalogue(Catalogue& items, const std::vector<LookSlot>& slots, const std::vector<SeasonDef>& seasons) {
    // Rebuilt into the storage the catalogue already has: the layer rebuilds it with every
    // refresh of the season, and then no text needs memory of its own.
    std::size_t count = 0;
    // Overwrites the item at count, or appends one when the old catalogue is used up. Each field
    // must be assigned, the empty ones too, or a reused item would keep its former season, price
    // or note.
    const auto add = [&](const Look& look) {
        if (count == items.size()) items.emplace_back();
        CatalogueItem& item = items[count++];
        join(item.id, look.id);
        item.slot = look.slot;
        join(item.name, look.name);
        item.palette = look.palette;
        item.motif = look.motif;
        item.style = look.style;
        join(item.season, {look.season});
        item.gems = look.gems;
        join(item.note, look.note);
    };
    std::string lowerName;
    for (const SeasonDef& s : seasons) {
        const Palette night = nightPalette(s.palette);
        // Deluxe differs from the season's palette in the accent alone.
        Palette deluxe = s.palette;
        deluxe.accent = "#ffe48a";
        for (const LookSlot& slot : slots) {
            add({{s.id, "-", slot.id}, {s.name, " ", slot.one}, slot.id, s.palette, s.motif, "season", s.id,
                 gemsLeftover, {s.name, " reward"}});
            add({{s.id, "-", slot.id, "-night"}, {s.name, " night ", slot.one}, slot.id, night, s.motif, "night", s.id,
                 gemsLeftover, {s.name, " reward"}});
            // No gems and no note: deluxe looks are never sold, unlike the reward and night looks
            // above.
            add({{s.id, "-", slot.id, "-deluxe"}, {s.name, " deluxe ", slot.one}, slot.id, deluxe, s.motif, "deluxe",
                 s.id});
        }
        add({{"fx-", s.id}, {s.name, " effect"}, fxSlot, s.palette, s.motif, "season", s.id, gemsEffect,
             {"Keep this season's effect all year"}});
        Palette golden = s.palette;
        golden.base = "#e0a225";
        golden.accent = "#ffe48a";
        lowerName = s.name;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes outside ASCII can be. "Winter" becomes "Golden winter effect".
        for (char& c : lowerName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        add({{"fx-", s.id, "-gold"}, {"Golden ", lowerName, " effect"}, fxSlot, golden, s.motif, "deluxe", s.id});
    }
    for (const ShopSet& set : shopSets) {
        // The shop sets hold views while a Palette holds strings, hence the copies. One palette
        // serves all slots of the set.
        const Palette palette{std::string(set.base), std::string(set.deep), std::string(set.light),
                              std::string(set.accent), std::string(set.glow)};
        for (const LookSlot& slot : slots)
            add({{set.id, "-", slot.id}, {set.name, " ", slot.one}, slot.id, palette, set.motif, "shop", {}, set.gems});
    }
    for (const LookSlot& slot : slots)
        add({{"supporter-", slot.id}, {"Supporter ", slot.one}, slot.id, goldPalette, "star", "supporter"});
    add({{"fx-supporter"}, {"Supporter sparkle"}, fxSlot, goldPalette, "star", "supporter"});
    // Drops what is left of a longer former catalogue.
    items.resize(count);
}

Catalogue buildCatalogue(const std::vector<LookSlot>& slots, const std::vector<SeasonDef>& seasons) {
    Catalogue items;
    // Three looks per slot and two effects per season, one look per shop set and slot, then the
    // supporter looks and the sparkle. Four seasons, two slots and the four shop sets give 4 * 8 +
    // 8 + 2 + 1 = 43.
    items.reserve(seasons.size() * (3 * slots.size() + 2) + shopSets.size() * slots.size() + slots.size() + 1);
    buildCatalogue(items, slots, seasons);
    return items;
}

// The pointer leads into the catalogue's own storage. Do not keep it across a rebuild, which may
// move the items or write another one into the same place.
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
    // A 30-day season has r = 2/3, so base 25 becomes 16.67 and then 17. From 45 days on the bases
    // stand unchanged; at the lower limit of 0.25, base 10 becomes 2.5 and then 3.
    const auto threshold = [r](int base) { return std::max(1, roundHalfUp(base * r)); };
    const auto coinsOrGems = [&](int n) {
        // 200 coins become 20 gems.
        return coinName.empty() ? Reward::ofGems(roundHalfUp(n / 10.0)) : Reward::ofCoins(n);
    };
    const std::string& a = slots[0].id;
    const std::string& b = slots.size() > 1 ? slots[1].id : a;
    // The item ids put together here must match those buildCatalogue writes, or a tier would name
    // an item that findItem does not know.
    const std::string s = season.id + '-';
    // With a single slot, b is a, and a's plain look is already the free reward of the third tier;
    // its night look takes the place here.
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
