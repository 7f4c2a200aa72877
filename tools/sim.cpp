// zephlark-sim: the headless simulator. Prints a generated track, a whole race driven by the bot
// (or by held keys, or by shaky hands), the record of such a run and what a record replays to, or
// what the seasonal layer's rules give (today's season, the catalogue, document validation,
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
#include "platform/calendar.h"
#include "platform/system_local_time.h"
#include "platform/version.h"
#include "progress/hud.h"
#include "race/bot.h"
#include "race/catalogue.h"
#include "race/ghost.h"
#include "race/race.h"
#include "race/random.h"
#include "race/snapshot_json.h"
#include "race/track.h"

namespace {

using json = nlohmann::ordered_json;
using namespace zl;

// Printed to stdout by --help and to stderr by fail after its message. The range 0..11 is spelled
// out here and in the messages of recordCommand and main, while parseTrack checks against
// trackCount, so these texts have to change together with that constant.
constexpr const char* usage =
    "usage: zephlark-sim track T\n"
    "       zephlark-sim race T [--skill S] [--perks engine=L,wings=L,booster=L,hull=L]\n"
    "                           [--bot-seed N] [--max-time SEC] [--hands bot|keys|shaky]\n"
    "       zephlark-sim record T [T...] [the options of race]\n"
    "       zephlark-sim replay FILE\n"
    "       zephlark-sim season MS [--doc FILE]\n"
    "       zephlark-sim catalogue [--doc FILE]\n"
    "       zephlark-sim validate FILE\n"
    "       zephlark-sim key TEXT\n"
    "       zephlark-sim version A B\n"
    "       zephlark-sim time SECONDS\n"
    "T is a track index 0..11 or a date key YYYY-MM-DD (that day's daily sprint).\n"
    "--hands: the bot's own steering, the bot's choices as held keys (full lock or none), or the\n"
    "bot's steering shaken every tick with random boost presses. record prints each run as a stored\n"
    "record, one line per track, the bot's seed counting up from --bot-seed; replay drives each record in FILE (one per line) again and prints, one line each, its\n"
    "finish and final state; it exits with 1 when a record does not finish at its own time.\n"
    "MS is an instant in milliseconds since the epoch; local dates follow the TZ environment variable.\n"
    "FILE is a seasons document; one that does not read, parse and validate gives the built-in one.\n";

// Read from --hands in parseRaceOptions and applied in handsInput, which starts from the bot's
// input in all three cases.
enum class Hands { bot, keys, shaky };

// The defaults hold for whatever option is not given, since parseRaceOptions starts from this
// struct and overwrites single fields. maxTime is in seconds on the race's own clock.
struct RaceOptions {
    double skill = 1;
    Perks perks;
    std::uint64_t botSeed = 1;
    double maxTime = 900;
    Hands hands = Hands::bot;
};

// What the chosen hands do this tick; every draw comes from `random`, so a run is its seed's.
RaceInput handsInput(const Race& race, const RaceOptions& options, SeededRandom& random) {
    // The generator is captured by reference, so its state carries on from tick to tick. The bot
    // and the shaky hands share it: one more or one fewer draw anywhere shifts all later draws of
    // the same seed.
    RaceInput input = botInput(race, options.skill, [&random] { return random.next(); });
    // A steer of 0.31 becomes 1, -0.8 becomes -1, and 0.25 or exactly 0.3 becomes 0.
    if (options.hands == Hands::keys) input.steer = input.steer > 0.3 ? 1 : input.steer < -0.3 ? -1 : 0;
    if (options.hands == Hands::shaky) {
        input.steer += random.range(-0.3, 0.3);
        // The short circuit takes no draw when the bot already boosts. Swapping the operands would
        // change the rest of the run for a given seed.
        input.boost = input.boost || random.next() < 0.02;
    }
    return input;
}

bool allDigits(std::string_view text) {
    // Empty text counts as no number, so parseUnsigned refuses the level in "engine=" instead of
    // reading it as 0.
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text) {
    // Nineteen digits give at most 9999999999999999999, which is below the 64-bit limit of
    // 18446744073709551615, so the loop below cannot overflow. Longer text is refused even when
    // its leading digits are zeros.
    if (!allDigits(text) || text.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    // "42" goes 0, then 0 * 10 + 4 = 4, then 4 * 10 + 2 = 42.
    for (char c : text) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    return n;
}

std::optional<double> parseReal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text: "1.5x" stops at the x and is refused. strtod
    // also accepts "inf" and "nan" without an error, which is why the finite check is needed;
    // callers can then compare ranges without thinking of NaN.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<TrackDef> parseTrack(std::string_view text) {
    // The date key is tried first; anything else has to be a plain index.
    if (isDayKey(text)) return dailyTrackDef(text);
    auto index = parseUnsigned(text);
    // The index is compared while still 64 bits wide and only then cast to int, so a huge number
    // cannot wrap round into a valid track.
    if (index && *index < static_cast<std::uint64_t>(trackCount)) return trackDef(static_cast<int>(*index));
    return std::nullopt;
}

// "engine=2,hull=1": missing perks stay at level 0.
std::optional<Perks> parsePerks(std::string_view text) {
    Perks perks;
    while (!text.empty()) {
        // With "engine=2,hull=1" the first item is the 8 characters "engine=2". The last item has
        // no comma after it, so find gives npos and substr takes all that is left.
        std::string_view item = text.substr(0, text.find(','));
        // Drops the item and its comma, 9 characters in that example, leaving "hull=1". The last
        // item has no comma to drop, and min keeps remove_prefix from going past the end. A
        // trailing comma is therefore accepted, while an empty item between two commas fails at
        // the missing '='.
        text.remove_prefix(std::min(text.size(), item.size() + 1));
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        auto level = parseUnsigned(item.substr(eq + 1));
        const PerkSlot* slot = findPerkSlot(item.substr(0, eq));
        // Checks the slot before the next line dereferences it, and the level before it is cast to
        // int. One bad item refuses the whole list.
        if (!level || *level > maxPerkLevel || !slot) return std::nullopt;
        // slot->level is a pointer to a member of Perks, so the slot table decides which field is
        // written. A perk named twice keeps its last level.
        perks.*slot->level = static_cast<int>(*level);
    }
    return perks;
}

json trackJson(const TrackDef& def) {
    const std::vector<Segment> segs = generateTrack(def);
    // Indexed by the numeric value of the object kind, so the kinds have to run from 0 to
    // objectKindCount - 1 without gaps.
    std::vector<int> kindCounts(objectKindCount, 0);
    json objects = json::array();
    json curves = json::array();
    json heights = json::array();
    // Stays 0 for a track without objects.
    int maxId = 0;
    for (const Segment& seg : segs) {
        for (const TrackObject& o : seg.objs) {
            ++kindCounts[static_cast<int>(o.kind)];
            maxId = std::max(maxId, o.id);
            // Positional, to keep a long list short: segment index, object id, kind name, x.
            objects.push_back(json::array({seg.i, o.id, kindName(o.kind), o.x}));
        }
        // Curves and heights get one entry per segment, in track order, so the same position in
        // both arrays belongs to the same segment.
        curves.push_back(seg.curve);
        heights.push_back(seg.y2);
    }
    json counts = json::object();
    // Kinds that do not occur are listed with 0, and ordered_json keeps insertion order, so the
    // keys come out the same for every track and two outputs compare line by line.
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
    // The hands have a generator of their own; the race is built without this seed.
    SeededRandom botRandom(options.botSeed);
    std::vector<int> eventCounts(eventKindCount, 0);
    long long steps = 0;
    // The clock is checked before each tick, so the last tick may end slightly past maxTime. A
    // race stopped this way is still reported.
    while (race.state != RaceState::done && race.t <= options.maxTime) {
        // The input is worked out as an argument, so the hands see the race as it stood before
        // this tick.
        race.update(tickSeconds, handsInput(race, options, botRandom));
        ++steps;
        for (const RaceEvent& event : race.events) ++eventCounts[static_cast<int>(event.kind)];
        // Emptied once counted, so no event left in the list is counted again after the next tick.
        race.events.clear();
    }
    const auto count = [&](EventKind kind) { return eventCounts[static_cast<int>(kind)]; };

    json rivals = json::array();
    for (const Rival& rival : race.cars) rivals.push_back({{"id", rival.id}, {"z", rival.z}, {"finished", rival.finished}});
    json events = json::object();
    for (int k = 0; k < eventKindCount; ++k) events[std::string(eventName(static_cast<EventKind>(k)))] = eventCounts[k];

    json out = json::object();
    out["finished"] = race.p.finished;
    // A finish of 0 means the player has not finished; the place is then the one held when the
    // loop stopped.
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

// The run as its stored record; none when the race is not over within --max-time.
std::optional<std::string> recordJson(const TrackDef& def, std::string_view day, const RaceOptions& options) {
    SeededRandom random(options.botSeed);
    // Uses the same seed and hands as raceJson. The generator is captured by reference so that its
    // draws continue through the run.
    const GhostRecord record = recordRun(Race(def, options.perks), std::string(day),
                                         [&](const Race& race) { return handsInput(race, options, random); });
    // recordRun is not given maxTime, so the limit is applied to the resulting time only after the
    // run. A time of 0 stands for a run without a finish.
    if (record.time == 0 || record.time > options.maxTime) return std::nullopt;
    return writeGhost(record);
}

// One line of a replay: the record's claim, and where its inputs took a fresh race of its track.
json replayJson(std::string_view line, bool& exact) {
    const auto record = readGhost(line);
    // The "error" key is what replayCommand looks for. On both error returns `exact` is left as
    // the caller set it.
    if (!record) return {{"error", "not a stored record"}};
    const auto def = ghostTrack(*record);
    if (!def) return {{"error", "no track has the record's seed and laps"}};
    // The perks come from the record, not from the command line, because the stored inputs belong
    // to a race with those perks.
    const RunReplay replay = replayRun(Race(*def, record->perks), *record);
    exact = replay.exact;
    json out = json::object();
    out["exact"] = replay.exact;
    out["claimed"] = record->time;
    out["finished"] = replay.race.p.finished;
    out["ticks"] = replay.ticks;
    out["state"] = snapshotToJson(replay.race.snapshot());
    return out;
}

// Reads the arguments after "race T".
std::optional<RaceOptions> parseRaceOptions(const std::vector<std::string>& args, std::string& error) {
    RaceOptions options;
    // Names and values are read in pairs: in "--skill 0.5 --hands keys" the names are at 0 and 2.
    // An option given twice keeps its last value.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& name = args[i];
        // Checked before the value is looked for, so a mistyped last option is called unknown
        // rather than incomplete. A new option needs adding here as well as in the chain below.
        if (name != "--skill" && name != "--perks" && name != "--bot-seed" && name != "--max-time" &&
            name != "--hands") {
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
                std::string names;
                for (const PerkSlot& slot : perkSlots) names += (names.empty() ? "" : ", ") + std::string(slot.id);
                error = "--perks must be a list like engine=2,hull=1 (perks " + names + "; levels 0 to " +
                        std::to_string(maxPerkLevel) + "), not '" + value + "'";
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
        } else if (name == "--hands") {
            if (value == "bot") options.hands = Hands::bot;
            else if (value == "keys") options.hands = Hands::keys;
            else if (value == "shaky") options.hands = Hands::shaky;
            else {
                error = "--hands must be bot, keys or shaky, not '" + value + "'";
                return std::nullopt;
            }
        } else {
            // Only --max-time can reach this branch, because the check at the top of the loop has
            // turned away other names.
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
    // Meaningful only while error is empty; main looks at error first.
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
    // An empty file inserts nothing and so sets the fail bit on `text`, not on `in`; the result is
    // then an empty string, not a failed read.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

// The document FILE names when it reads, parses and is valid; else the built-in one.
SeasonsFile documentOf(const std::optional<std::string>& path) {
    // The fallback is silent: seasonCommand and catalogueCommand cannot tell a bad FILE from none
    // at all. validateCommand is the way to find out.
    if (!path) return builtInSeasons();
    auto text = readFile(*path);
    auto file = text ? parseSeasonsFile(*text) : std::nullopt;
    return file ? *file : builtInSeasons();
}

// Reads "[--doc FILE]" from the arguments after the command's own.
std::optional<std::optional<std::string>> docOption(const std::vector<std::string>& rest, std::string& error) {
    // Two levels of optional: the outer one is empty when the arguments are refused, the inner one
    // when there is no --doc. The inner type is written out because a bare nullopt here would mean
    // refusal.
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
    // Reached only if kind holds none of the listed values. With no default case, compilers can
    // warn when a new kind is not handled.
    return nullptr;
}

Outcome seasonCommand(const std::vector<std::string>& args) {
    if (args.size() < 2) return refuse("season needs an instant: milliseconds since the epoch");
    auto ms = parseReal(args[1]);
    // The bound is on the magnitude, so instants before the epoch, which are negative, are
    // accepted.
    if (!ms || std::fabs(*ms) > 8.64e15) return refuse("no such instant '" + args[1] + "': give milliseconds since the epoch");
    std::string error;
    auto doc = docOption({args.begin() + 2, args.end()}, error);
    if (!doc) return refuse(error);
    const SeasonsFile file = documentOf(*doc);

    SystemLocalTime time;
    json out = json::object();
    out["dayKey"] = dayKey(time, *ms);
    auto season = currentSeason(file, time, *ms);
    // Set before the season is known so that the key is present, and in the same place, even when
    // no season is running. The track then stays an empty array.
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
    // Asked whether or not a season is running.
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
    // The document is a temporary in this expression, so the list that buildCatalogue returns has
    // to own its items rather than point into the document.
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
    // A file that cannot be read gives "valid": false just like one that does not parse, and both
    // exit with 0, so scripts must read the output rather than the status.
    const bool valid = text && parseSeasonsFile(*text).has_value();
    // The outermost braces build the Outcome, the next the JSON object with its one pair; the
    // empty braces at the end are the error text, meaning success.
    return {{{"valid", valid}}, {}};
}

Outcome keyCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return refuse(args.size() < 2 ? "key needs a text" : "key takes one text (quote it)");
    auto key = parseKey(args[1]);
    // Text that is no key is an answer, not an error: both fields are null and the exit status is
    // 0.
    return {{{"key", orNull(key)}, {"display", key ? json(keyDisplay(*key)) : json(nullptr)}}, {}};
}

Outcome versionCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) return refuse("version needs two versions: A B");
    return {{{"newer", newerVersion(args[1], args[2])}}, {}};
}

Outcome timeCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return refuse(args.size() < 2 ? "time needs a number of seconds" : "time takes one number");
    auto seconds = parseReal(args[1]);
    // Negative times pass, as does exactly 1e9.
    if (!seconds || std::fabs(*seconds) > 1e9)
        return refuse("time needs a number of seconds up to 1e9, not '" + args[1] + "'");
    return {{{"text", formatTime(*seconds)}}, {}};
}

