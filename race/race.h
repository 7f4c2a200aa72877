// Race: the whole of a race's rules. One object per race owns the generated track, the
// player's ship, the rivals, the countdown, the clock, laps, placing and the events the rest
// of the game reacts to. It knows nothing of screens, sound, storage, clocks or input devices:
// each update advances it by one small step with one RaceInput.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "race/catalogue.h"
#include "race/random.h"
#include "race/track.h"

namespace zl {

inline constexpr double roadHalfWidth = 2000;  // world units per unit of x
inline constexpr double baseMaxSpeed = 12000;  // world units per second without perks
inline constexpr double curvePush = 0.3;
inline constexpr double lookAhead = 300;  // the ship touches objects this far ahead of its z
inline constexpr std::uint32_t raceSeedMix = 0x5BD1E995u;
// The race's fixed step: a run is the same run only when every build advances it by this tick.
inline constexpr double tickSeconds = 1.0 / 60;

double hitRadius(ObjectKind kind);

struct Perks {
    int engine = 0;   // top speed × (1 + 0.035 × level)
    int wings = 0;    // steering × (1 + 0.08 × level)
    int booster = 0;  // boost duration and charge × (1 + 0.1 × level)
    int hull = 0;     // a rock hit keeps 0.3 + 0.09 × level of the speed

    bool operator==(const Perks&) const = default;
};

// The perks by their ids, in the garage's order; each has levels 0..maxPerkLevel.
inline constexpr int maxPerkLevel = 4;
struct PerkSlot {
    std::string_view id;
    int Perks::*level;
};
inline constexpr std::array<PerkSlot, 4> perkSlots{{
    {"engine", &Perks::engine},
    {"wings", &Perks::wings},
    {"booster", &Perks::booster},
    {"hull", &Perks::hull},
}};
const PerkSlot* findPerkSlot(std::string_view id);  // nullptr for an unknown id

struct PlayerState {
    double z = 0;       // distance travelled, world units (grows over the laps)
    double x = 0;       // lateral position, kept within -1.9..1.9
    double speed = 0;   // world units per second
    double boost = 0;   // boost meter 0..1
    double boostT = 0;  // boost time left, s
    double ringT = 0;   // ring or pad time left, s
    double crashT = 0;  // crash time left, s
    int coins = 0;
    int crystals = 0;
    int hits = 0;
    int drift = 0;        // 1 while drifting in this step
    double finished = 0;  // race time at the finish; 0 while racing
    int place = 0;        // final place, set at the finish
    int best = 0;         // always 0; carried in stored snapshots

    bool operator==(const PlayerState&) const = default;
};

struct Rival {
    int id = 0;  // roster position
    std::string name{};
    std::string color{};
    double z = 0;
    double x = 0;
    double targetX = 0;
    double speed = 0;
    double pace = 0;  // cruising speed / baseMaxSpeed
    double finished = 0;
    double laneT = 0;  // time until the next lane choice, s

    bool operator==(const Rival&) const = default;
};

struct RaceInput {
    double steer = 0;  // -1..1, negative toward -x
    bool boost = false;

    bool operator==(const RaceInput&) const = default;
};

enum class EventKind : std::uint8_t { go, boost, crash, crystal, ring, pad, bump, lap, finish };
inline constexpr int eventKindCount = 9;
std::string_view eventName(EventKind kind);

struct RaceEvent {
    EventKind kind;
    double x = 0;  // the crystal's x for "crystal"
};

enum class RaceState : std::uint8_t { count, race, done };
std::string_view stateName(RaceState state);
std::optional<RaceState> stateFromName(std::string_view name);

struct RaceSnapshotData {
    int v = 1;
    int track = 0;  // TrackDef index; -1 for the daily sprint
    double t = 0;
    RaceState state = RaceState::count;
    double count = 3;
    PlayerState p;
    std::vector<Rival> cars;
    std::vector<int> taken;  // ids of taken objects, in track order
    std::vector<double> laps;
    std::optional<std::string> day;  // added by the race controller for the daily sprint

    bool operator==(const RaceSnapshotData&) const = default;
};

class Race {
public:
    explicit Race(TrackDef def, Perks perks = {});
    // A race on a road laid by the caller instead of the generated one (test fixtures).
    Race(TrackDef def, std::vector<Segment> road, Perks perks = {});

    double maxSpeed() const;
    // The road is read-only from outside: the race keeps facts derived from it.
    const std::vector<Segment>& road() const { return segs_; }
    const Segment& seg(double z) const;
    int lap() const;
    double finishZ() const;
    int place() const;
    bool useBoost();
    void update(double dt, const RaceInput& input);
    RaceSnapshotData snapshot() const;
    // The first member of a stored run that does not fit this race (wrong track, a value that is
    // not finite or out of its range, a rival roster that is not this race's); none: it fits.
    std::optional<std::string_view> snapshotFault(const RaceSnapshotData& data) const;
    // Puts the race into the stored state; a run with a fault is refused and changes nothing.
    [[nodiscard]] bool restore(const RaceSnapshotData& data);

    TrackDef def;
    double length = 0;  // world units
    int laps = 0;
    double t = 0;      // race clock, s
    double count = 3;  // countdown left, s
    RaceState state = RaceState::count;
    PlayerState p;
    std::vector<Rival> cars;  // roster order; empty without rivals
    std::vector<double> lapTimes;
    double steerNow = 0;
    SeededRandom rng;
    std::vector<RaceEvent> events;  // appended by the race, emptied by its consumer
    Perks perks;

private:
    std::vector<Segment> segs_;
    Segment& seg(double z);
    std::size_t segIndex(double z) const;  // floor(z / segmentLength) wrapped into 0..N-1
    void stepPlayer(double dt, const RaceInput& input);
    void stepRival(Rival& rival, double dt);
    bool laneBlocked(double z, double lateral) const;
    // Segments holding a rock among the first i, over two laps: the rocks are fixed once the
    // track is generated, so a rival can skip a stretch of road with no rock at all.
    std::vector<int> rockSegsBefore_;
    int crystalCount_ = 0;  // crystals on the road: a stored run can have collected no more
    void emit(EventKind kind, double x = 0) { events.push_back({kind, x}); }
};

// Runs a race whose player is over the line on, tick by tick with no input, until every rival is
// over it too or maxSeconds of race time have passed: the rivals' real finish times, undrawn.
void runRivalsHome(Race& race, double maxSeconds);

}  // namespace zl
