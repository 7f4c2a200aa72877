// The automatic pilot: scores the three lanes down the road, steers toward the best while
// balancing the push of the bend, leans into sharp bends to drift, and boosts when clear.
#include "race/bot.h"

#include <algorithm>
#include <cmath>

namespace zl {

namespace {

// Scores of the three lanes, in laneX order: one pass down the road serves all three, each
// lane's terms added in the same order as a pass of its own would.
std::array<double, 3> laneScores(const Race& race, int look) {
    const PlayerState& p = race.p;
    std::array<double, 3> score{};
    for (std::size_t i = 0; i < laneX.size(); ++i)
        score[i] = -2 * std::abs(laneX[i] - p.x) - 0.5 * std::abs(laneX[i]);  // nearest lane, mildly the centre
    for (int j = 1; j <= look; ++j) {
        for (const TrackObject& o : race.seg(p.z + (j + 1) * segmentLength).objs) {
            if (o.taken) continue;
            for (std::size_t i = 0; i < laneX.size(); ++i) {
                if (std::abs(o.x - laneX[i]) > 0.3) continue;
                switch (o.kind) {
                    case ObjectKind::rock: score[i] -= 60 * (1 - double(j) / (look + 6)); break;  // nearer weighs more
                    case ObjectKind::crystal: score[i] += 2; break;
                    case ObjectKind::ring:
                    case ObjectKind::pad: score[i] += 6; break;
                    default: break;
                }
            }
        }
    }
    return score;
}

bool wayClear(const Race& race) {
    const PlayerState& p = race.p;
    for (int j = 1; j <= 29; ++j) {
        const Segment& s = race.seg(p.z + j * segmentLength);
        if (std::abs(s.curve) > 3.5) return false;
        for (const TrackObject& o : s.objs)
            if (o.kind == ObjectKind::rock && std::abs(o.x - p.x) < 0.5) return false;
    }
    return true;
}

}  // namespace

RaceInput botInput(const Race& race, double skill, const std::function<double()>& random) {
    const PlayerState& p = race.p;
    const int look = static_cast<int>(std::floor(10 + 22 * skill + 0.5));
    const double a = p.speed / race.maxSpeed();

    double chosen = laneX[0];
    double best = 0;
    const std::array<double, 3> scores = laneScores(race, look);
    for (std::size_t i = 0; i < laneX.size(); ++i) {
        const double score = scores[i] + (random() - 0.5) * (1 - skill) * 30;
        if (i == 0 || score > best) {
            best = score;
            chosen = laneX[i];
        }
    }

    // 0.25 × a × curve balances the bend's push at wings level 0; 1.05 leans a little further in.
    const Segment& ahead = race.seg(p.z + segmentLength);
    double steer = 4 * (chosen - p.x) + a * ahead.curve * 0.25 * 1.05;
    if (std::abs(ahead.curve) > 2.5 && skill > 0.5 && std::abs(p.x) < 0.8)
        steer = std::copysign(std::max(std::abs(steer), 0.7), ahead.curve);
    steer += (random() - 0.5) * (1 - skill) * 0.8;

    return {std::clamp(steer, -1.0, 1.0), p.boost > 0.55 && wayClear(race)};
}

}  // namespace zl
