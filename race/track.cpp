// The track generator. Every draw from SeededRandom happens in one fixed order: a stored run
// refers to regenerated objects by id, and every player's daily sprint must be the same road,
// so one extra or missing draw would change the whole rest of the track.
#include "race/track.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "race/random.h"

namespace zl {

std::string_view kindName(ObjectKind kind) {
    static constexpr std::array<std::string_view, objectKindCount> names{"rock",  "crystal", "ring",  "pad",
                                                                         "cloud", "island",  "pillar"};
    return names[static_cast<int>(kind)];
}

bool isPickup(ObjectKind kind) {
    return kind == ObjectKind::crystal || kind == ObjectKind::ring || kind == ObjectKind::pad;
}

bool isScenery(ObjectKind kind) {
    return kind == ObjectKind::cloud || kind == ObjectKind::island || kind == ObjectKind::pillar;
}

namespace {

// The series of cos (first 1) or sin (first x) at |x| <= pi/4, where nine terms take it to far
// below a double's last bit.
double series(double x, double first, int firstPower) {
    double term = first, sum = 0;
    for (int k = firstPower; k < firstPower + 18; k += 2) {
        sum += term;
        term *= -x * x / ((k + 1) * (k + 2));
    }
    return sum;
}

// cos(p * pi) from additions and multiplications alone, whose results IEEE arithmetic fixes to the
// bit: the C libraries' cosines may differ in the last bit between builds, and the road must not.
// Exact at whole and half turns, so eased stretches start and end exactly level.
double cosOfHalfTurns(double p) {
    p = std::abs(p);
    p -= 2 * std::floor(p / 2);  // one period: 0..2
    if (p > 1) p = 2 - p;        // cos is even about a half turn
    if (p <= 0.25) return series(p * std::numbers::pi, 1, 0);
    if (p >= 0.75) return -series((1 - p) * std::numbers::pi, 1, 0);
    const double y = (p - 0.5) * std::numbers::pi;  // cos(p * pi) = -sin(y)
    return -series(y, y, 1);
}

double ease(double a, double b, double p) { return a + (b - a) * (0.5 - cosOfHalfTurns(p) / 2); }

class TrackBuilder {
public:
    explicit TrackBuilder(std::vector<Segment>& segs) : segs_(segs) {}

    // One bend (or straight) with one eased height change. Counts may be fractional: the loops
    // run while j < count, while the easing fractions keep the fractional values.
    void section(double enter, double hold, double leave, double curve, double height) {
        const double y0 = segs_.empty() ? 0 : segs_.back().y2;
        const double yEnd = y0 + height * segmentLength;
        const double total = enter + hold + leave;
        int k = 0;
        auto add = [&](double c) {
            ++k;
            Segment s;
            s.i = static_cast<int>(segs_.size());
            s.curve = c;
            s.y1 = segs_.empty() ? 0 : segs_.back().y2;
            s.y2 = ease(y0, yEnd, k / total);
            segs_.push_back(std::move(s));
        };
        for (int j = 0; j < enter; ++j) add(ease(0, curve, j / enter));
        for (int j = 0; j < hold; ++j) add(curve);
        for (int j = 0; j < leave; ++j) add(ease(curve, 0, j / leave));
    }

