// One race's rules: creation, placing, boosting and the fixed-order step. The order in which a
// step applies its rules is the feel of the game; keep it. A step allocates nothing apart from
// event records (the event list keeps its capacity between frames).
#include "race/race.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zl {

const PerkSlot* findPerkSlot(std::string_view id) {
    for (const PerkSlot& slot : perkSlots)
        if (slot.id == id) return &slot;
    return nullptr;
}

double hitRadius(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::rock: return 0.34;
        case ObjectKind::crystal: return 0.22;
        case ObjectKind::ring: return 0.5;
        case ObjectKind::pad: return 0.42;
        default: return 0;
    }
}

std::string_view eventName(EventKind kind) {
    static constexpr std::array<std::string_view, eventKindCount> names{"go",   "boost", "crash", "crystal", "ring",
                                                                        "pad",  "bump",  "lap",   "finish"};
    return names[static_cast<int>(kind)];
}

std::string_view stateName(RaceState state) {
    switch (state) {
        case RaceState::count: return "count";
        case RaceState::race: return "race";
        case RaceState::done: return "done";
    }
    return "count";
}

std::optional<RaceState> stateFromName(std::string_view name) {
    for (RaceState s : {RaceState::count, RaceState::race, RaceState::done})
        if (stateName(s) == name) return s;
    return std::nullopt;
}

Race::Race(TrackDef trackDef, Perks levels) : Race(trackDef, generateTrack(trackDef), levels) {}

Race::Race(TrackDef trackDef, std::vector<Segment> road, Perks levels)
    : def(std::move(trackDef)), laps(def.laps), rng(def.seed ^ raceSeedMix), perks(levels), segs_(std::move(road)) {
    length = segmentLength * static_cast<double>(segs_.size());
    events.reserve(64);
    rockSegsBefore_.assign(2 * segs_.size() + 1, 0);
    for (std::size_t i = 0; i < 2 * segs_.size(); ++i) {
        bool rock = false;
        for (const TrackObject& o : segs_[i % segs_.size()].objs) rock = rock || o.kind == ObjectKind::rock;
        rockSegsBefore_[i + 1] = rockSegsBefore_[i] + (rock ? 1 : 0);
    }
    for (const Segment& s : segs_)
        crystalCount_ += static_cast<int>(std::count_if(s.objs.begin(), s.objs.end(),
                                                        [](const TrackObject& o) { return o.kind == ObjectKind::crystal; }));
    lapTimes.reserve(static_cast<std::size_t>(std::max(laps, 0)));  // a lap line never allocates
    if (def.rivalPace > 0) {
        cars.reserve(rivalRoster.size());
        for (const RivalInfo& info : rivalRoster) {
            const int n = info.id;
            Rival rival;
            rival.id = n;
            rival.name = std::string(info.name);
            rival.color = std::string(info.color);
            rival.z = (5 - n) * 600 + 400;
            rival.x = laneX[n % 3];
            rival.targetX = rival.x;
            rival.pace = def.rivalPace * (1 + (n - 2) * 0.012);
            cars.push_back(std::move(rival));
        }
    }
}

double Race::maxSpeed() const { return baseMaxSpeed * (1 + 0.035 * perks.engine); }

std::size_t Race::segIndex(double z) const {
    const long long n = static_cast<long long>(segs_.size());
    long long i = static_cast<long long>(std::floor(z / segmentLength)) % n;
    if (i < 0) i += n;
    return static_cast<std::size_t>(i);
}

const Segment& Race::seg(double z) const { return segs_[segIndex(z)]; }

Segment& Race::seg(double z) { return const_cast<Segment&>(std::as_const(*this).seg(z)); }

int Race::lap() const { return std::min(laps, static_cast<int>(std::floor(p.z / length)) + 1); }

double Race::finishZ() const { return laps * length; }

