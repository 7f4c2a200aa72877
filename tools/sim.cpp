// zephlark-sim: the headless simulator. Prints a generated track, a whole race driven by the bot,
// or what the seasonal layer's rules give (today's season, the catalogue, document validation,
// typed keys, version comparison) as one line of JSON, for balancing and for comparing builds and
// other implementations of the same rules. The same source links natively and, under Emscripten,
// as a Node program; local dates follow the process's TZ in both.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/looks.h"
#include "meta/catalogue.h"
#include "meta/key.h"
#include "meta/seasons.h"
#include "platform/system_local_time.h"
#include "platform/version.h"
#include "progress/hud.h"
#include "race/bot.h"
#include "race/catalogue.h"
#include "race/race.h"
#include "race/random.h"
#include "race/snapshot_json.h"
#include "race/track.h"

namespace {

using json = nlohmann::ordered_json;
using namespace zl;

constexpr const char* usage =
    "usage: zephlark-sim track T\n"
    "       zephlark-sim race T [--skill S] [--perks engine=L,wings=L,booster=L,hull=L]\n"
    "                           [--bot-seed N] [--max-time SEC]\n"
    "       zephlark-sim season MS [--doc FILE]\n"
    "       zephlark-sim catalogue [--doc FILE]\n"
    "       zephlark-sim validate FILE\n"
    "       zephlark-sim key TEXT\n"
    "       zephlark-sim version A B\n"
    "       zephlark-sim time SECONDS\n"
    "T is a track index 0..11 or a date key YYYY-MM-DD (that day's daily sprint).\n"
    "MS is an instant in milliseconds since the epoch; local dates follow the TZ environment variable.\n"
    "FILE is a seasons document; one that does not read, parse and validate gives the built-in one.\n";

struct RaceOptions {
    double skill = 1;
    Perks perks;
    std::uint64_t botSeed = 1;
    double maxTime = 900;
};

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    if (!allDigits(text) || text.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    return n;
}

std::optional<double> parseReal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool isDateKey(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!allDigits(text.substr(0, 4)) || !allDigits(text.substr(5, 2)) || !allDigits(text.substr(8, 2))) return false;
    int month = (text[5] - '0') * 10 + (text[6] - '0');
    int day = (text[8] - '0') * 10 + (text[9] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::optional<TrackDef> parseTrack(std::string_view text) {
    if (isDateKey(text)) return dailyTrackDef(text);
    auto index = parseUnsigned(text);
    if (index && *index < static_cast<std::uint64_t>(trackCount)) return trackDef(static_cast<int>(*index));
    return std::nullopt;
}

// "engine=2,hull=1": missing perks stay at level 0.
std::optional<Perks> parsePerks(std::string_view text) {
    Perks perks;
    while (!text.empty()) {
        std::string_view item = text.substr(0, text.find(','));
        text.remove_prefix(std::min(text.size(), item.size() + 1));
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        auto level = parseUnsigned(item.substr(eq + 1));
        if (!level || *level > 4) return std::nullopt;
        std::string_view name = item.substr(0, eq);
        int value = static_cast<int>(*level);
        if (name == "engine") perks.engine = value;
        else if (name == "wings") perks.wings = value;
        else if (name == "booster") perks.booster = value;
        else if (name == "hull") perks.hull = value;
        else return std::nullopt;
    }
    return perks;
}

json trackJson(const TrackDef& def) {
    const std::vector<Segment> segs = generateTrack(def);
    std::vector<int> kindCounts(objectKindCount, 0);
    json objects = json::array();
    json curves = json::array();
    json heights = json::array();
    int maxId = 0;
    for (const Segment& seg : segs) {
        for (const TrackObject& o : seg.objs) {
            ++kindCounts[static_cast<int>(o.kind)];
            maxId = std::max(maxId, o.id);
            objects.push_back(json::array({seg.i, o.id, kindName(o.kind), o.x}));
        }
        curves.push_back(seg.curve);
        heights.push_back(seg.y2);
    }
    json counts = json::object();
    for (int k = 0; k < objectKindCount; ++k) counts[std::string(kindName(static_cast<ObjectKind>(k)))] = kindCounts[k];
    json out = json::object();
    out["def"] = trackDefToJson(def);
    out["segments"] = segs.size();
    out["counts"] = counts;
    out["maxId"] = maxId;
    out["objects"] = std::move(objects);
    out["curves"] = std::move(curves);
    out["heights"] = std::move(heights);
    return out;
}

json raceJson(const TrackDef& def, const RaceOptions& options) {
    Race race(def, options.perks);
    SeededRandom botRandom(options.botSeed);
    const auto random = [&botRandom] { return botRandom.next(); };
    std::vector<int> eventCounts(eventKindCount, 0);
    long long steps = 0;
    while (race.state != RaceState::done && race.t <= options.maxTime) {
        race.update(1.0 / 60, botInput(race, options.skill, random));
        ++steps;
        for (const RaceEvent& event : race.events) ++eventCounts[static_cast<int>(event.kind)];
        race.events.clear();
    }
    const auto count = [&](EventKind kind) { return eventCounts[static_cast<int>(kind)]; };

    json rivals = json::array();
    for (const Rival& rival : race.cars) rivals.push_back({{"id", rival.id}, {"z", rival.z}, {"finished", rival.finished}});
    json events = json::object();
    for (int k = 0; k < eventKindCount; ++k) events[std::string(eventName(static_cast<EventKind>(k)))] = eventCounts[k];

    json out = json::object();
    out["finished"] = race.p.finished;
    out["place"] = race.p.finished != 0 ? race.p.place : race.place();
    out["laps"] = race.lapTimes;
    out["hits"] = race.p.hits;
    out["crystals"] = race.p.crystals;
    out["coins"] = race.p.coins;
    out["steps"] = steps;
    out["boosts"] = count(EventKind::boost);
    out["bumps"] = count(EventKind::bump);
    out["rivals"] = std::move(rivals);
    out["events"] = std::move(events);
    return out;
}

// Reads the arguments after "race T".
std::optional<RaceOptions> parseRaceOptions(const std::vector<std::string>& args, std::string& error) {
    RaceOptions options;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& name = args[i];
        if (name != "--skill" && name != "--perks" && name != "--bot-seed" && name != "--max-time") {
            error = "unknown option '" + name + "'";
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "option " + name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[i + 1];
        if (name == "--skill") {
            auto skill = parseReal(value);
            if (!skill || *skill < 0 || *skill > 1) {
                error = "--skill must be a number from 0 to 1, not '" + value + "'";
                return std::nullopt;
            }
            options.skill = *skill;
        } else if (name == "--perks") {
            auto perks = parsePerks(value);
            if (!perks) {
                error = "--perks must be a list like engine=2,hull=1 (perks engine, wings, booster, hull; levels 0 to 4), "
                        "not '" + value + "'";
                return std::nullopt;
            }
            options.perks = *perks;
        } else if (name == "--bot-seed") {
            auto seed = parseUnsigned(value);
            if (!seed) {
                error = "--bot-seed must be a whole number of 0 or more, not '" + value + "'";
                return std::nullopt;
            }
            options.botSeed = *seed;
        } else {
            auto seconds = parseReal(value);
            if (!seconds || *seconds < 0) {
                error = "--max-time must be a number of seconds of 0 or more, not '" + value + "'";
                return std::nullopt;
            }
            options.maxTime = *seconds;
        }
    }
    return options;
}

// --- The seasonal layer's rules -------------------------------------------------------------

// What a seasonal command prints, or why its arguments are refused.
struct Outcome {
    json out;
    std::string error;  // non-empty: bad arguments
};

Outcome refuse(std::string error) { return {json(), std::move(error)}; }

// This game's coin name, as the game hands it to the seasonal layer.
constexpr std::string_view gameCoinName = "coins";

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The document FILE names when it reads, parses and is valid; else the built-in one.
SeasonsFile documentOf(const std::optional<std::string>& path) {
    if (!path) return builtInSeasons();
    auto text = readFile(*path);
    auto file = text ? parseSeasonsFile(*text) : std::nullopt;
    return file ? *file : builtInSeasons();
}

// Reads "[--doc FILE]" from the arguments after the command's own.
std::optional<std::optional<std::string>> docOption(const std::vector<std::string>& rest, std::string& error) {
    if (rest.empty()) return std::optional<std::string>();
    if (rest[0] != "--doc") {
        error = "unknown option '" + rest[0] + "'";
        return std::nullopt;
    }
    if (rest.size() < 2) {
        error = "option --doc needs a value";
        return std::nullopt;
    }
    if (rest.size() > 2) {
        error = "unexpected argument '" + rest[2] + "'";
        return std::nullopt;
    }
    return std::optional<std::string>(rest[1]);
}

json textOrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

template <typename T>
json orNull(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

json rewardJson(const Reward& reward) {
    switch (reward.kind) {
        case Reward::Kind::gems: return {{"gems", reward.amount}};
        case Reward::Kind::coins: return {{"coins", reward.amount}};
        case Reward::Kind::item: return {{"item", reward.item}};
    }
    return nullptr;
}

Outcome seasonCommand(const std::vector<std::string>& args) {
    if (args.size() < 2) return refuse("season needs an instant: milliseconds since the epoch");
    auto ms = parseReal(args[1]);
    if (!ms || std::fabs(*ms) > 8.64e15) return refuse("no such instant '" + args[1] + "': give milliseconds since the epoch");
    std::string error;
    auto doc = docOption({args.begin() + 2, args.end()}, error);
    if (!doc) return refuse(error);
    const SeasonsFile file = documentOf(*doc);

    SystemLocalTime time;
    json out = json::object();
    out["dayKey"] = dayKey(time, *ms);
    auto season = currentSeason(file, time, *ms);
    out["current"] = nullptr;
    json track = json::array();
    if (season) {
        out["current"] = {{"id", season->id},         {"name", season->name}, {"kind", season->kind},
                          {"key", season->key},       {"start", season->start}, {"end", season->end},
                          {"days", season->days},     {"daysLeft", season->daysLeft}};
        for (const RewardTier& tier : buildRewardTrack(*season, gameLookSlots, gameCoinName))
            track.push_back({{"pts", tier.pts},
                             {"free", rewardJson(tier.free)},
                             {"premium", tier.premium ? rewardJson(*tier.premium) : json(nullptr)}});
    }
    auto next = nextEvent(file, time, *ms);
    out["next"] = next ? json{{"id", next->season.id}, {"inDays", next->inDays}} : json(nullptr);
    out["track"] = std::move(track);
    return {std::move(out), {}};
}

Outcome catalogueCommand(const std::vector<std::string>& args) {
    std::string error;
    auto doc = docOption({args.begin() + 1, args.end()}, error);
    if (!doc) return refuse(error);
    json items = json::array();
    for (const CatalogueItem& item : buildCatalogue(gameLookSlots, documentOf(*doc).seasons)) {
        const Palette& p = item.palette;
        items.push_back({{"id", item.id},
                         {"slot", item.slot},
                         {"name", item.name},
                         {"palette",
                          {{"base", textOrNull(p.base)},
                           {"deep", textOrNull(p.deep)},
                           {"light", textOrNull(p.light)},
                           {"accent", textOrNull(p.accent)},
                           {"glow", textOrNull(p.glow)}}},
                         {"motif", textOrNull(item.motif)},
                         {"style", item.style},
                         {"season", orNull(item.season)},
                         {"gems", orNull(item.gems)},
                         {"note", orNull(item.note)}});
    }
    return {{{"items", std::move(items)}}, {}};
}

Outcome validateCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return refuse(args.size() < 2 ? "validate needs a file" : "validate takes one file");
    auto text = readFile(args[1]);
    const bool valid = text && parseSeasonsFile(*text).has_value();
    return {{{"valid", valid}}, {}};
}

Outcome keyCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return refuse(args.size() < 2 ? "key needs a text" : "key takes one text (quote it)");
    auto key = parseKey(args[1]);
    return {{{"key", orNull(key)}, {"display", key ? json(keyDisplay(*key)) : json(nullptr)}}, {}};
}

Outcome versionCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) return refuse("version needs two versions: A B");
    return {{{"newer", newerVersion(args[1], args[2])}}, {}};
}

