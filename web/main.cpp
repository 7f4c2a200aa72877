// The web game's entry point: makes the browser ports, boots the game, and answers the debug
// handle `zl` (web/game.js), which reads the live state as JSON through zl_debug.
// This is the only file that knows both the game and the browser ports.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "game/engine_sound.h"
#include "game/game.h"
#include "platform/detect.h"
#include "race/bot.h"
#include "race/snapshot_json.h"
#include "web/audio.h"
#include "web/canvas.h"
#include "web/clock.h"
#include "web/dom.h"
#include "web/gamepad.h"
#include "web/http.h"
#include "web/input.h"
#include "web/local_time.h"
#include "web/outside.h"
#include "web/page.h"
#include "web/store.h"
#include "web/text.h"

extern "C" void zl_publish_debug();       // web/game.js
extern "C" void zl_publish_meta_debug();  // web/game.js

namespace {

using nlohmann::ordered_json;

struct App {
    zl::WebCanvas screen;
    zl::WebDom dom;
    zl::WebClock clock;
    zl::WebWindow window;
    zl::WebStore store;
    zl::WebGamepads pads;
    // The seasonal layer's ports, for the layer to take when it starts.
    zl::WebLocalTime localTime;
    zl::WebClipboard clipboard;
    zl::WebShare share;
    zl::WebOpener opener;
    zl::WebHttp http;
    zl::WebRandomBytes randomBytes;
    zl::WebPage page;
    zl::WebHostUpdater updater;
    std::minstd_rand generator{static_cast<unsigned>(clock.nowMs())};
    std::function<double()> random = [this] { return std::uniform_real_distribution<double>(0, 1)(generator); };
    zl::AudioEngine engine{zl::AudioEnv{[] { return zl::WebAudioOut::open(); },
                                        [this] { return clock.monotonicMs(); }, random}};
    zl::EngineSound sound{engine};
    zl::MetaPorts metaPorts{localTime, clipboard, share, opener, page, http, randomBytes, updater,
                            [] { zl_publish_meta_debug(); }};
    zl::Game game{zl::GameEnv{screen, dom, clock, window, store, sound, random, [] { zl_publish_debug(); }, &metaPorts,
                              &pads}};
};

std::unique_ptr<App> app;

// A track index from the page: any number, NaN included, lands in the catalogue.
int trackIndex(double arg) { return std::isfinite(arg) ? static_cast<int>(std::clamp(arg, -1.0, double(zl::trackCount))) : 0; }

ordered_json raceJson(const zl::Race& race) {
    ordered_json out = zl::snapshotToJson(race.snapshot());
    out["def"] = zl::trackDefToJson(race.def);
    out["length"] = race.length;
    out["laps"] = race.laps;
    out["lap"] = race.lap();
    out["place"] = race.place();
    out["segments"] = race.road().size();
    return out;
}

// The seasonal layer's debug handle `qm`: its state to read, and set-ups for tests.
ordered_json metaAnswer(std::string_view cmd, double arg) {
    zl::MetaLayer& meta = app->game.meta();
    zl::MetaStore* store = meta.store();
    if (!store) return ordered_json();
    if (cmd == "debug") {
        const zl::MetaModel& m = *meta.model();
        const zl::ParticleOverlay* fx = meta.fx();
        ordered_json season;
        if (m.season)
            season = {{"id", m.season->id}, {"key", m.season->key}, {"name", m.season->name},
                      {"daysLeft", m.season->daysLeft}, {"particles", m.season->particles}};
        ordered_json track = ordered_json::array();
        for (auto& tier : m.track) track.push_back(tier.pts);
        return {{"store", zl::metaToJson(store->record())},
                {"season", season},
                {"track", track},
                {"items", m.items.size()},
                {"platform", zl::platformKind(app->page)},
                {"updateStatus", meta.online()->updateStatus()},
                {"dayKey", meta.today()},
                {"open", meta.isOpen()},
                {"tab", m.tab},
                {"fx", {{"kind", fx ? fx->kind : "none"},
                        {"particles", fx ? fx->ps.size() : 0},
                        {"running", fx && fx->running()}}}};
    }
    if (cmd.starts_with("setNow:")) return meta.setNow(cmd.substr(7));
    if (cmd == "points") {
        meta.points(static_cast<int>(arg));
        return true;
    }
    if (cmd == "gems") {
        store->record().gems = static_cast<int>(arg);
        store->save();
        return true;
    }
    if (cmd == "give") {  // gems earned, as a reward pays them
        store->give(zl::Reward::ofGems(static_cast<int>(arg)));
        return true;
    }
    if (cmd.starts_with("open:")) {
        meta.open(cmd.substr(5));
        return true;
    }
    return ordered_json();
}

ordered_json debugAnswer(std::string_view cmd, double arg) {
    zl::Game& game = app->game;
    zl::RaceController& c = game.controller();
    if (cmd == "race") return c.race() ? raceJson(*c.race()) : ordered_json();
    if (cmd == "def") return c.def() ? zl::trackDefToJson(*c.def()) : ordered_json();
    if (cmd == "ghost") {
        const zl::Ghost* ghost = c.ghost();
        if (!ghost) return ordered_json();
        const zl::Race& run = ghost->race();
        return {{"time", ghost->record().time}, {"t", run.t},   {"z", run.p.z},
                {"x", run.p.x}, {"state", zl::stateName(run.state)}, {"finished", run.p.finished},
                {"gap", c.ghostGap() ? ordered_json(*c.ghostGap()) : ordered_json()},
                {"ahead", c.race() ? ordered_json(run.p.z - c.race()->p.z) : ordered_json()}};
    }
    if (cmd == "save") return zl::saveToJson(game.save());
    if (cmd == "ui")
        return {{"saved", game.screens().saved},
                {"open", game.screens().isOpen()},
                {"hud", game.screens().hud().visible()},
                {"regionView", game.screens().regionView}};
    if (cmd == "view") {
        auto& r = game.renderer();
        return {{"drawDist", r.drawDist}, {"skyX", r.skyX}, {"time", r.time}, {"shake", r.shake},
                {"skyLook", r.skyLook ? ordered_json(r.skyLook->id) : ordered_json()}};
    }
    if (cmd == "art") {
        auto& s = game.sprites();
        auto size = [](const zl::Image& i) { return i ? ordered_json{i->width(), i->height()} : ordered_json(); };
        return {{"player", size(s.player[1])}, {"rock", size(s.rock)}, {"crystal", size(s.crystal)},
                {"ring", size(s.ring)},         {"pillar", size(s.pillar)},
                {"icons", {{"ship", game.icons().ship}, {"trophy", game.icons().trophy}}}};
    }
    if (cmd == "start") {
        c.startRace(zl::trackDef(trackIndex(arg)));
        return true;
    }
    if (cmd == "startDaily") {
        c.startRace(zl::dailyTrackDef(zl::utcDayKey(app->clock.nowMs())));
        return true;
    }
    if (cmd == "trackDef") return zl::trackDefToJson(zl::trackDef(trackIndex(arg)));
    if (cmd == "paused") return c.paused();
    if (cmd == "ended") return c.ended();
    if (cmd == "autopilot") return game.autopilot;
    if (cmd == "setAutopilot") return game.autopilot = arg != 0;
    if (cmd == "quality") return game.quality;
    if (cmd == "demoQuality") return game.demoQuality;
    if (cmd == "dpr") return game.dpr;
    if (cmd == "steerInput") return c.input().steer();
    if (cmd == "fastForward") {
        game.fastForward(std::isfinite(arg) ? std::clamp(arg, 0.0, 3600.0) : 0);
        return true;
    }
    if (cmd == "storeRun") {
        c.storeRun();
        return true;
    }
    if (cmd == "readRun") {
        auto run = c.readRun();
        return run ? zl::snapshotToJson(*run) : ordered_json();
    }
    if (cmd == "botInput") {
        if (!c.race()) return ordered_json();
        zl::RaceInput in = zl::botInput(*c.race(), arg > 0 && arg <= 1 ? arg : 0.8, app->random);
        return {{"steer", in.steer}, {"boost", in.boost}};
    }
    if (cmd == "Race") return raceJson(zl::Race(zl::trackDef(trackIndex(arg))));
    if (cmd == "ordinal") return zl::ordinal(std::isfinite(arg) ? static_cast<long long>(std::clamp(arg, -1e15, 1e15)) : 0);
    if (cmd.starts_with("meta.")) return metaAnswer(cmd.substr(5), arg);
    // A stored text as the store port hands it to the game; "restore:" writes it back through the
    // port as it came.
    if (cmd.starts_with("stored:") || cmd.starts_with("restore:")) {
        const std::string_view key = cmd.substr(cmd.find(':') + 1);
        zl::StoreRead read = app->store.get(key);
        if (read.status != zl::StoreStatus::ok) return ordered_json();
        if (cmd.starts_with("restore:")) return app->store.set(key, read.text);
        return read.text;
    }
    return ordered_json();
}

}  // namespace

extern "C" {
// One question of the debug handle; the answer is JSON text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zl_debug(char* cmd, int cmdLength, double arg) {
    static std::string answer;
    std::string name = zl::adoptText(cmd, cmdLength);
    answer = app ? debugAnswer(name, arg).dump(-1, ' ', false, ordered_json::error_handler_t::replace) : "null";
    return answer.c_str();
}
}

int main() {
    zl::setPlaybackAudioSession();
    app = std::make_unique<App>();
    app->clock.setInterval(zl::musicTickMs, [] { app->engine.tick(); });
    app->game.boot();
    return 0;  // the game lives on in its timers and display frames
}