// Ties go to the player: equal finishing times and equal distances count in the player's favour.
int Race::place() const {
    int ahead = 0;
    for (const Rival& rival : cars) {
        if (rival.finished > 0) {
            if (p.finished == 0 || rival.finished < p.finished) ++ahead;
        } else if (rival.z > p.z) {
            ++ahead;
        }
    }
    return 1 + ahead;
}

bool Race::useBoost() {
    if (state != RaceState::race || p.boost < 0.2 || p.boostT > 0) return false;
    p.boostT = p.boost * 3.2 * (1 + 0.1 * perks.booster);
    p.boost = 0;
    emit(EventKind::boost);
    return true;
}

void Race::update(double dt, const RaceInput& input) {
    if (state == RaceState::count) {
        count -= dt;
        if (count <= 0) {
            state = RaceState::race;
            emit(EventKind::go);
        }
        return;  // the clock, the player and the rivals stand still during the countdown
    }
    t += dt;
    if (p.finished == 0) stepPlayer(dt, input);
    for (Rival& rival : cars) stepRival(rival, dt);
    if (p.finished != 0) state = RaceState::done;
}

void Race::stepPlayer(double dt, const RaceInput& input) {
    const double r = maxSpeed();
    const Segment& ahead = seg(p.z + segmentLength);
    const double a = p.speed / r;
    const double steer = std::clamp(input.steer, -1.0, 1.0);
    steerNow = steer;

    p.x += steer * dt * 2.4 * a * (1 + 0.08 * perks.wings);
    p.x -= dt * 2 * a * a * ahead.curve * curvePush;  // bends push outward

    // Leaning hard into a sharp bend, against its push, drifts and charges the boost meter.
    p.drift = 0;
    const bool leaning = std::abs(steer) > 0.65 && std::abs(ahead.curve) > 2 && (steer > 0) == (ahead.curve > 0);
    if (leaning && std::abs(p.x) < 1 && a > 0.5) {
        p.drift = 1;
        p.boost = std::min(1.0, p.boost + dt * 0.16 * (1 + 0.1 * perks.booster));
    }
    if (input.boost) useBoost();

    double target = r;
    if (p.boostT > 0) {
        p.boostT -= dt;
        target *= 1.35;
    }
    if (p.ringT > 0) {
        p.ringT -= dt;
        target *= 1.18;
    }
    if (p.crashT > 0) p.crashT -= dt;
    const bool offRoad = std::abs(p.x) > 1;
    if (offRoad) target = std::min(target, 0.45 * r);
    if (p.speed < target) {
        p.speed = std::min(target, p.speed + dt * r / (p.crashT > 0 ? 3 : 2.2));
    } else {
        p.speed = std::max(target, p.speed - dt * r * (offRoad ? 1.1 : 0.6));
    }
    p.x = std::clamp(p.x, -1.9, 1.9);

    for (TrackObject& o : seg(p.z + lookAhead).objs) {
        if (o.taken || std::abs(o.x) > 1.2 || std::abs(p.x - o.x) > (0.3 + hitRadius(o.kind)) / 2) continue;
        switch (o.kind) {
            case ObjectKind::rock:
                // A rock is never taken; right after a hit further contacts are ignored.
                if (p.crashT <= 0.3) {
                    p.speed *= 0.3 + 0.09 * perks.hull;
                    p.crashT = 0.9;
                    ++p.hits;
                    emit(EventKind::crash);
                }
                break;
            case ObjectKind::crystal:
                o.taken = true;
                ++p.crystals;
                ++p.coins;
                p.boost = std::min(1.0, p.boost + 0.1 * (1 + 0.1 * perks.booster));
                emit(EventKind::crystal, o.x);
                break;
            case ObjectKind::ring:
            case ObjectKind::pad:
                o.taken = true;
                p.ringT = o.kind == ObjectKind::ring ? 1.4 : 1;
                emit(o.kind == ObjectKind::ring ? EventKind::ring : EventKind::pad);
                break;
            default: break;
        }
    }

    for (const Rival& rival : cars) {
        const double gap = rival.z - p.z;
        if (gap > 0 && gap < 240 && std::abs(rival.x - p.x) < 0.27 && p.speed > rival.speed) {
            p.speed = 0.95 * rival.speed;
            emit(EventKind::bump);
        }
    }

    const double lapBefore = std::floor(p.z / length);
    p.z += p.speed * dt;
    if (std::floor(p.z / length) > lapBefore) {
        lapTimes.push_back(t);
        emit(EventKind::lap);
    }
    if (p.z >= finishZ()) {
        p.finished = t;
        p.place = place();  // before the rivals move in this step
        state = RaceState::done;
        emit(EventKind::finish);
    }
}