Outcome timeCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return refuse(args.size() < 2 ? "time needs a number of seconds" : "time takes one number");
    auto seconds = parseReal(args[1]);
    if (!seconds || std::fabs(*seconds) > 1e9)
        return refuse("time needs a number of seconds up to 1e9, not '" + args[1] + "'");
    return {{{"text", formatTime(*seconds)}}, {}};
}

std::optional<Outcome> seasonalCommand(const std::vector<std::string>& args) {
    const std::string& command = args[0];
    if (command == "season") return seasonCommand(args);
    if (command == "catalogue") return catalogueCommand(args);
    if (command == "validate") return validateCommand(args);
    if (command == "key") return keyCommand(args);
    if (command == "version") return versionCommand(args);
    if (command == "time") return timeCommand(args);
    return std::nullopt;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "zephlark-sim: %s\n%s", message.c_str(), usage);
    return 2;
}

int print(const json& out) {
    std::string text = out.dump();
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.empty()) return fail("no command given");
    const std::string& command = args[0];
    if (auto seasonal = seasonalCommand(args)) {
        if (!seasonal->error.empty()) return fail(seasonal->error);
        return print(seasonal->out);
    }
    if (command != "track" && command != "race") return fail("unknown command '" + command + "'");
    if (args.size() < 2) return fail(command + " needs a track: an index 0..11 or a date key YYYY-MM-DD");
    auto def = parseTrack(args[1]);
    if (!def) return fail("no such track '" + args[1] + "': give an index 0..11 or a date key YYYY-MM-DD");

    json out;
    if (command == "track") {
        if (args.size() > 2) return fail("track takes no options");
        out = trackJson(*def);
    } else {
        std::string error;
        auto options = parseRaceOptions({args.begin() + 2, args.end()}, error);
        if (!options) return fail(error);
        out = raceJson(*def, *options);
    }
    return print(out);
}
