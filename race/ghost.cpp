// The recorded run: stepped steering, the steering code, the stored JSON form, and the replay.
#include "race/ghost.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/json_numbers.h"
#include "platform/json_read.h"

namespace zl {

using json = nlohmann::ordered_json;

namespace {

constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr unsigned lastDigit = 32;  // letters 0..31 end a number, 32..63 carry five bits and go on

void putNumber(std::string& out, unsigned n) {
    for (; n >= lastDigit; n /= lastDigit) out += letters[lastDigit + n % lastDigit];
    out += letters[n];
}

// The number at `at`, which moves past it; none for a letter outside the alphabet, a number cut
// short, or one of more than 30 bits.
std::optional<unsigned> takeNumber(std::string_view text, std::size_t& at) {
    unsigned n = 0;
    for (unsigned scale = 1; at < text.size() && scale <= (1u << 25); scale *= lastDigit) {
        const std::size_t letter = letters.find(text[at++]);
        if (letter == std::string_view::npos) return std::nullopt;
        n += static_cast<unsigned>(letter % lastDigit) * scale;
        if (letter < lastDigit) return n;
    }
    return std::nullopt;
}

// Changes of either sign as small numbers: 0, -1, 1, -2, 2 ... become 0, 1, 2, 3, 4 ...
unsigned zigzag(int d) { return d >= 0 ? 2u * static_cast<unsigned>(d) : 2u * static_cast<unsigned>(-d) - 1; }
int unzigzag(unsigned z) { return z % 2 == 0 ? static_cast<int>(z / 2) : -static_cast<int>((z + 1) / 2); }

int steerStep(double steer) { return static_cast<int>(std::lround(std::clamp(steer, -1.0, 1.0) * steerSteps)); }

bool readLevel(const json& perks, const char* name, int& out) {
    auto it = perks.find(name);
    if (it == perks.end()) return false;
    auto level = jsonWhole(*it);
    if (!level || *level < 0 || *level > maxPerkLevel) return false;
    out = *level;
    return true;
}

}  // namespace

RaceInput steppedInput(const RaceInput& input) {
    return {static_cast<double>(steerStep(input.steer)) / steerSteps, input.boost};
}

// Each run: one number for the change from the run before (doubled, plus one when the run is
// longer than a tick), then, for a longer run, its length less two.
std::string encodeSteering(const std::vector<RaceInput>& inputs) {
    std::string out;
    int before = 0;
    for (std::size_t i = 0; i < inputs.size();) {
        const int step = steerStep(inputs[i].steer);
        std::size_t end = i + 1;
        while (end < inputs.size() && steerStep(inputs[end].steer) == step) ++end;
        const std::size_t length = end - i;
        putNumber(out, 2 * zigzag(step - before) + (length > 1 ? 1 : 0));
        if (length > 1) putNumber(out, static_cast<unsigned>(length - 2));
        before = step;
        i = end;
    }
    return out;
}

std::optional<std::vector<RaceInput>> decodeSteering(std::string_view text) {
    std::vector<RaceInput> inputs;
    int step = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto head = takeNumber(text, at);
        if (!head) return std::nullopt;
        step += unzigzag(*head / 2);
        std::size_t length = 1;
        if (*head % 2 == 1) {
            const auto more = takeNumber(text, at);
            if (!more) return std::nullopt;
            length = std::size_t{*more} + 2;
        }
        if (std::abs(step) > steerSteps || length > maxGhostTicks - inputs.size()) return std::nullopt;
        inputs.insert(inputs.end(), length, RaceInput{static_cast<double>(step) / steerSteps, false});
    }
    return inputs;
}

std::string writeGhost(const GhostRecord& r) {
    json boosts = json::array();
    for (std::size_t i = 0; i < r.inputs.size(); ++i)
        if (r.inputs[i].boost) boosts.push_back(i);
    const json perks{{"engine", r.perks.engine}, {"wings", r.perks.wings}, {"booster", r.perks.booster},
                     {"hull", r.perks.hull}};
    return json{{"v", r.v},       {"day", r.day},   {"seed", r.seed},
                {"laps", r.laps}, {"perks", perks}, {"time", r.time},
                {"steer", encodeSteering(r.inputs)}, {"boost", std::move(boosts)}}
        .dump();
}

