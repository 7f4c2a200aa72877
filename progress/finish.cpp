// The finish's bookkeeping over the save data.
#include "progress/finish.h"

#include <algorithm>
#include <limits>
#include <string>

namespace zl {

// Turns a finished race into what the results need: the order of the ships, the player's lap
// times, and the save data with the race booked in. recordFinish changes its own copy of the save
// and hands it back, so nothing lasts until the caller stores it. It leaves the result's standings
// and laps empty; standings and lapSplits work them out separately. Without rivals, standings
// returns nothing, not even the player's line.
std::vector<Standing> standings(const Race& race) {
    if (race.cars.empty()) return {};
    struct Entry {
        Standing line;
        double z;
    };
    std::vector<Entry> field{{{"You", "", race.p.finished, true}, race.p.z}};
    for (const Rival& r : race.cars) field.push_back({{r.name, r.color, r.finished, false}, r.z});
    // The player comes first, so a stable sort leaves a tie in the player's favour.
    auto key = [](const Entry& e) {
        return e.line.time > 0 ? e.line.time : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(field.begin(), field.end(), [&key](const Entry& a, const Entry& b) {
        // Ships still racing all have an infinite key, so they fall behind the finishers and tie
        // with each other. A time of 61.2 comes first, then the unfinished ship at z 950, then the
        // one at z 900.
        if (key(a) != key(b)) return key(a) < key(b);
        return a.line.time == 0 && a.z > b.z;  // only ships still racing go by distance
    });
    std::vector<Standing> out;
    for (Entry& e : field) out.push_back(std::move(e.line));
    return out;
}

// The line times run on from the start of the race, so 30, 62 and 95 give laps of 30, 32 and 33.
std::vector<double> lapSplits(const std::vector<double>& lineTimes) {
    std::vector<double> laps;
    double previous = 0;
    for (double t : lineTimes) {
        laps.push_back(t - previous);
        previous = t;
    }
    return laps;
}

int seasonPoints(int place, bool daily) {
    int points = place == 1 ? 8 : place <= 3 ? 5 : 3;
    return points + (daily ? 4 : 0);
}

FinishOutcome recordFinish(SaveData save, const TrackDef& def, const PlayerState& player, std::string_view today) {
    const bool daily = def.index < 0;
    const int place = player.place;
    const double time = player.finished;  // race seconds, unrounded
    bool best = false;
    bool newTrack = false;
    int coins = 0;
    if (daily) {
        if (save.daily.day != today) {
            save.daily.day = std::string(today);
            save.daily.best = 0;
            save.daily.plays = 0;
        }
        addCount(save.daily.plays, 1);
        if (save.daily.best == 0 || time < save.daily.best) {  // the first finish of a day is a best
            save.daily.best = time;
            best = true;
        }
        // The daily sprint pays just the coins picked up, and leaves the places, track times and
        // wins alone.
        coins = player.coins;
    } else {
        const int index = def.index;
        coins = coinsForPlace(place) + player.coins;
        auto prev = save.place.find(index);
        if (prev == save.place.end() || place < prev->second) {
            // Worked out before the store below, which overwrites the place that prev refers to.
            // Going from 5th to 3rd opens a track; going from 3rd to 1st does not, nor does the
            // last track.
            newTrack = place <= 3 && (prev == save.place.end() || prev->second > 3) && index < trackCount - 1;
            save.place[index] = place;
        }
        auto stored = save.time.find(index);
        if (stored == save.time.end() || time < stored->second) {
            best = stored != save.time.end();  // a first finish records its time without announcing it
            save.time[index] = time;
        }
        if (place == 1) addCount(save.wins, 1);
    }
    addCount(save.coins, coins);
    addCount(save.crystals, player.crystals);
    // The values follow the field order of RaceResult. save.daily.best has to be read here, before
    // save is moved away.
    RaceResult result{def, place, time, coins, player.crystals, player.hits, best, daily, save.daily.best, newTrack};
    return {std::move(save), result, seasonPoints(place, daily)};
}

}  // namespace zl
