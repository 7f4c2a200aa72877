// The finish's bookkeeping over the save data.
#include "progress/finish.h"

#include <string>

namespace zl {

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
        coins = player.coins;
    } else {
        const int index = def.index;
        coins = coinsForPlace(place) + player.coins;
        auto prev = save.place.find(index);
        if (prev == save.place.end() || place < prev->second) {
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
    RaceResult result{def, place, time, coins, player.crystals, player.hits, best, daily, save.daily.best, newTrack};
    return {std::move(save), result, seasonPoints(place, daily)};
}

}  // namespace zl
