// The catalogue of looks and effects, the current season's reward track and the daily gifts:
// pure functions of the seasons document, the game's look slots and the current season, rebuilt
// whenever the season is refreshed (never cached: the document in force may change).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meta/palette.h"
#include "meta/seasons.h"
#include "protocol/sync.h"

namespace zl {

// A slot of the game that looks recolour: this game has "ship" and "sky".
struct LookSlot {
    std::string id;    // "ship"
    std::string name;  // plural heading: "Ship paint"
    std::string one;   // one item's word: "ship paint"
};

// Effects (particles over the game) live in a slot of their own, which is no game slot.
inline constexpr std::string_view fxSlot = "fx";

struct CatalogueItem {
    std::string id;     // "winter-ship", "winter-sky-night", "fx-winter-gold", "aurora-ship", "supporter-sky"
    std::string slot;   // a game slot's id, or "fx"
    std::string name;   // "Winter ship paint"
    Palette palette;
    std::string motif;  // the picture's and the particles' motif
    std::string style;  // "season", "night", "deluxe", "shop" or "supporter"
    std::optional<std::string> season;  // the season it belongs to; none for shop and supporter items
    std::optional<int> gems;            // price; none: never sold, owned by every player
    std::optional<std::string> note;    // shown under an item not owned: "Winter reward"
    bool operator==(const CatalogueItem&) const = default;
};

using Catalogue = std::vector<CatalogueItem>;

// A catalogue item by id, or nullptr. The meta store asks through this, so that ownership is
// always answered from the layer's current catalogue.
using CatalogueLookup = std::function<const CatalogueItem*(std::string_view id)>;

inline const Palette goldPalette{"#e0a225", "#3a2606", "#fff4d6", "#ffe48a", "#fff1b8"};
inline constexpr int gemsLeftover = 350;  // price of a season's reward and night looks
inline constexpr int gemsEffect = 250;    // price of a season's effect

struct ShopSet {
    std::string_view id, name;
    std::string_view base, deep, light, accent, glow;
    std::string_view motif;
    int gems;
};
inline constexpr std::array<ShopSet, 4> shopSets{{
    {"aurora", "Aurora", "#3ad1b0", "#0e2a3a", "#e6fff8", "#8a7dff", "#b8fff0", "star", 300},
    {"candy", "Candy", "#ff8fc8", "#4a1f3e", "#fff0f8", "#7fd7ff", "#ffe0f2", "heart", 300},
    {"midnight", "Midnight", "#4a5bd6", "#0a0e26", "#e6e9ff", "#c9a8ff", "#9fb0ff", "crescent", 400},
    {"ember", "Ember", "#ff5a3c", "#2a0c06", "#ffe6dc", "#ffc23c", "#ff9a6b", "sun", 400},
}};

// The dark variant of a palette: base takes deep, deep a near-black, light takes base.
Palette nightPalette(const Palette& p);

// Exactly one of gems, coins or an item.
struct Reward {
    enum class Kind { gems, coins, item };
    Kind kind = Kind::gems;
    int amount = 0;    // gems or coins
    std::string item;  // the catalogue id, for an item

    static Reward ofGems(int n) { return {Kind::gems, n, {}}; }
    static Reward ofCoins(int n) { return {Kind::coins, n, {}}; }
    static Reward ofItem(std::string id) { return {Kind::item, 0, std::move(id)}; }
    bool operator==(const Reward&) const = default;
};

struct RewardTier {
    int pts = 0;  // season points needed
    Reward free;
    std::optional<Reward> premium;  // every player holds the premium column
    bool operator==(const RewardTier&) const = default;
};

// The gems of the daily gift, day 1 to day 7 of the cycle: 200 in a full week.
inline constexpr std::array<int, protocol::dailySteps> dailyGifts{10, 15, 20, 25, 30, 40, 60};

// Per season of the document: three looks per slot (reward, night, deluxe), the effect and the
// golden effect; then the shop sets per slot, the supporter looks and the supporter sparkle.
// Night and deluxe looks carry the season's motif like the season's other items.
Catalogue buildCatalogue(const std::vector<LookSlot>& slots, const std::vector<SeasonDef>& seasons);
// The same, rebuilt into items in place: the same result, in the memory items already holds.
void buildCatalogue(Catalogue& items, const std::vector<LookSlot>& slots, const std::vector<SeasonDef>& seasons);
// The first item with that id (a season's item before a shop item of the same id); nullptr if none.
const CatalogueItem* findItem(const Catalogue& catalogue, std::string_view id);

// The ten tiers of the season's track. coinName empty: the game has no coins, and coin rewards
// are paid as a tenth as many gems. No slots: no track.
std::vector<RewardTier> buildRewardTrack(const CurrentSeason& season, const std::vector<LookSlot>& slots,
                                         std::string_view coinName);

}  // namespace zl
