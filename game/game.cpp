// Boot, surface fit and the frame loop.
#include "game/game.h"

#include <algorithm>
#include <cmath>

#include "game/looks.h"
#include "platform/detect.h"
#include "platform/settings.h"
#include "race/bot.h"

namespace zl {

Game::Game(GameEnv env)
    : env_(std::move(env)),
      store_(env_.store,
             [this] {
                 if (screens_) screens_->toast(storageRefusedToast);
             }),
      controller_(ControllerEnv{store_, env_.clock, env_.sound, env_.window, save_,
                                [this](int points) { meta_.points(points); },
                                [this](const RaceResult& result, const GhostRecord* best) { raceFinished(result, best); }}) {}

Game::~Game() = default;

namespace {

// A sky look's colours in a region's sky roles (0 at 55 %, 1 bottom, 2 top).
std::array<std::string, 3> skyColours(const Palette& p) { return {p.base, p.light, p.deep}; }

}  // namespace

GameHooks Game::hooks() {
    GameHooks h{.game = std::string(gameId),
                .title = "zephlark",
                .version = std::string(settings::appVersion),
                .coinName = "coins",
                .slots = gameLookSlots};
    h.addCoins = [this](int n) {
        controller_.takeInSave();
        addCount(save_.coins, n);
        controller_.saved().write();
    };
    h.apply = [this](std::string_view slot, const CatalogueItem* item) {
        if (slot == "ship") {
            tintPlayerShip(env_.screen, sprites_, icons_, item ? std::string_view(item->palette.base) : defaultShipColor);
        } else if (slot == "sky") {
            if (item) renderer_->skyLook = SkyLook{item->id, skyColours(item->palette)};
            else renderer_->skyLook.reset();
        }
    };
    // The shop's preview: the look on the race's own ship and sky, the rest as the player has it.
    h.preview = [this](std::string_view slot, const CatalogueItem& item, Canvas& surface, double w, double height) {
        const auto& first = regions[0].sky;
        std::array<std::string, 3> sky = renderer_->skyLook ? renderer_->skyLook->sky
                                                            : std::array<std::string, 3>{std::string(first[0]),
                                                                                         std::string(first[1]),
                                                                                         std::string(first[2])};
        std::string ship = icons_.shipColor;
        if (slot == "ship") ship = item.palette.base;
        else if (slot == "sky") sky = skyColours(item.palette);
        else return false;
        paintLookPreview(env_.screen, surface, w, height, sky, ship);
        return true;
    };
    h.onClose = [this] {
        if (controller_.race()) return;
        controller_.refreshResumeHint();
        screens_->showMenu();
    };
    return h;
}

ScreenActions Game::screenActions() {
    ScreenActions act = controller_.actions();
    act.board = [this] {
        if (board_) board_->check(utcDayKey(env_.clock.nowMs()));
        else screens_->setBoard({.phase = BoardState::Phase::offline});
    };
    act.raceAgainst = [this](const GhostRecord& record) { controller_.raceAgainst(record); };
    return act;
}

// A day's best run joins the unsent runs; every finish sends what waits, and a daily sprint's
// results ask for the rank.
void Game::raceFinished(const RaceResult& result, const GhostRecord* best) {
    if (!board_) {
        if (result.daily) screens_->setBoard({.phase = BoardState::Phase::offline});
        return;
    }
    if (best) board_->add(*best);
    if (result.daily) board_->check(utcDayKey(env_.clock.nowMs()));
    else board_->flush();
}

std::string Game::iconFor(std::string_view name) { return icon(env_.screen, icons_, name); }

void Game::boot() {
    renderer_ = std::make_unique<RoadRenderer>(sprites_, env_.random);
    sprites_ = buildSprites(env_.screen);
    icons_ = iconsFor(env_.window.devicePixelRatio());
    fitSurface();  // resizes arrive through the window events registered below
    // Only the browser's page takes full screen: the desktop window is the game's own.
    fullscreenOffered_ = env_.window.canFullscreen() && env_.meta && platformKind(env_.meta->page) == platformWeb;
    controller_.saved().load();
    controller_.applySound();

    ScreenEnv screenEnv{
        .icons = [this](std::string_view name) { return iconFor(name); },
        .sound = [this](std::string_view name) { env_.sound.play(name); },
        .metaBar = [this] { return meta_.metaBar(); },
        .localeNumber = [this](long long n) { return env_.window.localeNumber(n); },
        .progressSetAside = [this] { return store_.takeSetAside(); },
        .fullscreen = [this]() -> std::optional<bool> {
            if (!fullscreenOffered_) return std::nullopt;
            return env_.window.isFullscreen();
        },
        .setFullscreen = [this](bool on) { env_.window.setFullscreen(on); },
    };
    screens_ = std::make_unique<Screens>(env_.dom, env_.clock, save_, screenActions(), std::move(screenEnv));
    controller_.attach(*screens_);
    screens_->onPause = [this] { controller_.pause(); };

    env_.window.listen(*this);

    lastFrame_ = env_.clock.monotonicMs();

    controller_.refreshResumeHint();
    if (MetaPorts* m = env_.meta)  // before the menu, which embeds the meta layer's bar
        meta_.init(MetaEnv{env_.dom, env_.screen, env_.clock, env_.window, store_, m->time, m->clipboard,
                           m->share, m->opener, m->page, m->http, m->randomBytes, m->updater, env_.random,
                           m->publishDebug},
                   hooks());
    if (MetaOnline* online = meta_.online()) online->start();
    if (MetaPorts* m = env_.meta) {
        board_ = std::make_unique<DailyBoardClient>(BoardPorts{store_, m->http, m->page, m->randomBytes}, std::string(gameId),
                                                    [this](const BoardState& board) { screens_->setBoard(board); });
        board_->flush();  // runs left unsent by an earlier visit
    }
    screens_->showMenu();
    env_.clock.setTimeout(1900, [this] {
        if (!controller_.race()) meta_.autoDaily();
    });
    requestFrame();
    // The offline cache is registered by the page's boot module, once the page has loaded.

    StoreRead flag = store_.get(debugKey);
    debug = env_.window.query().find("debug") != std::string::npos ||
            (flag.status == StoreStatus::ok && flag.text == "1");
    if (debug && env_.publishDebug) env_.publishDebug();

    if (env_.dom.exists("splash")) {
        auto fade = [this] { env_.dom.setClass("splash", "out", true); };
        if (debug) fade();
        else env_.clock.setTimeout(1300, fade);
        env_.clock.setTimeout(debug ? 50 : 1800, [this] { env_.dom.remove("splash"); });
    }
    if (MetaOnline* online = meta_.online()) online->hello();
}

void Game::fitSurface() {
    viewWidth = env_.window.innerWidth();
    viewHeight = env_.window.innerHeight();
    surfaceForRace_ = racing();
    // The menus' backdrop is drawn as finely as a race at its best; a resize clears the surface.
    dpr = surfaceScale(env_.window.devicePixelRatio(), surfaceForRace_ ? quality : 0);
    if (!surfaceForRace_) backdrop.redraw();
    env_.screen.resize(static_cast<int>(std::lround(viewWidth * dpr)), static_cast<int>(std::lround(viewHeight * dpr)));
    // A resize clears the drawing state: put the scale back, or a frame drawn after a quality
    // step mid-frame would come out unscaled.
    env_.screen.setTransform(dpr, 0, 0, dpr, 0, 0);
    if (renderer_) {
        renderer_->drawDist = drawDistances[quality];
        renderer_->skyOnDemand = !surfaceForRace_;
    }
    controller_.input().viewWidth = viewWidth;
}

void Game::onResize() {
    fitSurface();
    // A window moved to another display, or zoomed, has a new pixel ratio: the pictures follow it
    // (screens already showing keep theirs until they are drawn again).
    double ratio = env_.window.devicePixelRatio();
    if (iconScale(ratio) != icons_.scale) icons_ = iconsFor(ratio, icons_.shipColor);
    meta_.onResize();
}

void Game::watchFrameRate(double frameSeconds) {
    if (watch_.tooSlow(frameSeconds) && quality < 3) {
        ++quality;
        fitSurface();
    }
}

void Game::requestFrame() {
    env_.clock.requestFrame([this](double t) { onFrame(t); });
}

void Game::onFrame(double t) {
    // A browser may stamp the first frame slightly before the moment of boot: never a negative time.
    double frameSeconds = std::max(0.0, (t - lastFrame_) / 1000);
    lastFrame_ = t;
    if (racing() != surfaceForRace_) {  // a race began or ended: its own resolution
        fitSurface();
        if (!surfaceForRace_) backdrop.restart();
    }
    env_.screen.setTransform(dpr, 0, 0, dpr, 0, 0);
    readPad();
    watchFullscreen();
    if (racing()) raceFrame(*controller_.race(), frameSeconds);
    else demoFrame(frameSeconds);
    requestFrame();
}

void Game::raceFrame(Race& race, double frameSeconds) {
    RaceController& c = controller_;
    if (c.raceSerial() != tickedRace_) {
        tickedRace_ = c.raceSerial();
        raceTick_.start(race);
        ghostBefore_ = ghostPlace();
    }
    if (c.running()) {
        watchFrameRate(frameSeconds);
        runTicks(race, raceTick_.take(frameSeconds));
        c.afterTicks(frameSeconds);
    }
    const std::optional<GhostShip> ghost = ghostBetweenTicks(raceTick_);
    drawBetweenTicks(race, raceTick_, c.paused() ? 0 : std::min(maxAnimSeconds, frameSeconds), ghost ? &*ghost : nullptr);
    screens_->updateHud(race, c.ghostGap());
}

// The ghost is drawn between its last two ticks like the player's ship, until it is over the line.
std::optional<GhostShip> Game::ghostBetweenTicks(const FixedTick& tick) const {
    const Ghost* ghost = controller_.ghost();
    if (!ghost || ghost->race().state == RaceState::done) return std::nullopt;
    const ShipPlace place = blend(ghostBefore_, ghostPlace(), tick.alpha());
    return GhostShip{place.z, place.x, ghost->race().steerNow};
}

ShipPlace Game::ghostPlace() const {
    const Ghost* ghost = controller_.ghost();
    return ghost ? ShipPlace{ghost->race().p.z, ghost->race().p.x} : ShipPlace{};
}

void Game::runTicks(Race& race, int ticks) {
    for (int n = ticks; n > 0 && race.state != RaceState::done; --n) {
        ghostBefore_ = ghostPlace();
        // The player's input is taken every tick, so that a boost press never outlives its tick.
        RaceInput input = controller_.input().take();
        if (autopilot) input = botInput(race, 0.9, env_.random);
        raceTick_.run(race, [&] { controller_.tick(input); });
    }
}

void Game::fastForward(double seconds) {
    if (!racing() || !controller_.running()) return;
    runTicks(*controller_.race(), static_cast<int>(seconds / tickSeconds));
    controller_.afterTicks(seconds);
}

void Game::demoFrame(double frameSeconds) {
    const bool draw = backdrop.draw(frameSeconds);
    if (!demo_) {
        TrackDef def = trackDef(demoTrack);
        def.rivalPace = demoPace;
        demo_ = std::make_unique<Race>(def);
        demo_->count = 0;  // the first update starts it without a countdown
        demoTick_.start(*demo_);
    }
    for (int n = demoTick_.take(frameSeconds); n > 0 && demo_->state != RaceState::done; --n) {
        const RaceInput input = botInput(*demo_, 1, env_.random);
        demoTick_.run(*demo_, [&] { demo_->update(tickSeconds, input); });
    }
    demo_->events.clear();  // the demo makes no sound
    if (demo_->state == RaceState::done) {
        demo_.reset();  // the next frame starts a fresh one, and draws it
        backdrop.redraw();
        return;
    }
    if (!draw) return;  // the surface keeps the picture last drawn
    drawBetweenTicks(*demo_, demoTick_, std::min(maxAnimSeconds, frameSeconds));
    env_.screen.setFillStyle(demoDim);
    env_.screen.fillRect(0, 0, viewWidth, viewHeight);
}

// The ships are drawn where they stand between the last two ticks.
void Game::drawBetweenTicks(const Race& race, const FixedTick& tick, double animSeconds, const GhostShip* ghost) {
    addRegionArt(env_.screen, sprites_, race.def.region);
    renderer_->render(env_.screen, race, tick.pose(), viewWidth, viewHeight, dpr, animSeconds, ghost);
}

void Game::onPointer(PointerPhase phase, int pointerId, double x) { controller_.pointer(phase, pointerId, x); }

// While the meta panel is open its keys are its own: none is held for the race.
bool Game::onKeyDown(std::string_view key, std::string_view code) {
    const std::string place = keyPlace(key, code);
    if (screens_->takeKey(place)) return true;  // the settings wait for the player's choice of a key
    if (!meta_.isOpen()) controller_.input().keyDown(place);
    return command(keyCommand(place, controller_.running(), save_.settings.keys));
}

void Game::onKeyUp(std::string_view key, std::string_view code) { controller_.input().keyUp(keyPlace(key, code)); }

// The pad is read once per display frame. Its steering reaches the race as the keys' does, through
// the player's input at every tick; its buttons become the same commands as the keys.
void Game::readPad() {
    if (!env_.pads) return;
    PadReader::Frame pad = pad_.next(env_.pads->read(), controller_.running() && !meta_.isOpen());
    controller_.input().padSteer(pad.steer);
    if (pad.changed) screens_->setPad(pad.connected);
    for (Command c : pad.commands) command(c);
}

// The page enters and leaves full screen on its own too (the browser's Escape): the switch follows.
void Game::watchFullscreen() {
    if (!fullscreenOffered_) return;
    const bool now = env_.window.isFullscreen();
    if (now == fullscreen_) return;
    fullscreen_ = now;
    screens_->fullscreenChanged();
}

// In a race: boost and pause. Elsewhere the focus moves, Back goes back, and the pause key
// resumes a paused race. The meta panel is a modal dialog: while it is open, nothing else
// takes a command.
bool Game::command(Command c) {
    auto focusCommand = [this](std::string_view scope, Command move) {
        switch (move) {
            case Command::up: return env_.dom.moveFocus(scope, FocusMove::up);
            case Command::down: return env_.dom.moveFocus(scope, FocusMove::down);
            case Command::left: return env_.dom.moveFocus(scope, FocusMove::left);
            case Command::right: return env_.dom.moveFocus(scope, FocusMove::right);
            case Command::activate: return env_.dom.clickFocused(scope);
            default: return false;
        }
    };
    if (c == Command::none) return false;
    if (meta_.isOpen()) {
        if (c != Command::back) return focusCommand(panelRootId, c);
        meta_.close();
        return true;
    }
    if (controller_.running()) {
        if (c == Command::boost) controller_.boost();
        else if (c == Command::pause) controller_.pause();
        return c == Command::boost || c == Command::pause;
    }
    if (!screens_->isOpen()) return false;  // the moment between a finish and its results
    if (c == Command::pause) {
        if (!controller_.paused()) return false;
        screens_->click("resume", {});  // as the pause screen's Resume button
        return true;
    }
    if (c == Command::back) return screens_->back();
    return focusCommand(Screens::layer, c);
}
void Game::onBlur() { controller_.focusLost(); }

void Game::onVisibility(bool hidden) {
    meta_.onVisibility(hidden);
    if (!hidden) return;  // nothing resumes by itself: the player presses Resume
    controller_.pause();
    controller_.storeRun();
}

void Game::onPageHide() { controller_.storeRun(); }

// Another page of the game on this device stored its progress: this one takes it in and shows it,
// so that neither page writes over what the other earned.
void Game::onStored(std::string_view key) {
    if (!screens_) return;
    bool changed = false;
    if (key == saveKey) changed = controller_.takeInSave();
    else if (meta_.started() && key == metaKey(meta_.hooks().game)) changed = meta_.takeIn();
    else if (key == runKey) {
        controller_.refreshResumeHint();
        changed = true;
    }
    if (changed) screens_->redraw();
}

}  // namespace zl
