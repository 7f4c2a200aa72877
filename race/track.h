// The road of one race: segments 200 world units long with their bend, heights and objects,
// generated from a TrackDef's seed. Tracks are never stored; they are regenerated whenever a
// race is created, so generateTrack draws from SeededRandom in one fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "race/catalogue.h"

namespace zl {

inline constexpr double segmentLength = 200;                 // world units
inline constexpr std::array<double, 3> laneX{-0.62, 0, 0.62};  // lane centres, road half-widths

enum class ObjectKind : std::uint8_t { rock, crystal, ring, pad, cloud, island, pillar };
inline constexpr int objectKindCount = 7;

std::string_view kindName(ObjectKind kind);  // "rock", "crystal", ...
bool isPickup(ObjectKind kind);              // crystal, ring, pad
bool isScenery(ObjectKind kind);             // cloud, island, pillar

struct TrackObject {
    int id = 0;  // unique within the track, from 1 in order of creation (gaps allowed)
    ObjectKind kind = ObjectKind::rock;
    double x = 0;  // lateral position, road half-widths
    bool taken = false;
};

struct Segment {
    int i = 0;
    double curve = 0;  // bend strength; > 0 bends right (toward +x)
    double y1 = 0;     // road height at the start, world units
    double y2 = 0;     // road height at the end; equals the next segment's y1
    std::vector<TrackObject> objs;  // farthest from the centre line first
};

std::vector<Segment> generateTrack(const TrackDef& def);

}  // namespace zl
