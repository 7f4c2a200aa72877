// The web game's entry point: makes the browser ports, boots the game, and answers the debug
// handles `zl` and `qm` (web/game.js), which read the live state as JSON through zl_debug.
// This is the only file that knows both the game and the browser ports.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <span>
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

// Members are constructed in the order written and destroyed in reverse, and later ones are built
// from earlier ones: generator reads clock, engine is given random, sound needs engine, metaPorts
// needs the ports, and game needs nearly all of them. Moving a member above one it uses would hand
// over an object that is not constructed yet. Several lambdas capture this, so an App has to stay
// at one address, which the unique_ptr below provides.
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
    // Draws from 0 up to but not including 1. The closure holds this and not a generator, so
    // copies of the function all advance the one sequence.
    std::function<double()> random = [this] { return std::uniform_real_distribution<double>(0, 1)(generator); };
    // The engine gets a function that opens the audio output, not an opened one, so no output is
    // opened by this line itself.
    zl::AudioEngine engine{zl::AudioEnv{[] { return zl::WebAudioOut::open(); },
                                        [this] { return clock.monotonicMs(); }, random}};
    zl::EngineSound sound{engine};
    zl::MetaPorts metaPorts{localTime, clipboard, share, opener, page, http, randomBytes, updater,
                            [] { zl_publish_meta_debug(); }};
    zl::Game game{zl::GameEnv{screen, dom, clock, window, store, sound, random, [] { zl_publish_debug(); }, &metaPorts,
                              &pads}};
};

// Assigned only after App's constructor has finished, so a debug question that arrives earlier
// finds null here and is answered with "null". main returns without resetting it, which keeps the
// game alive for the timers.
std::unique_ptr<App> app;

// A track index from the page: any number, NaN included, lands in the catalogue.
int trackIndex(double arg) { return std::isfinite(arg) ? static_cast<int>(std::clamp(arg, -1.0, double(zl::trackCount))) : 0; }

ordered_json raceJson(const zl::Race& race) {
    // The snapshot's object is the base and the values worked out from the race are added to it. A
    // name added below that the snapshot also used would replace the snapshot's value.
    ordered_json out = zl::snapshotToJson(race.snapshot());
    out["def"] = zl::trackDefToJson(race.def);
    out["length"] = race.length;
    out["laps"] = race.laps;
    out["lap"] = race.lap();
    out["place"] = race.place();
    out["segments"] = race.road().size();
    return out;
}

// The debug handles' members, listed once: web/game.js builds `zl` and `qm` from these lists.
// A value is read as a property, a call takes a number, a keyed call a text (sent as "name:text"),
// and a switch is a property that may be set too (sent as "name=" with 1 or 0).
enum class Shape { value, call, keyed, toggle };
// A row is found by its name alone. The shape is only reported to the page and is not checked when
// answering, so a handler gets both key and arg whatever its shape, and ignores what it does not
// use. answer is a plain function pointer, so handlers cannot capture anything and reach the game
// through app.
struct DebugCommand {
    std::string_view name;
    Shape shape;
    ordered_json (*answer)(std::string_view key, double arg);  // key: the text of a keyed call, "=" to set
};

// Dereferences app without a test. That holds because zl_debug asks for an answer only once app is
// set; controller() below relies on the same rule.
zl::MetaLayer& meta() { return app->game.meta(); }