// Whether a rock lies within reach of the lateral position in the next 25 segments.
bool Race::laneBlocked(double z, double lateral) const {
    // The segments looked at lie between those at the first and the last distance: when none of
    // them holds a rock, no lane is blocked.
    const double first = std::floor((z + segmentLength) / segmentLength);
    const double last = std::floor((z + segmentLength * 25) / segmentLength);
    const auto span = static_cast<std::size_t>(last - first);
    const std::size_t start = segIndex(z + segmentLength);
    if (span < segs_.size() && rockSegsBefore_[start + span + 1] == rockSegsBefore_[start]) return false;
    for (int ahead = 1; ahead <= 25; ++ahead) {
        for (const TrackObject& o : seg(z + segmentLength * ahead).objs)
            if (o.kind == ObjectKind::rock && std::abs(o.x - lateral) < 0.36) return true;
    }
    return false;
}

void Race::stepRival(Rival& rival, double dt) {
    if (rival.finished > 0) {
        rival.z += rival.speed * dt;
        return;
    }
    // Rivals slow in sharp bends only, and ignore the player's perks.
    const double bend = std::abs(seg(rival.z + segmentLength).curve);
    double target = baseMaxSpeed * rival.pace * (1 - std::max(0.0, bend - 3.5) * 0.07);
    if (p.finished == 0) {  // rubber band
        const double gap = (rival.z - p.z) / length;
        if (gap > 0.12) target *= 0.97;
        else if (gap < -0.12) target *= 1.04;
    }
    if (rival.speed < target) {
        rival.speed = std::min(target, rival.speed + dt * baseMaxSpeed / 2.4);
    } else {
        rival.speed = std::max(target, rival.speed - dt * baseMaxSpeed * 0.5);
    }
    rival.laneT -= dt;

    const bool reconsider = rival.laneT <= 0;
    if (reconsider || laneBlocked(rival.z, rival.targetX)) {
        std::array<double, 3> free{};
        std::size_t freeCount = 0;
        for (double lane : laneX)
            if (!laneBlocked(rival.z, lane)) free[freeCount++] = lane;
        if (freeCount > 0) {
            // Nearest first, equal distances in lane order: an insertion sort, since
            // std::stable_sort takes a heap buffer and a step must not allocate.
            for (std::size_t i = 1; i < freeCount; ++i)
                for (std::size_t j = i; j > 0 && std::abs(free[j] - rival.x) < std::abs(free[j - 1] - rival.x); --j)
                    std::swap(free[j], free[j - 1]);
            const bool second = reconsider && freeCount >= 2 && rng.chance(0.3);
            rival.targetX = free[second ? 1 : 0];
        }
        if (reconsider) rival.laneT = 2 + rng.range(0, 4);
    }

    const double step = 1.2 * dt;
    rival.x += std::clamp(rival.targetX - rival.x, -step, step);
    rival.z += rival.speed * dt;
    if (rival.z >= finishZ()) rival.finished = t;
}

RaceSnapshotData Race::snapshot() const {
    RaceSnapshotData data;
    data.track = def.index;
    data.t = t;
    data.state = state;
    data.count = count;
    data.p = p;
    data.cars = cars;
    for (const Segment& s : segs_)
        for (const TrackObject& o : s.objs)
            if (o.taken) data.taken.push_back(o.id);
    data.laps = lapTimes;
    return data;
}

