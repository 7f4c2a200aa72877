// The catalogue's tables and the two TrackDef rules (catalogue track, daily sprint).
#include "race/catalogue.h"

#include <algorithm>

namespace zl {

// Constant tables plus functions that derive a TrackDef from an index or a day key, keeping no
// state between calls. trackDef reads trackNames and rivalPaceTable by the same index, and the
// region is that index divided by three, so reordering one table means reordering the others.
// dailyTrackDef reads no table: it hashes the key into both the seed and the region.
const std::array<Region, regionCount> regions{{
    {"Dawn Skies", {"#ff9e7a", "#ffd3a1", "#7fb6e8"}, "#ffe9de", {"#3a3f6b", "#343963"}, {"#ffb347", "#fff4dd"},
     "#ffd9c0"},
    {"Crystal Isles", {"#5fd3e0", "#b9f2ef", "#3c8fd1"}, "#e8fffd", {"#264a66", "#22425c"}, {"#5cf0ff", "#ffffff"},
     "#c4f3f2"},
    {"Storm Front", {"#2b2f5e", "#5a4c8f", "#1b1d3d"}, "#8c86b8", {"#2a2240", "#251e39"}, {"#c79bff", "#f1e6ff"},
     "#5a5590"},
    {"Starlight Run", {"#0d1030", "#2a2470", "#05061a"}, "#5a5aa0", {"#1c1f3e", "#181a36"}, {"#ffd56b", "#fff6cf"},
     "#2b2c66"},
}};

const std::array<std::string_view, trackCount> trackNames{
    "Sunrise Loop", "Cloud Harbor", "Amber Spiral",   "Prism Bay",   "Glass Reef",  "Tide Gate",
    "Thunder Pass", "Rain Spire",   "Lightning Coil", "Comet Trail", "Moon Ribbon", "Star Crown",
};

// Deliberately not a smooth ramp: each track's rivals were tuned by hand.
const std::array<double, trackCount> rivalPaceTable{
    0.975, 1.092, 1.01, 1.131, 1.123, 1.1, 1.116, 1.209, 1.137, 1.241, 1.231, 1.225,
};

// The Race constructor derives the start from the id: 0 begins farthest ahead at z 3400 with the
// lowest pace, 4 at z 1000 with the highest.
const std::array<RivalInfo, rivalCount> rivalRoster{{
    {0, "Kestrel", "#ff5d4f"},
    {1, "Nimbus", "#43cf6b"},
    {2, "Vela", "#ffc93c"},
    {3, "Orrin", "#a46cff"},
    {4, "Zephyr", "#ff6fcf"},
}};

TrackDef trackDef(int index) {
    const int i = std::clamp(index, 0, trackCount - 1);
    const double d = double(i) / (trackCount - 1);  // place in the difficulty ramp, 0..1
    const int k = i % tracksPerRegion;              // place within the region
    TrackDef def;
    def.index = i;
    def.region = i / tracksPerRegion;
    def.name = std::string(trackNames[i]);
    def.laps = trackLaps;
    def.seed = static_cast<std::uint32_t>(1013 + i * 7919);
    // The k term makes each region start a little easier than the last one ended: track 2 gets
    // 0.48, track 3 gets 0.45, and track 11 peaks at 0.93.
    def.curviness = 0.3 + 0.55 * d + 0.04 * k;
    def.hills = 0.2 + 0.6 * d;
    def.rocks = 1 + 2 * d + 0.25 * k;
    def.rivalPace = rivalPaceTable[i];
    return def;
}

TrackDef dailyTrackDef(std::string_view dayKey) {
    // 32-bit FNV-1a of "zephlark-" + the date key: the same road for every player that day.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::string_view text) {
        // Unsigned bytes keep characters above 127 from sign-extending into the hash, and the
        // product wraps modulo 2^32.
        for (unsigned char c : text) {
            h ^= c;
            h *= 16777619u;
        }
    };
    mix("zephlark-");
    mix(dayKey);
    TrackDef def;
    def.index = -1;
    def.region = static_cast<int>(h % regionCount);
    def.name = "Daily sprint";
    def.laps = 2;
    def.seed = h;
    def.curviness = 0.6;
    def.hills = 0.5;
    def.rocks = 3;
    def.rivalPace = 0;
    return def;
}

std::string_view ordinalSuffix(long long n) {
    // The remainder of a negative n is negative, so it is shifted into 0..99: -1 becomes 99 and
    // gives "th". Two digits are kept so that 112 is caught as 12 before its last digit is looked
    // at.
    const long long m100 = ((n % 100) + 100) % 100;
    if (m100 >= 11 && m100 <= 13) return "th";
    switch (m100 % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

std::string ordinal(long long n) { return std::to_string(n) + std::string(ordinalSuffix(n)); }

}  // namespace zl
