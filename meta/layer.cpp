// The seasonal layer put together. Sections: start, season and looks, effects, the panel's
// entry points, the page's events and the debug clock.
#include "meta/layer.h"

#include "meta/key.h"
#include "meta/outside.h"
#include "platform/detect.h"
#include "platform/settings.h"

namespace zl {

// --- Start --------------------------------------------------------------------------------

MetaLayer::MetaLayer() = default;
MetaLayer::~MetaLayer() {
    // The overlay leaves the page as it goes: no paint pass may run on a layer half gone.
    if (env_) env_->dom.watchTree({});
    fx_.reset();
}

void MetaLayer::init(MetaEnv env, GameHooks hooks) {
    if (store_) return;
    env_ = std::make_unique<MetaEnv>(std::move(env));
    hooks_ = std::move(hooks);
    MetaEnv& e = *env_;
    CatalogueLookup lookup = [this](std::string_view id) { return findItem(model_->items, id); };
    store_ = std::make_unique<MetaStore>(e.store, hooks_.game, hooks_.addCoins, lookup);
    // A key beyond repair: the key made in its place starts a new account, and this device's gems,
    // things and season progress go to it whole with its first synchronisation.
    if (MetaRecord& r = store_->record(); r.synced && playerKeyLost(e.store)) {
        r.synced = false;  // the ids go on: they count this device's syncs, whatever the account
        r.out.reset();
        store_->save();
    }
    model_ = std::make_unique<MetaModel>(*store_, hooks_);
    messages_ = std::make_unique<MetaMessages>(e.dom, e.clock);

    makePanel();

    std::string query = e.window.query();
    debug = metaDebug(query, e.store);
    model_->file = seasonsInForce(e.store);
    if (debug) fixedNow_ = debugNow(model_->file, query, e.time, e.clock.nowMs());

    makeOnline(lookup);

    refreshSeason();
    carryOut(MetaEffects{.looks = model_->ownedLooks()});
    fx_ = std::make_unique<ParticleOverlay>(
        ParticleEnv{e.canvas, e.dom, e.clock, e.window, e.random, e.time.reducedMotion()});
    applyFx();
    if (debug && e.publishDebug) e.publishDebug();
    paint_ = std::make_unique<MetaPaint>(PaintPorts{e.dom, e.canvas, e.window}, *model_, [this] {
        return otherGamesRow(parseFamilyGames(settings::otherGames), hooks_.game, today());
    });
    e.dom.watchTree([this] { paint(); });
    paint();
}

// The panel's own actions besides the model's: leaving the game and the key tab's.
void MetaLayer::makePanel() {
    MetaEnv& e = *env_;
    PanelHooks panel{.view = [this] { return view(); },
                     .today = [this] { return today(); },
                     .carryOut = [this](const MetaEffects& effects) { carryOut(effects); }};
    OutsidePorts outside{e.clipboard, e.share, e.opener, e.page};
    panel.actions = {{"share", [this, outside](std::string_view message) {
                          shareResult(outside, hooks_, message, [this](std::string_view text) { toast(text); });
                      }},
                     {"game", [outside](std::string_view id) { openGame(outside, id); }}};
    keyActions(panel.actions);
    panel_ = std::make_unique<MetaPanel>(e.dom, *model_, std::move(panel));
}

// The online service, waiting for the game to start it.
void MetaLayer::makeOnline(const CatalogueLookup& lookup) {
    MetaEnv& e = *env_;
    online_ = std::make_unique<MetaOnline>(
        OnlinePorts{e.store, e.randomBytes, e.http, e.page, e.clock, e.updater}, hooks_, *store_, model_->file, debug,
        OnlineHooks{.lookup = lookup,
                    .merged = [this] { synced(); },
                    .adopted =
                        [this] {
                            refreshSeason();
                            applyFx();
                        },
                    .messages = {.notice = [this](std::string_view text) { messages_->notice(text); },
                                 .toast = [this](std::string_view text) { toast(text); },
                                 .clearNotice = [this] { messages_->clearNotice(); }}});
}

// The key tab's actions answer later: a view they open again is opened only while the panel is
// still shown, so that an answer never pops the panel up over a race the player went back to.
void MetaLayer::keyActions(std::vector<std::pair<std::string, PanelAction>>& table) {
    auto actions = [this] {
        return KeyActions{.sync = online_->sync(),
                          .clipboard = env_->clipboard,
                          .toast = [this](std::string_view text) { toast(text); },
                          .openShop = [this] {
                              if (isOpen()) open("shop");
                          },
                          .openKeyTab = [this] {
                              model_->shopTab = "key";
                              if (isOpen()) open("shop");
                          },
                          .selectKey = [this] { return env_->dom.selectText(keyTextId); }};
    };
    table.emplace_back("makekey", [actions](std::string_view) { makeKey(actions()); });
    table.emplace_back("copykey", [actions](std::string_view) { copyKey(actions()); });
    table.emplace_back("usekey", [this, actions](std::string_view) { useKey(actions(), env_->dom.value(keyFieldId)); });
}

double MetaLayer::now() { return fixedNow_ ? *fixedNow_ : env_->clock.nowMs(); }

std::string MetaLayer::today() { return env_ ? dayKey(env_->time, now()) : std::string(); }

bool MetaLayer::setNow(std::string_view key) {
    if (!env_) return false;
    auto noon = noonOf(env_->time, key);
    if (!noon) return false;
    fixedNow_ = noon;
    refreshSeason();
    applyFx();
    return true;
}

// --- Season and looks ---------------------------------------------------------------------

void MetaLayer::refreshSeason() {
    model_->setSeason(currentSeason(model_->file, env_->time, now()));
    const std::optional<CurrentSeason>& season = model_->season;
    env_->dom.setBodyData("season", season ? season->id : "");
    // The season's colours for the layer's pieces in the game's screens and in the panel. A day
    // without a season keeps the last ones; before any season they are Winter's.
    if (!season && coloured_) return;
    coloured_ = true;
    const Palette& p = season ? season->palette : builtInSeasons().seasons.front().palette;  // Winter's
    for (std::string_view id : {std::string_view("ui"), panelRootId}) {
        env_->dom.setStyle(id, "--qm-base", p.base);
        env_->dom.setStyle(id, "--qm-deep", p.deep);
        env_->dom.setStyle(id, "--qm-light", p.light);
        env_->dom.setStyle(id, "--qm-accent", p.accent);
        env_->dom.setStyle(id, "--qm-glow", p.glow);
    }
}

void MetaLayer::applyFx() {
    if (!fx_ || !model_) return;
    FxLook look = model_->fxLook();
    fx_->set(look.kind, look.palette, look.deluxe);
}

// --- Effects ------------------------------------------------------------------------------

void MetaLayer::carryOut(const MetaEffects& effects) {
    for (const std::string& text : effects.toasts) toast(text);
    for (const auto& [slot, item] : effects.looks)
        if (hooks_.apply) hooks_.apply(slot, item);
    if (effects.fx) applyFx();
}

void MetaLayer::toast(std::string_view text) {
    if (messages_) messages_->toast(text);
}

void MetaLayer::points(int n) {
    if (model_) carryOut(model_->points(n));
}

// After an answer was merged: the looks go on again (owned ones may be new) and the panel shows
// the merged state.
void MetaLayer::synced() {
    carryOut(MetaEffects{.looks = model_->ownedLooks()});
    if (isOpen()) open(model_->tab);
}

// --- The panel ----------------------------------------------------------------------------

MetaView MetaLayer::view() {
    std::string day = today();
    const MetaModel& m = *model_;
    MetaView v{store_->record(), m.season, m.track, m.items, hooks_, [this](std::string_view id) { return store_->owns(id); }};
    v.dailyReady = store_->dailyReady(day);
    if (m.season) v.claimable = store_->claimable(m.season->key, m.track);
    v.next = nextEvent(m.file, env_->time, now());
    v.shopTab = m.shopTab;
    v.previewed = m.previewed;
    // Showing an active key makes it when there is none yet (right after "Get my quolma key").
    if (keyActive(env_->store))
        if (std::string key = playerKey(env_->store, env_->randomBytes); !key.empty()) {
            v.key = keyDisplay(key);
            if (online_) v.syncRefusal = online_->sync().refusal();
        }
    return v;
}

std::optional<ui::Node> MetaLayer::metaBar() {
    if (!store_) return std::nullopt;
    return zl::metaBar(view());
}

void MetaLayer::open(std::string_view name) {
    if (panel_) panel_->open(name);
}

void MetaLayer::close() {
    if (panel_) panel_->close();
}

void MetaLayer::dispatch(std::string_view action, std::string_view arg) {
    if (panel_) panel_->dispatch(action, arg);
}

void MetaLayer::autoDaily() {
    if (!store_ || debug || isOpen()) return;
    if (store_->dailyReady(today())) open("daily");
}

// --- The page's events --------------------------------------------------------------------

void MetaLayer::onResize() {
    if (fx_) fx_->size();
}

void MetaLayer::onVisibility(bool hidden) {
    if (fx_) fx_->onVisibility(hidden);
    if (hidden && online_) online_->pageHidden();
}

bool MetaLayer::takeIn() {
    if (!store_ || !store_->takeIn()) return false;
    synced();
    applyFx();
    return true;
}

}  // namespace zl