std::optional<GhostRecord> readGhost(std::string_view text) {
    const json j = readJson(text);
    if (!j.is_object()) return std::nullopt;
    auto member = [&j](const char* name) { return j.contains(name) ? j[name] : json(); };
    GhostRecord r;
    const json day = member("day"), perks = member("perks"), steer = member("steer"), boosts = member("boost");
    const auto v = jsonWhole(member("v"));
    const auto seed = jsonReal(member("seed"));
    const auto laps = jsonWhole(member("laps"));
    const auto time = jsonReal(member("time"));
    if (v != ghostVersion || !day.is_string() || !seed || *seed < 0 || *seed > UINT32_MAX || *seed != std::floor(*seed) ||
        !laps || *laps < 1 || !time || *time <= 0 || !perks.is_object() || !steer.is_string() || !boosts.is_array())
        return std::nullopt;
    if (!readLevel(perks, "engine", r.perks.engine) || !readLevel(perks, "wings", r.perks.wings) ||
        !readLevel(perks, "booster", r.perks.booster) || !readLevel(perks, "hull", r.perks.hull))
        return std::nullopt;
    auto inputs = decodeSteering(steer.get<std::string>());
    if (!inputs) return std::nullopt;
    int after = -1;  // boosts name ticks of the run, each once, in order
    for (const json& b : boosts) {
        const auto tick = jsonWhole(b);
        if (!tick || *tick <= after || static_cast<std::size_t>(*tick) >= inputs->size()) return std::nullopt;
        (*inputs)[static_cast<std::size_t>(*tick)].boost = true;
        after = *tick;
    }
    r.day = day.get<std::string>();
    r.seed = static_cast<std::uint32_t>(*seed);
    r.laps = *laps;
    r.time = *time;
    r.inputs = std::move(*inputs);
    return r;
}

Ghost::Ghost(Race race, GhostRecord record, std::vector<Mark> path)
    : race_(std::move(race)), record_(std::move(record)), path_(std::move(path)) {}

std::optional<TrackDef> ghostTrack(const GhostRecord& record) {
    const auto named = [&record](const TrackDef& def) { return def.seed == record.seed && def.laps == record.laps; };
    if (!record.day.empty() && named(dailyTrackDef(record.day))) return dailyTrackDef(record.day);
    for (int i = 0; i < trackCount; ++i)
        if (named(trackDef(i))) return trackDef(i);
    return std::nullopt;
}

namespace {

// Drives `race` one recorded input per tick until the inputs run out or the race is over, calling
// `afterTick` after each; the number of inputs driven.
template <class AfterTick>
std::size_t drive(Race& race, const std::vector<RaceInput>& inputs, AfterTick afterTick) {
    std::size_t driven = 0;
    for (; driven < inputs.size() && race.state != RaceState::done; ++driven) {
        race.update(tickSeconds, inputs[driven]);
        race.events.clear();
        afterTick(race);
    }
    return driven;
}

// Inputs after the finish are no part of the run: the record is exact only when its last input
// finished it, at its time.
bool endsExactly(const Race& race, std::size_t driven, const GhostRecord& record) {
    return driven == record.inputs.size() && race.state == RaceState::done && race.p.finished == record.time;
}

}  // namespace

RunReplay replayRun(const Race& start, const GhostRecord& record) {
    RunReplay out{start};
    out.ticks = drive(out.race, record.inputs, [](const Race&) {});
    out.exact = endsExactly(out.race, out.ticks, record);
    return out;
}

std::optional<Ghost> Ghost::replay(const Race& start, GhostRecord record) {
    Race run = start;
    std::vector<Mark> path;
    path.reserve(record.inputs.size());
    const std::size_t driven = drive(run, record.inputs, [&path](const Race& r) { path.push_back({r.t, r.p.z}); });
    if (!endsExactly(run, driven, record)) return std::nullopt;
    return Ghost(start, std::move(record), std::move(path));
}

void Ghost::tick() {
    if (next_ >= record_.inputs.size()) return;
    race_.update(tickSeconds, record_.inputs[next_++]);
    race_.events.clear();
}

double Ghost::gap(const Race& player) const {
    if (player.p.finished > 0) return player.p.finished - record_.time;
    const double z = player.p.z;
    // The first tick that took the ghost to the player's distance; within it, where it passed.
    auto at = std::lower_bound(path_.begin(), path_.end(), z, [](const Mark& m, double d) { return m.z < d; });
    if (at == path_.end()) return player.t - record_.time;
    double passed = at->t;
    if (at != path_.begin() && at->z > std::prev(at)->z) {
        const Mark& before = *std::prev(at);
        passed = before.t + (at->t - before.t) * (z - before.z) / (at->z - before.z);
    }
    return player.t - passed;
}

}  // namespace zl
