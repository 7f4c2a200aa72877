// MetaModel: the seasonal layer's rules for the panel's actions, with no port of its own. An
// action changes the meta record (through MetaStore) and the model's state, and answers with
// effects for the page: toasts, looks to put on, the effect overlay to choose again, a view to
// show. The layer (meta/layer.h) carries the effects out; tests read them as plain values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meta/catalogue.h"
#include "meta/hooks.h"
#include "meta/seasons.h"
#include "meta/store.h"

namespace zl {

// A look to put on: the slot, and the look (nullptr: the game's own look back).
using LookChange = std::pair<std::string, const CatalogueItem*>;

// What an action asks of the page, besides the record it changed.
struct MetaEffects {
    std::vector<std::string> toasts{};      // in the order shown
    std::vector<LookChange> looks{};        // put on in order
    bool fx = false;                        // the particle overlay takes fxLook() again
    std::optional<std::string> show{};      // the panel's view to show afresh
    int points = 0;                         // season points awarded (their toast is in toasts)
    void add(MetaEffects more);
};

// What the particle overlay shows.
struct FxLook {
    std::string kind = "none";
    Palette palette{};
    bool deluxe = false;
    bool operator==(const FxLook&) const = default;
};

class MetaModel {
public:
    // hooks: the game's coin name and look slots (read, never called). Both outlive the model.
    MetaModel(MetaStore& store, const GameHooks& hooks);

    // The season in force and what it brings: the catalogue and the reward track.
    void setSeason(std::optional<CurrentSeason> current);

    // A panel action ("claim", "buy", "tab", ...) with its argument, on the local day `today`.
    // Unknown actions and bad arguments change nothing.
    MetaEffects apply(std::string_view action, std::string_view arg, std::string_view today);
    MetaEffects points(int seasonPoints);
    MetaEffects equip(const CatalogueItem& item);
    MetaEffects rewarded(const Reward& reward) const;  // its toast
    FxLook fxLook() const;
    std::vector<LookChange> ownedLooks() const;  // the owned looks put on, effects aside

    MetaStore& store;
    const GameHooks& hooks;
    SeasonsFile file;
    std::optional<CurrentSeason> season;
    std::vector<RewardTier> track;
    Catalogue items;
    std::string tab = "season";     // the panel's view: "daily", "season" or "shop"
    std::string shopTab = "looks";  // the shop's tab: "looks", "season", "fx" or "key"
    std::string previewed;          // the look the preview view shows (a catalogue id)
};

}  // namespace zl