// The seasonal layer's debug handle `qm`: its state to read, and set-ups for tests.
const DebugCommand metaCommands[] = {
    {"debug", Shape::call,
     [](std::string_view, double) -> ordered_json {
         // The :: is needed: the new local is already in scope in its own initialiser, so a bare
         // meta would name the local and not the function.
         zl::MetaLayer& meta = ::meta();
         const zl::MetaModel& m = *meta.model();
         // May be null. The answer then reports kind "none", 0 particles and running false, so the
         // page gets the same members either way.
         const zl::ParticleOverlay* fx = meta.fx();
         // Stays JSON null when no season is on.
         ordered_json season;
         if (m.season)
             season = {{"id", m.season->id}, {"key", m.season->key}, {"name", m.season->name},
                       {"daysLeft", m.season->daysLeft}, {"particles", m.season->particles}};
         ordered_json track = ordered_json::array();
         for (auto& tier : m.track) track.push_back(tier.pts);
         return {{"store", zl::metaToJson(meta.store()->record())},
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
     }},
    {"setNow", Shape::keyed, [](std::string_view day, double) -> ordered_json { return meta().setNow(day); }},
    {"points", Shape::call,
     [](std::string_view, double n) -> ordered_json {
         meta().points(static_cast<int>(n));
         return true;
     }},
    {"gems", Shape::call,
     [](std::string_view, double n) -> ordered_json {
         // Writes the record's field directly, so n replaces the count, and the change has to be
         // saved explicitly. The command "give" goes through the store's own give() instead.
         meta().store()->record().gems = static_cast<int>(n);
         meta().store()->save();
         return true;
     }},
    {"give", Shape::call,  // gems earned, as a reward pays them
     [](std::string_view, double n) -> ordered_json {
         meta().store()->give(zl::Reward::ofGems(static_cast<int>(n)));
         return true;
     }},
    {"open", Shape::keyed,
     [](std::string_view view, double) -> ordered_json {
         meta().open(view);
         return true;
     }},
};

zl::RaceController& controller() { return app->game.controller(); }

ordered_json ghostJson() {
    zl::RaceController& c = controller();
    const zl::Ghost* ghost = c.ghost();
    if (!ghost) return ordered_json();
    // The ghost is a race of its own, and its position is compared with the player's. "ahead" is
    // the ghost's z minus the player's: a ghost at 520 and a player at 500 give 20, and a player
    // in front gives a negative number. With no race under way "ahead" is null, and "gap" is null
    // whenever the controller has none.
    const zl::Race& run = ghost->race();
    return {{"time", ghost->record().time}, {"t", run.t},   {"z", run.p.z},
            {"x", run.p.x}, {"state", zl::stateName(run.state)}, {"finished", run.p.finished},
            {"gap", c.ghostGap() ? ordered_json(*c.ghostGap()) : ordered_json()},
            {"ahead", c.race() ? ordered_json(run.p.z - c.race()->p.z) : ordered_json()}};
}

ordered_json artJson() {
    auto& s = app->game.sprites();
    // An image that is not there gives null and not a size, so the page can tell the two apart.
    // Otherwise the answer is a pair such as [64, 32], width first.
    auto size = [](const zl::Image& i) { return i ? ordered_json{i->width(), i->height()} : ordered_json(); };
    return {{"player", size(s.player[1])}, {"rock", size(s.rock)}, {"crystal", size(s.crystal)},
            {"ring", size(s.ring)},         {"pillar", size(s.pillar)},
            {"icons", {{"ship", app->game.iconFor("ship")}, {"trophy", app->game.iconFor("trophy")}}}};
}

// A stored text as the store port hands it to the game.
ordered_json storedText(std::string_view key) {
    // Any status but ok becomes null, so an empty stored text still differs from a read that gave
    // nothing.
    zl::StoreRead read = app->store.get(key);
    return read.status == zl::StoreStatus::ok ? ordered_json(read.text) : ordered_json();
}

// The game's debug handle `zl`.
const DebugCommand gameCommands[] = {
    {"race", Shape::value,
     [](std::string_view, double) { return controller().race() ? raceJson(*controller().race()) : ordered_json(); }},
    {"def", Shape::value,
     [](std::string_view, double) {
         return controller().def() ? zl::trackDefToJson(*controller().def()) : ordered_json();
     }},
    {"ghost", Shape::value, [](std::string_view, double) { return ghostJson(); }},
    {"ui", Shape::value,
     [](std::string_view, double) -> ordered_json {
         zl::Screens& screens = app->game.screens();
         return {{"saved", screens.saved},
                 {"open", screens.isOpen()},
                 {"hud", screens.hud().visible()},
                 {"regionView", screens.regionView}};
     }},
    {"save", Shape::value, [](std::string_view, double) { return zl::saveToJson(app->game.save()); }},
    {"view", Shape::value,
     [](std::string_view, double) -> ordered_json {
         auto& r = app->game.renderer();
         return {{"drawDist", r.drawDist}, {"skyX", r.skyX}, {"time", r.time}, {"shake", r.shake},
                 {"skyLook", r.skyLook ? ordered_json(r.skyLook->id) : ordered_json()}};
     }},
    {"art", Shape::value, [](std::string_view, double) { return artJson(); }},
    {"paused", Shape::value, [](std::string_view, double) -> ordered_json { return controller().paused(); }},
    {"ended", Shape::value, [](std::string_view, double) -> ordered_json { return controller().ended(); }},
    {"quality", Shape::value, [](std::string_view, double) -> ordered_json { return app->game.quality; }},
    {"backdropPace", Shape::value, [](std::string_view, double) -> ordered_json { return app->game.backdrop.level; }},
    {"dpr", Shape::value, [](std::string_view, double) -> ordered_json { return app->game.dpr; }},
    {"autopilot", Shape::toggle,
     [](std::string_view key, double on) -> ordered_json {
         // "autopilot=" arrives with key "=" and sets the switch from arg, while plain "autopilot"
         // arrives with an empty key and only reads it. Both answer with the value now in force.
         if (key == "=") app->game.autopilot = on != 0;
         return app->game.autopilot;
     }},
    {"start", Shape::call,
     [](std::string_view, double i) -> ordered_json {
         // trackIndex first cuts the number down to the range -1 to trackCount: 2.7 becomes 2, -5
         // becomes -1, and NaN or an infinity becomes 0.
         controller().startRace(zl::trackDef(trackIndex(i)));
         return true;
     }},
    {"startDaily", Shape::call,
     [](std::string_view, double) -> ordered_json {
         // The day key is UTC's and not the page's own time zone, so the track changes at the same
         // moment everywhere.
         controller().startRace(zl::dailyTrackDef(zl::utcDayKey(app->clock.nowMs())));
         return true;
     }},
    {"trackDef", Shape::call, [](std::string_view, double i) { return zl::trackDefToJson(zl::trackDef(trackIndex(i))); }},
    {"steerInput", Shape::call, [](std::string_view, double) -> ordered_json { return controller().input().steer(); }},
    {"storeRun", Shape::call,
     [](std::string_view, double) -> ordered_json {
         controller().storeRun();
         return true;
     }},
    {"fastForward", Shape::call,
     [](std::string_view, double seconds) -> ordered_json {
         // Bounded to at most 3600 seconds per call: -5 gives 0, 10000 gives 3600, and NaN or an
         // infinity gives 0.
         app->game.fastForward(std::isfinite(seconds) ? std::clamp(seconds, 0.0, 3600.0) : 0);
         return true;
     }},
    {"readRun", Shape::call,
     [](std::string_view, double) {
         auto run = controller().readRun();
         return run ? zl::snapshotToJson(*run) : ordered_json();
     }},
    {"botInput", Shape::call,
     [](std::string_view, double skill) -> ordered_json {
         if (!controller().race()) return ordered_json();
         // A skill outside the range above 0 up to 1 falls back to 0.8; NaN does too, because both
         // comparisons fail. The input is only reported here, not steered into the race, but
         // app->random is the game's own source, so asking can change later draws.
         zl::RaceInput in = zl::botInput(*controller().race(), skill > 0 && skill <= 1 ? skill : 0.8, app->random);
         return {{"steer", in.steer}, {"boost", in.boost}};
     }},
    {"Race", Shape::call, [](std::string_view, double i) { return raceJson(zl::Race(zl::trackDef(trackIndex(i)))); }},
    {"ordinal", Shape::call,
     [](std::string_view, double n) -> ordered_json {
         // Clamping before the cast matters, since converting a double beyond long long's range is
         // undefined. 1e15 lies well inside that range, and fractions are cut off: 22.9 is treated
         // as 22.
         return zl::ordinal(std::isfinite(n) ? static_cast<long long>(std::clamp(n, -1e15, 1e15)) : 0);
     }},
    {"stored", Shape::keyed, [](std::string_view key, double) { return storedText(key); }},
    // The stored text written back through the port as it came.
    {"restore", Shape::keyed,
     [](std::string_view key, double) -> ordered_json {
         zl::StoreRead read = app->store.get(key);
         // A failed read stops here, so nothing is written for a key that gave no text. Otherwise
         // the answer is whatever the port's set() reports.
         if (read.status != zl::StoreStatus::ok) return ordered_json();
         return app->store.set(key, read.text);
     }},
};

// These words cross to the page in the command list, so they are part of what web/game.js reads
// and must change together with it.
const char* shapeName(Shape shape) {
    switch (shape) {
        case Shape::value: return "value";
        case Shape::call: return "call";
        case Shape::keyed: return "keyed";
        case Shape::toggle: return "toggle";
    }
    // Reached only by a value that is none of the enumerators. With no default case above,
    // compilers that warn about unhandled enumerators will point at the switch when a Shape is
    // added.
    return "";
}

ordered_json commandList(std::span<const DebugCommand> commands) {
    // Starting from array() makes an empty list come out as [] and not null. Each command then
    // adds a pair such as ["race", "value"].
    ordered_json out = ordered_json::array();
    for (const DebugCommand& c : commands) out.push_back({c.name, shapeName(c.shape)});
    return out;
}

// "name", "name:key" (a keyed call) or "name=" (a switch set) of one of the commands.
ordered_json answer(std::span<const DebugCommand> commands, std::string_view cmd, double arg) {
    // Only the first colon splits, so "stored:a:b" gives name "stored" and key "a:b". Without a
    // colon, substr(0, npos) keeps the whole text as the name.
    const std::size_t colon = cmd.find(':');
    std::string_view name = cmd.substr(0, colon), key;
    // The trailing "=" is looked for only when there is no colon, so a keyed text may itself end
    // in "=" and arrive unchanged.
    if (colon != std::string_view::npos) key = cmd.substr(colon + 1);
    else if (name.ends_with('=')) name.remove_suffix(1), key = "=";
    // Names must match exactly, and the first match answers. An unknown name falls through to
    // null.
    for (const DebugCommand& c : commands)
        if (c.name == name) return c.answer(key, arg);
    return ordered_json();
}

ordered_json debugAnswer(std::string_view cmd, double arg) {
    // Answered ahead of both tables, so a command named "commands" in gameCommands would never be
    // reached.
    if (cmd == "commands") return {{"zl", commandList(gameCommands)}, {"qm", commandList(metaCommands)}};
    // Drops the five characters of "meta.", so "meta.points" looks up "points". While the layer
    // has no store the answer is null, which keeps the handlers above from dereferencing a null
    // store.
    if (cmd.starts_with("meta.")) return meta().store() ? answer(metaCommands, cmd.substr(5), arg) : ordered_json();
    return answer(gameCommands, cmd, arg);
}

}  // namespace

extern "C" {
// One question of the debug handle; the answer is JSON text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zl_debug(char* cmd, int cmdLength, double arg) {
    // Static so that the returned pointer outlives the call. It is one buffer shared by every
    // question, and inside this function it hides the function of the same name.
    static std::string answer;
    std::string name = zl::adoptText(cmd, cmdLength);
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // by default dump() would throw on them. The arguments before it repeat the defaults, compact
    // output, and stand there only to reach the fourth.
    answer = app ? debugAnswer(name, arg).dump(-1, ' ', false, ordered_json::error_handler_t::replace) : "null";
    return answer.c_str();
}
}

int main() {
    // Runs before App is constructed, and so before its engine can open any audio output.
    zl::setPlaybackAudioSession();
    app = std::make_unique<App>();
    // The callback captures nothing and goes through the global app, so it may be registered only
    // after the assignment above.
    app->clock.setInterval(zl::musicTickMs, [] { app->engine.tick(); });
    app->game.boot();
    return 0;  // the game lives on in its timers and display frames
}