std::optional<Outcome> seasonalCommand(const std::vector<std::string>& args) {
    // Needs at least one argument, which main has checked. An empty result means the command is
    // not a seasonal one, and main goes on to its own commands.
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
    // Goes to stderr so that stdout carries nothing but results. The returned 2 becomes the exit
    // status through "return fail(...)".
    std::fprintf(stderr, "zephlark-sim: %s\n%s", message.c_str(), usage);
    return 2;
}

int print(const json& out) {
    // dump without an indent writes no line breaks, which keeps each result on one line.
    std::string text = out.dump();
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

// "record T [T...] [options]": one stored record per track, printed once all are driven.
int recordCommand(const std::vector<std::string>& args) {
    // Tracks run up to the first argument starting with "--". In "record 0 3 --skill 0.5" this
    // ends at 3. A track placed after the options is read as an option name and refused.
    std::size_t optionsAt = 1;
    while (optionsAt < args.size() && !args[optionsAt].starts_with("--")) ++optionsAt;
    if (optionsAt == 1) return fail("record needs a track: an index 0..11 or a date key YYYY-MM-DD");
    std::string error;
    auto options = parseRaceOptions({args.begin() + static_cast<std::ptrdiff_t>(optionsAt), args.end()}, error);
    if (!options) return fail(error);
    // Collected first, so a bad track or an unfinished race later in the list leaves stdout empty
    // instead of half written.
    std::string lines;
    for (std::size_t i = 1; i < optionsAt; ++i) {
        auto def = parseTrack(args[i]);
        if (!def) return fail("no such track '" + args[i] + "': give an index 0..11 or a date key YYYY-MM-DD");
        RaceOptions run = *options;
        // With --bot-seed 5 the first track runs with 5 and the second with 6; to repeat the
        // second alone, pass 6. The seed is raised on a copy, so the steps do not add up.
        run.botSeed += i - 1;
        // A negative index marks a daily track, whose date key goes into the record; an indexed
        // track gets an empty day.
        auto record = recordJson(*def, def->index < 0 ? args[i] : "", run);
        if (!record) return fail("the race on '" + args[i] + "' was not over within --max-time");
        lines += *record + '\n';
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return 0;
}

// Every line of FILE replayed, one line of output each: 0 when all finish at their own times, 1
// when some do not, 2 when FILE cannot be read or a line is no record of a known track.
int replayCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail(args.size() < 2 ? "replay needs a file" : "replay takes one file");
    auto text = readFile(args[1]);
    if (!text) return fail("cannot read '" + args[1] + "'");
    int status = 0, records = 0;
    std::string_view rest = *text;
    while (!rest.empty()) {
        // These views point into `text`, which has to stay alive and unchanged through the loop.
        const std::string_view line = rest.substr(0, rest.find('\n'));
        // For "a\n\nb" this removes 2, then 1, then 1 characters; min covers a last line without a
        // line break.
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (line.empty()) continue;
        ++records;
        // Reset for each line, since replayJson does not write it when the line is refused.
        bool exact = false;
        const json out = replayJson(line, exact);
        print(out);
        // A 2 replaces a 1 and is never lowered again, so the order of the lines does not matter.
        // The loop carries on after a bad line, and each record still gets its line of output.
        if (out.contains("error")) status = 2;
        else if (!exact && status == 0) status = 1;
    }
    // A file that is empty or has only blank lines fails, so that status 0 means at least one
    // record was replayed.
    if (records == 0) return fail("'" + args[1] + "' holds no record");
    if (status == 2) std::fputs("zephlark-sim: a line of the file is no record of a known track\n", stderr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program name, so args[0] is the command and args[1] its first argument.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the sole argument; "track --help" is taken as a track name and
    // refused.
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
    if (command == "replay") return replayCommand(args);
    if (command == "record") return recordCommand(args);
    // Past this line the command is either track or race, which is what lets the branch below
    // treat everything but track as a race.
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
    // A race stopped by --max-time also exits with 0 and shows "finished" as 0, whereas record
    // treats the same case as a failure.
    return print(out);
}
