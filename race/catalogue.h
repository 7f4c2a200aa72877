// The fixed catalogue: regions, the twelve tracks, the rival roster, and the rule that
// turns a UTC date into the daily sprint. Holds no state; the same index or date always
// gives the same TrackDef, bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/calendar.h"  // utcDayKey, the day key of the daily sprint

namespace zl {

struct TrackDef {
    int index = 0;          // 0..11; -1 for the daily sprint
    int region = 0;         // 0..3
    std::string name;
    int laps = 3;           // 3 on catalogue tracks, 2 on the daily sprint
    std::uint32_t seed = 0; // seed of the track generator
    double curviness = 0;   // 0..1
    double hills = 0;       // 0..1
    double rocks = 0;       // expected rocks per 100 segments
    double rivalPace = 0;   // rivals' cruising speed / baseMaxSpeed; 0: no rivals

    bool operator==(const TrackDef&) const = default;
};

struct Region {
    std::string_view name;
    std::array<std::string_view, 3> sky;  // 0: at 55 % of the height, 1: bottom, 2: top
    std::string_view cloud;
    std::array<std::string_view, 2> road;  // alternating stripes
    std::array<std::string_view, 2> rail;
    std::string_view fog;
};

struct RivalInfo {
    int id;
    std::string_view name;
    std::string_view color;
};

inline constexpr int regionCount = 4;
inline constexpr int tracksPerRegion = 3;  // a region's tracks are consecutive indexes
inline constexpr int trackCount = regionCount * tracksPerRegion;
inline constexpr int trackLaps = 3;        // laps of a catalogue track

extern const std::array<Region, regionCount> regions;
extern const std::array<std::string_view, trackCount> trackNames;
extern const std::array<double, trackCount> rivalPaceTable;
inline constexpr int rivalCount = 5;
inline constexpr int shipCount = rivalCount + 1;  // the rivals and the player's ship
extern const std::array<RivalInfo, rivalCount> rivalRoster;

// The catalogue track of an index; an index outside 0..11 gives the nearer end of the catalogue.
TrackDef trackDef(int index);
TrackDef dailyTrackDef(std::string_view dayKey);
// "st", "nd", "rd" or "th" after n: 1st, 12th, 22nd, 113th.
std::string_view ordinalSuffix(long long n);
std::string ordinal(long long n);  // n with its suffix

}  // namespace zl
