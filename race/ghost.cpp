// The recorded run: stepped steering, the steering code, the stored JSON form, and the replay.
#include "race/ghost.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/json_read.h"
#include "platform/record_codec.h"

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

namespace {

using codec::field;
using codec::Member;

// The ship's perks by their ids, each at a level 0..maxPerkLevel.
codec::Table<Perks> perksTable() {
    std::vector<Member<Perks>> members;
    for (const PerkSlot& slot : perkSlots)
        members.push_back(field<Perks>(slot.id, slot.level, codec::wholeIn(0, maxPerkLevel)));
    return codec::Table<Perks>(std::move(members));
}

std::optional<std::uint32_t> seedOf(const json& v) {
    const auto d = codec::real(v);
    if (!d || *d < 0 || *d > UINT32_MAX || *d != std::floor(*d)) return std::nullopt;
    return static_cast<std::uint32_t>(*d);
}

std::optional<double> finishTime(const json& v) {
    const auto t = codec::real(v);
    return t && *t > 0 ? t : std::nullopt;
}

// Every member must be there and fit. The steering comes before the boosts, which name its ticks.
const codec::Table<GhostRecord>& ghostTable() {
    static const codec::Table<Perks> perks = perksTable();
    static const codec::Table<GhostRecord> table({
        field<GhostRecord>("v", &GhostRecord::v, codec::wholeIn(ghostVersion, ghostVersion)),
        field<GhostRecord>("day", &GhostRecord::day),
        field<GhostRecord>("seed", &GhostRecord::seed, seedOf),
        field<GhostRecord>("laps", &GhostRecord::laps, codec::wholeIn(1, INT_MAX)),
        codec::wholeRecordField<GhostRecord>("perks", &GhostRecord::perks, perks),
        field<GhostRecord>("time", &GhostRecord::time, finishTime),
        {"steer", [](const GhostRecord& r) -> std::optional<json> { return encodeSteering(r.inputs); },
         [](const json& v, GhostRecord& r) -> std::string {
             auto inputs = v.is_string() ? decodeSteering(v.get_ref<const std::string&>()) : std::nullopt;
             if (!inputs) return "bad steer";
             r.inputs = std::move(*inputs);
             return "";
         }},
        {"boost",
         [](const GhostRecord& r) -> std::optional<json> {
             json ticks = json::array();
             for (std::size_t i = 0; i < r.inputs.size(); ++i)
                 if (r.inputs[i].boost) ticks.push_back(i);
             return ticks;
         },
         [](const json& v, GhostRecord& r) -> std::string {
             if (!v.is_array()) return "bad boost";
             int after = -1;  // boosts name ticks of the run, each once, in order
             for (const json& b : v) {
                 const auto tick = codec::whole(b);
                 if (!tick || *tick <= after || static_cast<std::size_t>(*tick) >= r.inputs.size()) return "bad boost";
                 r.inputs[static_cast<std::size_t>(*tick)].boost = true;
                 after = *tick;
             }
             return "";
         }},
    });
    return table;
}

}  // namespace

std::string writeGhost(const GhostRecord& r) { return ghostTable().write(r).dump(); }

std::optional<GhostRecord> readGhost(std::string_view text) {
    GhostRecord r;
    if (!ghostTable().readAll(readJson(text), r).empty()) return std::nullopt;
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
