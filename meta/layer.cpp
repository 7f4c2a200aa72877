// The seasonal layer's controller. Sections: start, season and looks, panel and dispatcher,
// points and messages, paint pass and results additions, leaving the game (share, other games).
#include "meta/layer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "meta/key.h"
#include "meta/motifs.h"
#include "meta/seasons_refresh.h"
#include "platform/detect.h"
#include "platform/hello.h"
#include "platform/settings.h"
#include "platform/update.h"

namespace zl {

using ui::el;
using ui::Node;

namespace {

std::string trim(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string urlEncode(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

bool isLocalHost(std::string_view host) { return host.starts_with("localhost") || host.starts_with("127."); }

}  // namespace

// --- Pure helpers -------------------------------------------------------------------------

std::vector<FamilyGame> parseFamilyGames(std::string_view table) {
    std::vector<FamilyGame> out;
    for (auto& entry : split(table, ';')) {
        auto parts = split(entry, '|');
        std::string id = trim(parts[0]);
        if (id.empty()) continue;
        out.push_back({id, parts.size() > 1 ? trim(parts[1]) : id, parts.size() > 2 ? trim(parts[2]) : ""});
    }
    return out;
}

std::vector<FamilyGame> otherGamesRow(const std::vector<FamilyGame>& family, std::string_view self,
                                      std::string_view dayKey) {
    std::vector<FamilyGame> others;
    for (auto& g : family)
        if (g.id != self) others.push_back(g);
    std::vector<FamilyGame> row;
    if (others.empty()) return row;
    long long date = 0;
    for (char c : dayKey)
        if (c >= '0' && c <= '9') date = date * 10 + (c - '0');
    std::size_t n = others.size();
    std::size_t start = static_cast<std::size_t>(date % static_cast<long long>(n));
    for (std::size_t k = 0; k < std::min<std::size_t>(4, n); ++k) {
        const FamilyGame& g = others[(start + 3 * k) % n];
        if (std::find(row.begin(), row.end(), g) == row.end()) row.push_back(g);
    }
    return row;
}

std::string shareMessage(std::string_view title, std::string_view gameTitle) {
    std::string t = trim(title);
    if (!t.empty() && (t.back() == '!' || t.back() == '.')) t.pop_back();
    return t + " in " + std::string(gameTitle) + ". Can you beat me?";
}

// --- Start --------------------------------------------------------------------------------

MetaLayer::MetaLayer() = default;
MetaLayer::~MetaLayer() {
    // The overlay leaves the page as it goes: no paint pass may run on a layer half gone.
    if (env_) env_->dom.watchTree({});
    fx.reset();
}

void MetaLayer::init(MetaEnv env, GameHooks hooks) {
    if (store_) return;
    env_ = std::make_unique<MetaEnv>(std::move(env));
    hooks_ = std::move(hooks);
    MetaEnv& e = *env_;
    store_ = std::make_unique<MetaStore>(e.store, hooks_.game, hooks_.addCoins,
                                         [this](std::string_view id) { return findItem(items, id); });
    // A key beyond repair: the key made in its place starts a new account, and this device's gems,
    // things and season progress go to it whole with its first synchronisation.
    if (MetaRecord& r = store_->record(); r.synced && playerKeyLost(e.store)) {
        r.synced = false;  // the ids go on: they count this device's syncs, whatever the account
        r.out.reset();
        store_->save();
    }

    sync_ = std::make_unique<SyncClient>(SyncPorts{e.store, e.randomBytes, e.http, e.page}, hooks_.game,
                                         [this](std::string_view id) { return findItem(items, id); },
                                         [this] { synced(); });

    e.dom.appendToBody(el("div", "qm-root")
                           .id(panelRootId)
                           .attr("hidden", "")
                           .attr(metaActionAttr, "close"));
    e.dom.listenPage(metaActionAttr, metaArgAttr, metaNs);
    e.dom.listenFieldKeys(panelRootId, metaEnterAttr, metaNs);
    e.dom.onClick(metaNs, [this](std::string_view action, std::string_view arg) {
        // Copies: the action redraws the view that holds these texts.
        dispatch(std::string(action), std::string(arg));
    });

    std::string query = e.window.query();
    debug = metaDebug(query, e.store);
    file = seasonsInForce(e.store);
    if (debug) fixedNow_ = debugNow(file, query, e.time, e.clock.nowMs());

    refreshSeason();
    applyLooks();
    fx = std::make_unique<ParticleOverlay>(
        ParticleEnv{e.canvas, e.dom, e.clock, e.window, e.random, e.time.reducedMotion()});
    applyFx();
    if (debug && e.publishDebug) e.publishDebug();
    e.dom.watchTree([this] { paint(); });
    paint();
    startOnline();
}

// The synchronisation's triggers, then (outside debug mode) the seasons refresh and the update
// check. Each one ends silently when the server cannot be reached.
void MetaLayer::startOnline() {
    MetaEnv& e = *env_;
    sync_->attach(*store_);
    sync_->scheduleFirst(e.clock);
    if (!debug)
        fetchSeasons(e.http, e.store, serverBase(e.page), file, [this] {
            refreshSeason();
            applyFx();
        });
    UpdateCheck check{.game = hooks_.game,
                      .title = hooks_.title,
                      .version = hooks_.version,
                      .messages = {.notice = [this](std::string_view text) { notice(text); },
                                   .toast = [this](std::string_view text) { toast(text); },
                                   .clearNotice = [this] { env_->dom.remove(noticeId); }}};
    scheduleUpdateCheck(UpdatePorts{e.page, e.http, e.store, e.updater}, e.clock, debug, std::move(check),
                        [this](const std::string& outcome) { updateStatus = outcome; });
}

void MetaLayer::hello() {
    if (env_) sayHello(HelloPorts{env_->page, env_->store, env_->http, env_->clock}, hooks_.game);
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
    season = currentSeason(file, env_->time, now());
    buildCatalogue(items, hooks_.slots, file.seasons);
    track = season ? buildRewardTrack(*season, hooks_.slots, hooks_.coinName) : std::vector<RewardTier>{};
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
    if (!fx || !store_) return;
    const MetaRecord& r = store_->record();
    if (r.fx == "off") {
        fx->set("none", {});
        return;
    }
    if (const CatalogueItem* item = findItem(items, r.fx); item && store_->owns(item->id)) {
        for (const SeasonDef& def : file.seasons)
            if (item->season && def.id == *item->season) {
                fx->set(def.particles, def.palette, item->style == "deluxe");
                return;
            }
        if (item->id == "fx-supporter") {
            fx->set("stars", item->palette, true);
            return;
        }
    }
    if (season) fx->set(season->particles, season->palette);
    else fx->set("none", {});
}

// Puts every owned look of the store's equipped ones on (effects are applyFx's).
void MetaLayer::applyLooks() {
    for (auto& [slot, id] : store_->record().eq) {
        if (slot == fxSlot) continue;
        const CatalogueItem* item = findItem(items, id);
        if (item && store_->owns(id) && hooks_.apply) hooks_.apply(slot, item);
    }
}

void MetaLayer::equip(const CatalogueItem& item) {
    if (!store_) return;
    if (item.slot == fxSlot) {
        store_->record().fx = item.id;
        store_->equip(fxSlot, item.id);
        applyFx();
        return;
    }
    store_->equip(item.slot, item.id);
    if (hooks_.apply) hooks_.apply(item.slot, &item);
}

// --- Panel and dispatcher -----------------------------------------------------------------

MetaView MetaLayer::view() {
    std::string day = today();
    MetaView v{store_->record(), season, track, items, hooks_, [this](std::string_view id) { return store_->owns(id); }};
    v.dailyReady = store_->dailyReady(day);
    if (season) v.claimable = store_->claimable(season->key, track);
    v.next = nextEvent(file, env_->time, now());
    v.shopTab = shopTab;
    // Showing an active key makes it when there is none yet (right after "Get my quolma key").
    if (keyActive(env_->store))
        if (std::string key = playerKey(env_->store, env_->randomBytes); !key.empty()) {
            v.key = keyDisplay(key);
            if (sync_) v.syncRefusal = sync_->refusal();
        }
    return v;
}

std::optional<Node> MetaLayer::metaBar() {
    if (!store_) return std::nullopt;
    return zl::metaBar(view());
}

// The panel is a modal dialog: focus goes into it, and the game behind takes none until it closes.
void MetaLayer::open(std::string_view name) {
    if (!store_) return;
    const bool anew = !shown_;
    if (anew && hooks_.onOpen) hooks_.onOpen();
    tab = name == "daily" || name == "shop" ? std::string(name) : "season";
    shown_ = true;
    Node panel = panelView(tab, view());
    focus_.show(tab, panel);
    if (anew) env_->dom.setModal(panelRootId, true);
    env_->dom.setHidden(panelRootId, false);
    env_->dom.mount(panelRootId, panel);
    env_->dom.focusInside(panelRootId, ui::focusAttr);
}

void MetaLayer::close() {
    if (!store_) return;
    shown_ = false;
    focus_.clear();
    env_->dom.setHidden(panelRootId, true);
    env_->dom.clear(panelRootId);
    if (hooks_.onClose) hooks_.onClose();
    // After the game's own redraw: focus returns to the button that opened the panel.
    env_->dom.setModal(panelRootId, false);
}

void MetaLayer::autoDaily() {
    if (!store_ || debug || shown_) return;
    if (store_->dailyReady(today())) open("daily");
}

void MetaLayer::dispatch(std::string_view action, std::string_view arg) {
    if (!store_) return;
    MetaStore& s = *store_;
    s.takeIn();  // some actions change the record before the store's own operation writes it
    if (action != "stay") focus_.used(action, arg);
    if (action == "season" || action == "shop" || action == "daily") {
        open(action);
    } else if (action == "close") {
        close();
    } else if (action == "claim") {
        auto colon = arg.find(':');
        int index = -1;
        if (colon != std::string_view::npos && colon > 0 && colon <= 2 &&
            std::all_of(arg.begin(), arg.begin() + static_cast<long>(colon), [](char c) { return c >= '0' && c <= '9'; }))
            index = std::stoi(std::string(arg.substr(0, colon)));
        std::string_view column = colon == std::string_view::npos ? "" : arg.substr(colon + 1);
        if (season && index >= 0 && (column == "f" || column == "p"))
            if (auto given = s.claim(season->key, track, index, column == "p")) rewarded(*given);
        open("season");
    } else if (action == "claim-all") {
        if (season) {
            for (const Claimable& c : s.claimable(season->key, track)) s.claim(season->key, track, c.index, c.premium);
            toast("All rewards claimed!");
        }
        open("season");
    } else if (action == "take-daily") {
        if (auto given = s.claimDaily(today())) {
            rewarded(*given);
            if (season) points(5);
        }
        open("daily");
    } else if (action == "tab") {
        if (arg == "looks" || arg == "season" || arg == "fx" || arg == "key") shopTab = std::string(arg);
        open("shop");
    } else if (action == "buy") {
        const CatalogueItem* item = findItem(items, arg);
        if (item && item->gems && !s.owns(item->id) && s.spend(*item->gems)) {
            s.give(Reward::ofItem(item->id));
            toast(item->name + " is yours!");
            equip(*item);
        } else if (item && !s.owns(item->id)) {
            toast("Not enough gems yet. Claim your daily gift and season rewards.");
        }
        open("shop");
    } else if (action == "equip") {
        if (const CatalogueItem* item = findItem(items, arg)) equip(*item);
        open(tab);
    } else if (action == "unequip") {
        s.equip(arg, std::nullopt);
        if (arg == fxSlot) {
            s.record().fx = "auto";
            s.save();
            applyFx();
        } else if (hooks_.apply) {
            hooks_.apply(arg, nullptr);
        }
        open(tab);
    } else if (action == "fx") {
        if (arg == "auto" || arg == "off") {
            s.record().fx = std::string(arg);
            s.equip(fxSlot, std::nullopt);  // saves
            applyFx();
        }
        open(tab);
    } else if (action == "share") {
        share(arg);
    } else if (action == "game") {
        openGame(arg);
    } else if (action == "makekey") {
        makeKey(keyActions());
    } else if (action == "copykey") {
        copyKey(keyActions());
    } else if (action == "usekey") {
        useKey(keyActions(), env_->dom.value(keyFieldId));
    }
}

// The key tab's actions answer later: a view they open again is opened only while the panel is
// still shown, so that an answer never pops the panel up over a race the player went back to.
KeyActions MetaLayer::keyActions() {
    return KeyActions{.sync = *sync_,
                      .clipboard = env_->clipboard,
                      .toast = [this](std::string_view text) { toast(text); },
                      .openShop = [this] {
                          if (shown_) open("shop");
                      },
                      .openKeyTab = [this] {
                          shopTab = "key";
                          if (shown_) open("shop");
                      },
                      .selectKey = [this] { return env_->dom.selectText(keyTextId); }};
}

// After an answer was merged: the looks go on again (owned ones may be new) and the panel shows
// the merged state.
void MetaLayer::synced() {
    applyLooks();
    if (shown_) open(tab);
}

// --- Points and messages ------------------------------------------------------------------

void MetaLayer::points(int n) {
    if (!store_ || !season || n <= 0) return;
    std::size_t before = store_->claimable(season->key, track).size();
    store_->addPoints(season->key, n);
    if (store_->claimable(season->key, track).size() > before)
        toast(season->name + " reward ready! Open the season to claim it.");
}

void MetaLayer::rewarded(const Reward& reward) {
    switch (reward.kind) {
        case Reward::Kind::gems:
            toast("+" + groupNumber(reward.amount) + " gems");
            break;
        case Reward::Kind::coins:
            toast("+" + groupNumber(reward.amount) + " " + hooks_.coinName);
            break;
        case Reward::Kind::item:
            if (const CatalogueItem* item = findItem(items, reward.item)) toast("New: " + item->name);
            break;
    }
}

void MetaLayer::toast(std::string_view text) {
    if (!env_) return;
    Dom& dom = env_->dom;
    if (!dom.exists(toastColumnId))
        dom.appendToBody(el("div", "qm-toasts").id(toastColumnId).attr("role", "status").attr("aria-live", "polite"));
    while (toasts_.size() >= 2) {
        dom.remove(toasts_.front());
        toasts_.pop_front();
    }
    std::string id = "qm-toast-" + std::to_string(++toastSerial_);
    toasts_.push_back(id);
    dom.append(toastColumnId, el("div", "qm-toast", text).id(id));
    env_->clock.setTimeout(toastFadeMs, [this, id] { env_->dom.setClass(id, "out", true); });
    env_->clock.setTimeout(toastGoneMs, [this, id] {
        env_->dom.remove(id);
        std::erase(toasts_, id);
    });
}

void MetaLayer::notice(std::string_view text) {
    if (!env_ || env_->dom.exists(noticeId)) return;
    env_->dom.appendToBody(el("div", "qm-notice")
                               .id(noticeId)
                               .attr("role", "alertdialog")
                               .attr("aria-modal", "true")
                               .attr("aria-label", text)
                               .add(el("div", "qm-spinner").attr("aria-hidden", "true"))
                               .add(el("b", "qm-notice-text", text))
                               .add(el("p", "qm-notice-line", "This takes a few seconds. Your progress is safe.")));
}

// --- Paint pass and results additions -----------------------------------------------------

void MetaLayer::paint() {
    if (!env_) return;
    Dom& dom = env_->dom;
    for (const Tagged& screen : dom.takeTagged(ui::resultsAttr)) addEnd(screen.id, screen.value);
    for (const Tagged& pic : dom.takeTagged(paintAttr)) paintPicture(pic.id, pic.value);
    for (const Tagged& fill : dom.takeTagged(fillAttr)) {
        double f = std::clamp(std::atof(fill.value.c_str()), 0.0, 1.0);
        dom.setStyle(fill.id, "width", std::to_string(std::lround(f * 100)) + "%");
    }
}

void MetaLayer::paintPicture(const std::string& id, std::string_view request) {
    auto space = request.rfind(' ');
    if (space == std::string_view::npos) return;
    int side = std::atoi(std::string(request.substr(space + 1)).c_str());
    std::string_view what = request.substr(0, space);
    if (side <= 0 || side > 512) return;

    const Palette* palette = nullptr;
    std::string motif, style;
    if (what.starts_with("motif:")) {
        for (const SeasonDef& def : file.seasons)
            if (def.id == what.substr(6)) {
                palette = &def.palette;
                motif = def.motif;
                style = "season";
                break;
            }
    } else if (what.starts_with("item:")) {
        if (const CatalogueItem* item = findItem(items, what.substr(5))) {
            palette = &item->palette;
            motif = item->motif;
            style = item->style;
        }
    }
    if (!palette) return;  // an unknown season or item leaves the picture blank

    double dpr = env_->window.devicePixelRatio();
    double ratio = dpr > 0 ? std::min<double>(maxPictureRatio, dpr) : 1;
    auto surface = env_->canvas.pageSurface(id);
    int pixels = static_cast<int>(std::lround(side * ratio));
    surface->resize(pixels, pixels);
    std::string px = std::to_string(side) + "px";
    env_->dom.setStyle(id, "width", px);
    env_->dom.setStyle(id, "height", px);
    surface->setTransform(ratio, 0, 0, ratio, 0, 0);
    paintItemTile(*surface, side, side, *palette, motif, style);
}

void MetaLayer::addEnd(const std::string& screenId, std::string_view title) {
    Dom& dom = env_->dom;
    Node button = metaButton("qm-sharebtn", "", "share", shareMessage(title, hooks_.title));
    button.push(el("i", "qm-plane").attr("aria-hidden", "true"));
    button.push(el("span", "", "Challenge a friend"));
    auto rows = dom.takeTagged(ui::resultsRowAttr);
    if (!rows.empty()) dom.insertBefore(rows.back().id, button);
    else dom.append(screenId, button);

    auto row = otherGamesRow(parseFamilyGames(settings::otherGames), hooks_.game, today());
    if (row.empty()) return;
    Node games = el("div", "qm-games");
    games.push(el("h3", "qm-games-head", "More quolma games"));
    Node list = el("div", "qm-games-list");
    std::vector<std::pair<std::string, std::string>> colours;
    for (const FamilyGame& g : row) {
        std::string tileId = "qm-game-" + std::to_string(++tileSerial_);
        colours.emplace_back(tileId, g.colour.empty() ? "#2ea9d5" : g.colour);
        list.push(metaButton("qm-game", "", "game", g.id)
                      .attr("aria-label", g.title)
                      .add(el("span", "qm-game-tile").id(tileId).attr("aria-hidden", "true"))
                      .add(el("span", "qm-game-text").add(el("b", "", g.id)).add(el("small", "", g.title))));
    }
    games.push(std::move(list));
    dom.append(screenId, games);
    for (auto& [tileId, colour] : colours) dom.setStyle(tileId, "--tile", colour);
}

// --- Leaving the game ---------------------------------------------------------------------

void MetaLayer::share(std::string_view message) {
    if (!env_) return;
    MetaEnv& e = *env_;
    std::string link = std::string(settings::gameServerOrigin) + "/" + hooks_.game + "/";
    std::string full = std::string(message) + " " + link;
    e.clipboard.writeText(full);
    auto fallback = [this, full] {
        openAddress(std::string(settings::shareAddress) + "?text=" + urlEncode(full));
        toast("Link copied too, so you can paste it anywhere.");
    };
    if (platformKind(e.page) == platformWeb && e.share.available()) {
        e.share.share(ShareData{hooks_.title, std::string(message), link}, [fallback](ShareOutcome outcome) {
            if (outcome == ShareOutcome::failed) fallback();
        });
        return;
    }
    fallback();
}

void MetaLayer::openGame(std::string_view id) {
    if (!env_ || id.empty()) return;
    MetaEnv& e = *env_;
    std::string path = "/" + std::string(id) + "/";
    const std::string pageHost = e.page.location().hostname;
    if (platformKind(e.page) != platformWeb) {
        openAddress(std::string(settings::makerSite) + "/games" + path);
    } else if (pageHost == settings::gameServerHost || isLocalHost(pageHost)) {
        e.opener.navigate(path);
    } else {
        e.opener.navigate(std::string(settings::gameServerOrigin) + path);
    }
}

// The opener port knows each platform's way out: the desktop host's system browser, a new
// window without a link back on the web, and the game's own window when neither works.
void MetaLayer::openAddress(std::string_view url) { env_->opener.open(url); }

void MetaLayer::onResize() {
    if (fx) fx->size();
}

void MetaLayer::onVisibility(bool hidden) {
    if (fx) fx->onVisibility(hidden);
    if (hidden && sync_) sync_->pageHidden();
}

bool MetaLayer::takeIn() {
    if (!store_ || !store_->takeIn()) return false;
    synced();
    applyFx();
    return true;
}

}  // namespace zl
