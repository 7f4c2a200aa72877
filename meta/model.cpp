// The panel's actions as a table of rules over the meta record, and the looks and effect the
// record puts on. Nothing here touches the page: every change for it is a MetaEffects value.
#include "meta/model.h"

#include <algorithm>
#include <array>

#include "meta/views.h"

namespace zl {

namespace {

// "claim"'s argument: "<tier>:f" or "<tier>:p" (free or premium), the tier of one or two digits.
struct ClaimArg {
    int index = -1;
    bool premium = false;
};
// "12:p" has its colon at 2 and gives index 12, premium. ":f", "123:f" and "1:x" give none. Two
// digits at most keep the index under 100, so the sum below cannot overflow; whether the track has
// such a tier is not checked here.
std::optional<ClaimArg> parseClaim(std::string_view arg) {
    auto colon = arg.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2) return std::nullopt;
    std::string_view digits = arg.substr(0, colon), column = arg.substr(colon + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (column != "f" && column != "p") return std::nullopt;
    int index = 0;
    for (char c : digits) index = index * 10 + (c - '0');
    return ClaimArg{index, column == "p"};
}

MetaEffects showing(std::string_view view) { return MetaEffects{.show = std::string(view)}; }

// Both are views of the caller's text: a rule that keeps one must copy it, as shopTab does.
struct ActionArgs {
    std::string_view arg, today;
};
using Rule = MetaEffects (*)(MetaModel& m, ActionArgs a);

// A malformed argument, a day without a season or a claim the store refuses changes nothing, and
// the season view is still shown.
MetaEffects claim(MetaModel& m, ActionArgs a) {
    MetaEffects out = showing("season");
    if (auto c = parseClaim(a.arg); c && m.season)
        if (auto given = m.store.claim(m.season->key, m.track, c->index, c->premium))
            out.add(m.rewarded(*given));
    return out;
}

MetaEffects claimAll(MetaModel& m, ActionArgs) {
    MetaEffects out = showing("season");
    if (!m.season) return out;
    // What each claim gives is not passed to rewarded, so one toast stands for the whole batch
    // instead of one per reward.
    for (const Claimable& c : m.store.claimable(m.season->key, m.track))
        m.store.claim(m.season->key, m.track, c.index, c.premium);
    out.toasts.push_back("All rewards claimed!");
    return out;
}

MetaEffects takeDaily(MetaModel& m, ActionArgs a) {
    MetaEffects out;
    // The five season points hang on the gift being given: when the store refuses the claim, no
    // points are added and the daily view is merely shown again.
    if (auto given = m.store.claimDaily(a.today)) {
        out.add(m.rewarded(*given));
        if (m.season) out.add(m.points(5));
    }
    out.show = "daily";
    return out;
}

MetaEffects shopTab(MetaModel& m, ActionArgs a) {
    if (a.arg == "looks" || a.arg == "season" || a.arg == "fx" || a.arg == "key") m.shopTab = std::string(a.arg);
    return showing("shop");
}

MetaEffects buy(MetaModel& m, ActionArgs a) {
    MetaEffects out;
    const CatalogueItem* item = findItem(m.items, a.arg);
    // The order matters: spend comes last, so gems leave the balance only for a known, priced item
    // not yet owned. An item already owned matches neither branch and just shows the shop.
    if (item && item->gems && !m.store.owns(item->id) && m.store.spend(*item->gems)) {
        m.store.give(Reward::ofItem(item->id));
        out.toasts.push_back(item->name + " is yours!");
        out.add(m.equip(*item));
    } else if (item && !m.store.owns(item->id)) {
        out.toasts.push_back("Not enough gems yet. Claim your daily gift and season rewards.");
    }
    out.show = "shop";
    return out;
}

// Only the game's own looks are previewed: an effect falls over the whole game already.
MetaEffects preview(MetaModel& m, ActionArgs a) {
    const CatalogueItem* item = findItem(m.items, a.arg);
    if (!item || item->slot == fxSlot) return showing("shop");
    m.previewed = item->id;
    return showing("preview");
}

MetaEffects equip(MetaModel& m, ActionArgs a) {
    MetaEffects out;
    if (const CatalogueItem* item = findItem(m.items, a.arg)) out = m.equip(*item);
    // Set after the assignment above, which replaces the whole value and would wipe an earlier
    // show.
    out.show = m.tab;
    return out;
}

MetaEffects unequip(MetaModel& m, ActionArgs a) {
    MetaEffects out = showing(m.tab);
    m.store.equip(a.arg, std::nullopt);
    if (a.arg == fxSlot) {
        // Back to "auto", so that fxLook falls through to the season's own effect. The choice
        // changes after the equip call above, hence the save of its own.
        m.store.record().fx = "auto";
        m.store.save();
        out.fx = true;
    } else {
        // A null item tells the game's apply hook that the slot has nothing on.
        out.looks.emplace_back(a.arg, nullptr);
    }
    return out;
}

MetaEffects fxChoice(MetaModel& m, ActionArgs a) {
    MetaEffects out = showing(m.tab);
    if (a.arg == "auto" || a.arg == "off") {
        m.store.record().fx = std::string(a.arg);
        m.store.equip(fxSlot, std::nullopt);  // saves
        out.fx = true;
    }
    return out;
}

// Looked up by name, first match wins. The size is written out: a count larger than the rows would
// leave an entry with an empty name and a null rule, which an empty action would call.
constexpr std::array<std::pair<std::string_view, Rule>, 12> rules{{
    {"season", [](MetaModel&, ActionArgs) { return showing("season"); }},
    {"shop", [](MetaModel&, ActionArgs) { return showing("shop"); }},
    {"daily", [](MetaModel&, ActionArgs) { return showing("daily"); }},
    {"claim", claim},
    {"claim-all", claimAll},
    {"take-daily", takeDaily},
    {"tab", shopTab},
    {"buy", buy},
    {"preview", preview},
    {"equip", equip},
    {"unequip", unequip},
    {"fx", fxChoice},
}};

}  // namespace

// Toasts and looks keep their order and points add up. A later show replaces an earlier one, but a
// value without one leaves it alone.
void MetaEffects::add(MetaEffects more) {
    toasts.insert(toasts.end(), more.toasts.begin(), more.toasts.end());
    looks.insert(looks.end(), more.looks.begin(), more.looks.end());
    fx = fx || more.fx;
    if (more.show) show = std::move(more.show);
    points += more.points;
}

MetaModel::MetaModel(MetaStore& store, const GameHooks& hooks) : store(store), hooks(hooks) {}

// Needs file to be set first, as the catalogue is built from its seasons. The looks in a
// MetaEffects point at catalogue items, so carry them out before the items are rebuilt here.
void MetaModel::setSeason(std::optional<CurrentSeason> current) {
    season = std::move(current);
    buildCatalogue(items, hooks.slots, file.seasons);
    track = season ? buildRewardTrack(*season, hooks.slots, hooks.coinName) : std::vector<RewardTier>{};
}

MetaEffects MetaModel::apply(std::string_view action, std::string_view arg, std::string_view today) {
    for (auto& [name, rule] : rules)
        if (name == action) return rule(*this, ActionArgs{arg, today});
    // An unknown action changes nothing and names no view to show.
    return {};
}

MetaEffects MetaModel::points(int n) {
    MetaEffects out;
    if (!season || n <= 0) return out;
    // Counted before the points go in, to compare afterwards: from 2 claimable rewards to 3 gives
    // the toast, while 2 and still 2 gives none, so rewards left waiting are not announced again.
    std::size_t before = store.claimable(season->key, track).size();
    store.addPoints(season->key, n);
    out.points = n;
    if (store.claimable(season->key, track).size() > before)
        out.toasts.push_back(season->name + " reward ready! Open the season to claim it.");
    return out;
}

MetaEffects MetaModel::equip(const CatalogueItem& item) {
    MetaEffects out;
    if (item.slot == fxSlot) {
        // Set before the store's equip, which saves, so that the choice and the slot are stored
        // together. An effect yields only the fx flag, since the layer's overlay draws it and not
        // the game.
        store.record().fx = item.id;
        store.equip(fxSlot, item.id);
        out.fx = true;
        return out;
    }
    store.equip(item.slot, item.id);
    out.looks.emplace_back(item.slot, &item);
    return out;
}

// Only the words for a reward the store has already given. An item the catalogue does not know
// gets no toast.
MetaEffects MetaModel::rewarded(const Reward& reward) const {
    MetaEffects out;
    switch (reward.kind) {
        case Reward::Kind::gems:
            out.toasts.push_back("+" + groupNumber(reward.amount) + " gems");
            break;
        case Reward::Kind::coins:
            out.toasts.push_back("+" + groupNumber(reward.amount) + " " + hooks.coinName);
            break;
        case Reward::Kind::item:
            if (const CatalogueItem* item = findItem(items, reward.item)) out.toasts.push_back("New: " + item->name);
            break;
    }
    return out;
}

// "off" gives an empty look. An owned effect item takes the particles and palette of its own
// season, whatever season is in force. Anything else, such as "auto", an item not owned or one
// whose season is not in the file, falls through to the current season, and without one to an
// empty look.
FxLook MetaModel::fxLook() const {
    const MetaRecord& r = store.record();
    if (r.fx == "off") return {};
    if (const CatalogueItem* item = findItem(items, r.fx); item && store.owns(item->id)) {
        for (const SeasonDef& def : file.seasons)
            if (item->season && def.id == *item->season) return {def.particles, def.palette, item->style == "deluxe"};
        if (item->id == "fx-supporter") return {"stars", item->palette, true};
    }
    if (season) return {season->particles, season->palette};
    return {};
}

// Looks that are not owned or not in the catalogue are skipped but stay in eq, so they can go on
// again when a merged answer brings the item. The effect slot is left out because fxLook covers
// it.
std::vector<LookChange> MetaModel::ownedLooks() const {
    std::vector<LookChange> out;
    for (auto& [slot, id] : store.record().eq) {
        if (slot == fxSlot) continue;
        const CatalogueItem* item = findItem(items, id);
        if (item && store.owns(id)) out.emplace_back(slot, item);
    }
    return out;
}

}  // namespace zl