namespace {

// Bounds of a stored run's values: anything outside them was never written by a race.
constexpr double maxRaceSeconds = 24 * 3600;
constexpr double maxStoredSpeed = 2 * baseMaxSpeed;  // above boost and ring together at the best engine
constexpr double maxDistance = maxStoredSpeed * maxRaceSeconds;
constexpr double maxTimer = 5;  // s; the longest boost lasts 4.48 s
constexpr int maxHits = 1000000;

// Finite and within [low, high]: NaN and the infinities fail every comparison or bound.
bool within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

std::optional<std::string_view> Race::snapshotFault(const RaceSnapshotData& data) const {
    if (data.v != 1) return "v";
    if (data.track != def.index) return "track";
    if (!within(data.t, 0, maxRaceSeconds)) return "t";
    if (!within(data.count, -1, 3)) return "count";
    const PlayerState& q = data.p;
    if (!within(q.z, 0, finishZ())) return "p.z";
    if (!within(q.x, -1.9, 1.9)) return "p.x";
    if (!within(q.speed, 0, maxStoredSpeed)) return "p.speed";
    if (!within(q.boost, 0, 1)) return "p.boost";
    for (double timer : {q.boostT, q.ringT, q.crashT})
        if (!within(timer, -maxTimer, maxTimer)) return "p.timers";
    if (q.coins < 0 || q.coins > crystalCount_ || q.crystals < 0 || q.crystals > crystalCount_) return "p.crystals";
    if (q.hits < 0 || q.hits > maxHits) return "p.hits";
    if (q.drift != 0 && q.drift != 1) return "p.drift";
    if (q.finished != 0) return "p.finished";  // a finished race is never stored
    const int field = static_cast<int>(cars.size()) + 1;
    if (q.place < 0 || q.place > field || q.best < 0 || q.best > field) return "p.place";
    if (data.cars.size() != cars.size()) return "cars";
    for (std::size_t i = 0; i < data.cars.size(); ++i) {
        const Rival& r = data.cars[i];
        if (r.id != cars[i].id) return "cars.id";
        if (!within(r.z, 0, maxDistance)) return "cars.z";
        if (!within(r.x, -1, 1) || !within(r.targetX, -1, 1)) return "cars.x";
        if (!within(r.speed, 0, maxStoredSpeed)) return "cars.speed";
        if (!within(r.pace, 0, 2)) return "cars.pace";
        if (!within(r.finished, 0, data.t)) return "cars.finished";
        if (!within(r.laneT, -maxTimer, 6)) return "cars.laneT";
    }
    if (data.laps.size() >= static_cast<std::size_t>(std::max(laps, 1))) return "laps";
    double previous = 0;
    for (double lapTime : data.laps) {
        if (!within(lapTime, previous, data.t)) return "laps";
        previous = lapTime;
    }
    return std::nullopt;
}

// A boost, ring or crash running at the time of the snapshot is lost; the meter is kept, and a
// race stored mid-flight resumes at half its speed.
bool Race::restore(const RaceSnapshotData& data) {
    if (snapshotFault(data)) return false;
    t = data.t;
    state = data.state == RaceState::done ? RaceState::race : data.state;
    count = data.count;
    p = data.p;
    p.boostT = p.ringT = p.crashT = 0;
    p.speed = data.state == RaceState::race ? data.p.speed / 2 : 0;
    cars = data.cars;
    lapTimes = data.laps;
    std::vector<int> taken = data.taken;
    std::sort(taken.begin(), taken.end());
    for (Segment& s : segs_)
        for (TrackObject& o : s.objs) o.taken = std::binary_search(taken.begin(), taken.end(), o.id);
    return true;
}

void runRivalsHome(Race& race, double maxSeconds) {
    if (race.p.finished == 0) return;
    auto racing = [&race] {
        return std::any_of(race.cars.begin(), race.cars.end(), [](const Rival& r) { return r.finished == 0; });
    };
    for (double ran = 0; ran < maxSeconds && racing(); ran += tickSeconds) race.update(tickSeconds, {});
    race.events.clear();
}

}  // namespace zl