    double height() const { return segs_.empty() ? 0 : segs_.back().y2; }

private:
    std::vector<Segment>& segs_;
};

void addRoad(const TrackDef& def, SeededRandom& rng, std::vector<Segment>& segs) {
    const std::size_t target = 1100 + 120 * static_cast<std::size_t>(def.region);
    segs.reserve(target + 300);  // the last piece passes the target by at most 169; 130 close the loop
    TrackBuilder road(segs);
    road.section(0, 50, 0, 0, 0);
    const double cv = def.curviness;
    const double hl = def.hills;
    while (segs.size() < target) {
        const bool sharp = rng.chance(cv * 0.6);
        const double magnitude = sharp ? 4 + rng.range(0, 1.2) : 1.5 + rng.range(0, 2) * cv;
        double curve = 0;
        if (!rng.chance(0.15 + (1 - cv) * 0.3)) curve = magnitude * (rng.chance(0.5) ? 1 : -1);
        const double height = rng.chance(hl) ? rng.range(-40, 40) * hl : 0;
        const double len = rng.integer(20, 50);
        if (rng.chance(cv * 0.35)) {
            road.section(len / 2, len / 2, len / 2, curve, height / 2);
            road.section(len / 2, len / 2, len / 2, -curve, height / 2);
        } else {
            const double hold = rng.integer(20, 70);
            road.section(len, hold, len, curve, height);
        }
    }
    road.section(30, 40, 30, 0, -road.height() / segmentLength);
    road.section(0, 30, 0, 0, 0);
}

void addObjects(const TrackDef& def, SeededRandom& rng, std::vector<Segment>& segs, int& nextId) {
    const int n = static_cast<int>(segs.size());
    auto add = [&](int segment, ObjectKind kind, double x) { segs[segment].objs.push_back({nextId++, kind, x, false}); };

    std::array<int, 3> lastRock{-99, -99, -99};
    for (int r = 60; r < n - 20; ++r) {
        if (rng.chance(def.rocks / 100)) {
            // A lane takes a rock only 7 segments after its last one, and never when it is the
            // only lane that has been free of rocks for more than 25.
            int openCount = 0;
            for (int last : lastRock) openCount += r - last > 25 ? 1 : 0;
            std::array<int, 3> allowed{};
            std::size_t allowedCount = 0;
            for (int lane = 0; lane < 3; ++lane) {
                const int gap = r - lastRock[lane];
                if (gap > 6 && !(gap > 25 && openCount <= 1)) allowed[allowedCount++] = lane;
            }
            if (allowedCount > 0) {
                const int lane = rng.pick(std::span<const int>(allowed.data(), allowedCount));
                lastRock[lane] = r;
                add(r, ObjectKind::rock, laneX[lane] + rng.range(-0.08, 0.08));
            }
        }
        if (r % 90 == 30) {
            const int lane = rng.integer(0, 2);
            for (int j = 0; j <= 6 && r + 4 * j < n - 20; ++j) add(r + 4 * j, ObjectKind::crystal, laneX[lane]);
        }
        if (r % 170 == 85) add(r, ObjectKind::ring, laneX[rng.integer(0, 2)]);
        if (r % 230 == 140 && std::abs(segs[r].curve) < 1) add(r, ObjectKind::pad, laneX[rng.integer(0, 2)]);
    }
}

void addScenery(SeededRandom& rng, std::vector<Segment>& segs, int& nextId) {
    const int n = static_cast<int>(segs.size());
    for (int e = 0; e < n; e += rng.integer(6, 14)) {
        const double side = rng.chance(0.5) ? 1 : -1;
        const double v = rng.next();
        const ObjectKind kind = v < 0.45 ? ObjectKind::cloud : v < 0.8 ? ObjectKind::island : ObjectKind::pillar;
        segs[e].objs.push_back({nextId++, kind, side * rng.range(1.6, 4.2), false});
    }
}

// Pickups too close to a rock of their segment go; then each segment is ordered farthest from
// the centre line first, the order in which the renderer draws back to front.
void settleSegments(std::vector<Segment>& segs) {
    std::vector<double> rocks;
    for (Segment& s : segs) {
        rocks.clear();
        for (const TrackObject& o : s.objs)
            if (o.kind == ObjectKind::rock) rocks.push_back(o.x);
        std::erase_if(s.objs, [&](const TrackObject& o) {
            return isPickup(o.kind) &&
                   std::any_of(rocks.begin(), rocks.end(), [&](double x) { return std::abs(x - o.x) < 0.3; });
        });
        std::stable_sort(s.objs.begin(), s.objs.end(),
                         [](const TrackObject& a, const TrackObject& b) { return std::abs(a.x) > std::abs(b.x); });
    }
}

}  // namespace

std::vector<Segment> generateTrack(const TrackDef& def) {
    SeededRandom rng(def.seed);
    std::vector<Segment> segs;
    int nextId = 1;
    addRoad(def, rng, segs);
    addObjects(def, rng, segs, nextId);
    addScenery(rng, segs, nextId);
    settleSegments(segs);
    return segs;
}

}  // namespace zl
