// The meta bar and the panel's three views. Every text from data goes in as a node's text; the
// season's and tiles' colours go through style properties the layer sets, never markup.
#include "meta/views.h"

#include <algorithm>

#include "progress/screens.h"

namespace zl {

using ui::el;
using ui::Node;

// Turns one MetaView snapshot into node trees for the menu's bar and for the dialog panel. metaBar
// and panelView are the entry points: panelView sets a head row over the body that the view's name
// selects, and shopBody selects its tab in the same way. No click is handled here; metaButton
// writes an action and an argument into attributes for a dispatcher elsewhere. Tiles and the
// preview share inUse and currentSeasonReward, and daily and season cells share rewardVisual, so
// an item or reward is judged by the same rules wherever it shows.
std::string groupNumber(long long n) { return groupDigits(n); }

Node metaButton(std::string_view classes, std::string_view text, std::string_view action, std::string_view arg) {
    Node node = el("button", classes, text).attr("type", "button").attr(metaActionAttr, action);
    // Without an argument the attribute is left out altogether, so an action such as "close"
    // carries no empty argument.
    if (!arg.empty()) node.attrs.emplace_back(metaArgAttr, arg);
    return node;
}

// The canvas starts blank and carries its paint request with the side appended, so a motif of side
// 44 ends in " 44". The side is also in the class name, so a new size brings a new class with it.
Node picture(std::string_view request, int side, std::string_view label) {
    std::string px = std::to_string(side);
    Node pic = el("canvas", "qm-pic qm-pic-" + px)
                   .attr("width", px)
                   .attr("height", px)
                   .attr(paintAttr, std::string(request) + " " + px);
    // An empty label means the picture is decoration beside text that already names it, so screen
    // readers skip it. With a label it is announced as an image.
    if (label.empty()) return std::move(pic).attr("aria-hidden", "true");
    return std::move(pic).attr("role", "img").attr("aria-label", label);
}

namespace {

std::string daysLeftText(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

Node gemGlyph() { return el("i", "qm-gem").attr("aria-hidden", "true"); }

Node gemPill(const MetaView& v) {
    return el("span", "qm-gems").attr("title", "Gems").add(gemGlyph()).add(
        el("span", "qm-gem-count", groupNumber(v.record.gems)).attr("aria-label", groupNumber(v.record.gems) + " gems"));
}

// Gives nothing when the reward's item is not in the catalogue. Both callers then leave the visual
// out but still add the cell, so the remaining days and tiers keep their places.
std::optional<Node> rewardVisual(const Reward& r, const MetaView& v) {
    switch (r.kind) {
        case Reward::Kind::gems:
            return el("span", "qm-reward").add(gemGlyph()).add(el("b", "", groupNumber(r.amount)));
        case Reward::Kind::coins:
            return el("span", "qm-reward")
                .add(el("i", "qm-coin").attr("aria-hidden", "true"))
                .add(el("span", "", groupNumber(r.amount)))
                .attr("title", v.hooks.coinName);
        case Reward::Kind::item: {
            const CatalogueItem* item = findItem(v.items, r.item);
            if (!item) return std::nullopt;
            return el("span", "qm-reward qm-reward-item")
                .add(picture("item:" + item->id, 56, ""))
                .add(el("small", "qm-item-name", item->name));
        }
    }
    return std::nullopt;
}

// The heading's id is what panelView's aria-labelledby points to; change the two together or the
// dialog loses its name.
Node head(std::string_view title, const MetaView& v) {
    return el("div", "qm-head")
        .add(el("h2", "qm-title", title).id("qm-title"))
        .add(gemPill(v))
        .add(metaButton("qm-close", "×", "close").attr("aria-label", "Close"));
}

Node line(std::string_view text, std::string_view classes = "qm-line") { return el("p", classes, text); }

// --- Daily gift ---------------------------------------------------------------------------

Node dailyBody(const MetaView& v) {
    Node body = el("div", "qm-body");
    const int days = protocol::dailySteps;
    body.push(line("A gift every day you play. Day " + std::to_string(days) +
                   " is the big one, then the week starts again."));
    // The stored step is clamped because it decides which cell is marked; a value outside the week
    // would otherwise mark none, or all as taken.
    int step = std::clamp(v.record.daily.step, 0, days - 1);
    // While a gift is ready, the stored step is today's cell. Once it is claimed, the step already
    // stands at the next gift, so today's cell is the one before it; for a stored step of 0
    // dailyStep is handed -1.
    int today = v.dailyReady ? step : dailyStep(step - 1);
    Node grid = el("div", "qm-days");
    for (int i = 0; i < days; ++i) {
        // Before the claim only earlier days count as taken; after it today's does too. With step
        // 2 and a gift ready, Day 1 and Day 2 are taken and Day 3 gets "today".
        bool taken = i < today || (!v.dailyReady && i == today);
        std::string classes = "qm-day";
        if (i == days - 1) classes += " big";
        if (taken) classes += " taken";
        if (v.dailyReady && i == today) classes += " today";
        Node cell = el("div", classes).add(el("small", "qm-day-label", "Day " + std::to_string(i + 1)));
        if (auto visual = rewardVisual(Reward::ofGems(dailyGifts[static_cast<std::size_t>(i)]), v))
            cell.push(std::move(*visual));
        grid.push(std::move(cell));
    }
    body.push(std::move(grid));
    // The focus mark goes on the claim button, which exists only while a gift is ready.
    if (v.dailyReady) body.push(metaButton("qm-big", "Claim today's gift", "take-daily").attr(ui::focusAttr, ""));
    else body.push(line("Claimed today. Come back tomorrow!", "qm-line qm-done"));
    body.push(metaButton("qm-link", "Spend gems in the shop", "shop"));
    return body;
}

// --- Season -------------------------------------------------------------------------------

bool claimed(const std::vector<int>& list, int index) { return std::find(list.begin(), list.end(), index) != list.end(); }

// One side of a tier, free or premium. progress may be null, when the record has nothing for this
// season yet; then nothing counts as claimed. A tier without a reward on this side still returns
// an empty cell, which keeps the row's columns aligned.
Node rewardCell(const MetaView& v, const std::optional<Reward>& reward, int index, bool premium, bool reached,
                const SeasonRecord* progress) {
    if (!reward) return el("div", "qm-cell empty");
    Node cell = el("div", premium ? "qm-cell premium" : "qm-cell");
    if (auto visual = rewardVisual(*reward, v)) cell.push(std::move(*visual));
    // Each side has its own list of claimed tier indexes, so taking the free reward leaves the
    // premium one open. The tick is tested before reached, so a claimed reward never offers its
    // button again.
    bool done = progress && claimed(premium ? progress->prem : progress->free, index);
    if (done) {
        cell.classes.emplace_back("claimed");
        cell.push(el("span", "qm-tick", "✓").attr("role", "img").attr("aria-label", "Claimed"));
    } else if (reached) {
        // The argument is the zero-based tier index and the side: the premium reward of the tier
        // shown as 1 sends "0:p", the free one "0:f".
        cell.push(metaButton("qm-small", "Claim", "claim", std::to_string(index) + (premium ? ":p" : ":f")));
    }
    return cell;
}

Node seasonBody(const MetaView& v) {
    Node body = el("div", "qm-body");
    if (!v.season) {
        body.push(line("No season is running right now."));
        return body;
    }
    const CurrentSeason& s = *v.season;
    // Progress is looked up by the season's key, whereas pictures and catalogue items go by its
    // id; the two are not interchangeable. A missing entry is normal and reads as 0 points.
    auto found = v.record.seasons.find(s.key);
    const SeasonRecord* progress = found == v.record.seasons.end() ? nullptr : &found->second;
    int pts = progress ? progress->pts : 0;

    // The bar is full at the last tier's points, which relies on the track being in ascending
    // order. Being a double, last also keeps the division from truncating: 150 of 200 points gives
    // 0.75, announced as 75. An empty track or a last tier at 0 gives 0 instead of a division by
    // zero, and points beyond the last tier stay at 1.
    double last = v.track.empty() ? 0 : v.track.back().pts;
    double fraction = last > 0 ? std::min(1.0, pts / last) : 0;
    body.push(el("div", "qm-hero")
                  .add(picture("motif:" + s.id, 88, s.name))
                  .add(el("div", "qm-hero-text")
                           .add(el("b", "qm-tagline", s.tagline))
                           .add(el("small", "qm-hero-line",
                                   daysLeftText(s.daysLeft) + " left · " + groupNumber(pts) + " season points"))
                           .add(el("div", "qm-bar-track")
                                    .attr("role", "progressbar")
                                    .attr("aria-label", "Season progress")
                                    .attr("aria-valuenow", std::to_string(static_cast<int>(fraction * 100 + 0.5)))
                                    .add(el("div", "qm-fill").attr(fillAttr, std::to_string(fraction))))
                           .add(el("small", "qm-hero-hint",
                                   "Play " + v.hooks.title +
                                       " to earn points: finish games and levels, and claim your daily gift."))));

    Node tiers = el("div", "qm-tiers");
    // The two empty spans stand over the tier number and points columns, so that "Free" and
    // "Season Pass" line up with the cells below.
    tiers.push(el("div", "qm-tier qm-tier-head")
                   .add(el("span"))
                   .add(el("span"))
                   .add(el("span", "qm-col", "Free"))
                   .add(el("span", "qm-col", "Season Pass")));
    for (std::size_t i = 0; i < v.track.size(); ++i) {
        const RewardTier& tier = v.track[i];
        int index = static_cast<int>(i);
        bool reached = pts >= tier.pts;
        tiers.push(el("div", reached ? "qm-tier reached" : "qm-tier")
                       .add(el("span", "qm-tier-no", std::to_string(index + 1)))
                       .add(el("span", "qm-tier-pts", groupNumber(tier.pts) + " pts"))
                       .add(rewardCell(v, tier.free, index, false, reached, progress))
                       .add(rewardCell(v, tier.premium, index, true, reached, progress)));
    }
    body.push(std::move(tiers));
    // Offered from two rewards on; a single one has its own Claim button in the tiers.
    if (v.claimable.size() > 1) body.push(metaButton("qm-big", "Claim all rewards", "claim-all"));
    if (v.next) {
        int d = v.next->inDays;
        body.push(el("p", "qm-line qm-next")
                      .add(el("span", "", "Next event: "))
                      .add(el("b", "", v.next->season.name))
                      .add(el("span", "", " in " + std::to_string(d) + (d == 1 ? " day." : " days."))));
    }
    body.push(metaButton("qm-link", "Open the shop", "shop"));
    return body;
}

// --- Shop ---------------------------------------------------------------------------------

bool inUse(const CatalogueItem& item, const MetaView& v) {
    if (item.slot == fxSlot && v.record.fx == item.id) return true;
    auto it = v.record.eq.find(item.slot);
    return it != v.record.eq.end() && it->second == item.id;
}

// True for "season" and "night" items of the season now running. An item with no season never
// matches, and v.season is tested before it is read.
bool currentSeasonReward(const CatalogueItem& item, const MetaView& v) {
    return (item.style == "season" || item.style == "night") && v.season && item.season == v.season->id;
}

// A look of the game's (not an effect) opens its preview from its picture.
Node tilePicture(const CatalogueItem& item) {
    if (item.slot == fxSlot) return picture("item:" + item.id, 96, item.name);
    // The button has no text, so its own label names it; the picture inside gets an empty label to
    // keep the name from being read twice.
    return metaButton("qm-pic-btn", "", "preview", item.id)
        .attr("aria-label", "Preview " + item.name)
        .add(picture("item:" + item.id, 96, ""));
}

// The first case that fits decides the tile's foot: in use, owned, reward of the current season,
// for sale. A current reward that also has a gem price therefore shows "Season reward" and no
// price; when its season is over the same item falls through to the buy button. An item that fits
// no case shows only its picture, name and note.
Node itemTile(const CatalogueItem& item, const MetaView& v) {
    bool owned = v.owns(item.id);
    bool using_ = owned && inUse(item, v);
    Node tile = el("div", using_ ? "qm-tile using" : "qm-tile");
    tile.push(tilePicture(item));
    tile.push(el("b", "qm-tile-name", item.name));
    if (item.note && !owned) tile.push(el("small", "qm-note", *item.note));
    // Taking a look off is done by slot, putting one on by item id, so the two buttons send
    // different kinds of argument.
    if (using_) tile.push(metaButton("qm-small gold", "Using", "unequip", item.slot));
    else if (owned) tile.push(metaButton("qm-small", "Use", "equip", item.id));
    else if (currentSeasonReward(item, v)) tile.push(el("small", "qm-note", "Season reward"));
    else if (item.gems) {
        Node buy = metaButton("qm-small qm-price", "", "buy", item.id)
                       .attr("aria-label", "Buy " + item.name + " for " + groupNumber(*item.gems) + " gems");
        buy.push(gemGlyph());
        buy.push(el("span", "", groupNumber(*item.gems)));
        tile.push(std::move(buy));
    }
    return tile;
}

// Tiles keep the catalogue's order. When keep accepts nothing the grid is still returned, empty,
// under its heading.
template <class Keep>
Node grid(const MetaView& v, Keep keep) {
    Node g = el("div", "qm-grid");
    for (const CatalogueItem& item : v.items)
        if (keep(item)) g.push(itemTile(item, v));
    return g;
}

// Each slot lists the looks of style "shop" or "supporter", plus whatever the player owns. A
// season look thus turns up here once it is owned, while the Seasons tab goes on listing it.
void looksTab(Node& body, const MetaView& v) {
    for (const LookSlot& slot : v.hooks.slots) {
        body.push(el("h3", "qm-heading", slot.name));
        body.push(grid(v, [&](const CatalogueItem& i) {
            return i.slot == slot.id && (i.style == "shop" || i.style == "supporter" || v.owns(i.id));
        }));
    }
    body.push(line("Using a look replaces the one picked in the game. Tap \"Using\" to go back to it."));
}

void seasonsTab(Node& body, const MetaView& v) {
    std::string current = v.season ? v.season->id : std::string();
    if (v.season) {
        body.push(el("h3", "qm-heading", v.season->name + " (now)"));
        body.push(grid(v, [&](const CatalogueItem& i) { return i.slot != fxSlot && i.season == current; }));
    }
    body.push(el("h3", "qm-heading", "From other seasons"));
    body.push(line("Missed a season? Its looks come to the shop for gems when it ends."));
    body.push(grid(v, [&](const CatalogueItem& i) {
        // "deluxe" looks are left out here but not from the running season's grid above, so they
        // are listed in this tab only while their season runs.
        return i.slot != fxSlot && i.season && *i.season != current && i.style != "deluxe";
    }));
}

void effectsTab(Node& body, const MetaView& v) {
    // Both parts are one switch over the record's fx. When a particular effect is picked, fx holds
    // its id and neither part is pressed.
    auto part = [&](std::string_view text, std::string_view choice) {
        return metaButton(v.record.fx == choice ? "qm-switch-part on" : "qm-switch-part", text, "fx", choice)
            .attr("aria-pressed", v.record.fx == choice ? "true" : "false");
    };
    body.push(el("div", "qm-switch").add(part("This season", "auto")).add(part("Off", "off")));
    body.push(line("Effects fall gently over the game. Turn them off any time."));
    std::string current = v.season ? v.season->id : std::string();
    body.push(grid(v, [&](const CatalogueItem& i) {
        // A "deluxe" effect is listed only during its own season; other effects are listed all
        // year, owned or not.
        return i.slot == fxSlot && !(i.style == "deluxe" && i.season != current);
    }));
}

// The upper part depends on whether a key is active; the field for a key from another device is
// there in both cases, so a player who already has a key can still join another.
void keyTab(Node& body, const MetaView& v) {
    if (v.key) {
        body.push(el("div", "qm-keybox")
                      .add(el("small", "qm-caps", "Your quolma key"))
                      .add(el("div", "qm-keytext", *v.key).id(keyTextId))
                      .add(metaButton("qm-big", "Copy key", "copykey")));
        // The reason stands only while the server's refusal does. The promise in the text matches
        // SyncClient, which holds a refused record back until it changes.
        if (!v.syncRefusal.empty())
            body.push(line("The server did not take this device's things (" + v.syncRefusal +
                           "). They are sent again after your next change."));
        body.push(el("p", "qm-line")
                      .add(el("span", "",
                              "This key brings your gems and season progress to every quolma game you play, on any "
                              "device (browser, Windows or Android). "))
                      .add(el("b", "", "Keep it private"))
                      .add(el("span", "", ": anyone with your key gets your things.")));
    } else {
        body.push(line("Get a free quolma key to keep your gems, looks and season progress safe and use them on any "
                       "device. No email or password needed."));
        body.push(metaButton("qm-big", "Get my quolma key", "makekey"));
    }
    body.push(el("h3", "qm-heading", "Have a key from another device?"));
    // Enter in the field and the button beside it carry the same "usekey" action. The field's id
    // is how its text is found, and the limit of 40 characters leaves room beyond the 27 of the
    // placeholder's form.
    body.push(el("div", "qm-keyrow")
                  .add(el("input", "qm-keyin")
                           .id(keyFieldId)
                           .attr(metaEnterAttr, "usekey")
                           .attr("type", "text")
                           .attr("placeholder", "QUV-XXXXX-XXXXX-XXXXX-XXXXX")
                           .attr("maxlength", "40")
                           .attr("autocomplete", "off")
                           .attr("autocorrect", "off")
                           .attr("autocapitalize", "characters")
                           .attr("spellcheck", "false")
                           .attr("aria-label", "Key from another device"))
                  .add(metaButton("qm-small", "Use my key", "usekey")));
    body.push(line("Your things from that key are added to this device. Gems and looks you already have here are kept."));
}

// The look as the game shows it, with what the player may do with it; Cancel changes nothing.
Node previewBody(const MetaView& v) {
    Node body = el("div", "qm-body qm-preview");
    const CatalogueItem* item = findItem(v.items, v.previewed);
    // An id that is not in the catalogue leaves just the Cancel button, which leads back to the
    // shop.
    if (item) {
        const bool owned = v.owns(item->id);
        body.push(picture("look:" + item->id, 240, item->name + " as it looks in the race"));
        body.push(el("b", "qm-tile-name", item->name));
        if (item->note && !owned) body.push(el("small", "qm-note", *item->note));
        // Same order of cases as itemTile, so tile and preview agree on what can be done. A look
        // in use gets a line of text here; taking it off is left to the tile.
        if (owned && !inUse(*item, v)) body.push(metaButton("qm-big", "Use", "equip", item->id));
        else if (owned) body.push(line("You are using this look."));
        else if (currentSeasonReward(*item, v)) body.push(line("A reward of this season's track."));
        else if (item->gems)
            body.push(metaButton("qm-big", "Buy for " + groupNumber(*item->gems) + " gems", "buy", item->id));
    }
    body.push(metaButton("qm-link", "Cancel", "shop"));
    return body;
}

Node shopBody(const MetaView& v) {
    Node body = el("div", "qm-body");
    Node tabs = el("div", "qm-tabs");
    // The first entry spells out std::pair so that the list's type can be deduced; the others
    // convert to it. The ids are C strings, but shopTab is a std::string, so the comparison is by
    // content.
    for (auto [id, label] : {std::pair{"looks", "Looks"}, {"season", "Seasons"}, {"fx", "Effects"}, {"key", "My key"}})
        tabs.push(metaButton(v.shopTab == id ? "qm-tab on" : "qm-tab", label, "tab", id)
                      .attr("aria-pressed", v.shopTab == id ? "true" : "false"));
    body.push(std::move(tabs));
    // An unknown tab id falls back to the looks, though no tab is then marked as pressed.
    if (v.shopTab == "season") seasonsTab(body, v);
    else if (v.shopTab == "fx") effectsTab(body, v);
    else if (v.shopTab == "key") keyTab(body, v);
    else looksTab(body, v);
    return body;
}

}  // namespace

std::string viewTitle(std::string_view name, const MetaView& v) {
    if (name == "daily") return "Daily gift";
    if (name == "shop") return "Shop";
    if (name == "preview") return "Preview";
    return v.season ? v.season->name + " season" : "Seasons";
}

Node metaBar(const MetaView& v) {
    Node bar = el("div", "qm-metabar");
    // With no season running the season button is left out, and the daily gift, shop and gems row
    // stands alone.
    if (v.season) {
        const CurrentSeason& s = *v.season;
        Node season = metaButton("qm-season", "", "season");
        season.push(picture("motif:" + s.id, 44, ""));
        season.push(el("span", "qm-season-text")
                        .add(el("b", "qm-season-name", s.name))
                        .add(el("small", "qm-season-line", s.tagline + " · " + daysLeftText(s.daysLeft) + " left")));
        // The badge counts the rewards ready to claim and is left out at zero.
        if (!v.claimable.empty())
            season.push(el("span", "qm-badge", std::to_string(v.claimable.size()))
                            .attr("aria-label", std::to_string(v.claimable.size()) + " rewards ready"));
        bar.push(std::move(season));
    }
    Node daily = metaButton(v.dailyReady ? "qm-barbtn qm-daily ready" : "qm-barbtn qm-daily", "", "daily");
    daily.push(el("i", "qm-gift-glyph").attr("aria-hidden", "true"));
    daily.push(el("span", "", "Daily gift"));
    if (v.dailyReady) daily.push(el("i", "qm-dot").attr("aria-hidden", "true"));
    Node shop = metaButton("qm-barbtn qm-shop", "", "shop");
    shop.push(el("i", "qm-bag-glyph").attr("aria-hidden", "true"));
    shop.push(el("span", "", "Shop"));
    bar.push(el("div", "qm-bar-row").add(std::move(daily)).add(std::move(shop)).add(gemPill(v)));
    return bar;
}

Node panelView(std::string_view name, const MetaView& v) {
    // Unknown names become "season" before anything else uses them, so the class, the title and
    // the body agree on one of four views.
    std::string view = name == "daily" || name == "shop" || name == "preview" ? std::string(name) : "season";
    Node panel = el("div", "qm-panel qm-view-" + view)
                     .id("qm-panel")
                     .attr("role", "dialog")
                     .attr("aria-modal", "true")
                     .attr("aria-labelledby", "qm-title")
                     .attr(metaActionAttr, "stay");  // clicks inside the panel never reach the backdrop
    panel.push(head(viewTitle(view, v), v));
    if (view == "daily") panel.push(dailyBody(v));
    else if (view == "shop") panel.push(shopBody(v));
    else if (view == "preview") panel.push(previewBody(v));
    else panel.push(seasonBody(v));
    return panel;
}

}  // namespace zl
