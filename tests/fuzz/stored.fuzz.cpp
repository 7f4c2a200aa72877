// The game's stored records: the save data, the stored run (read, restored, raced a little) and the
// ghost of the daily sprint (read, written back, replayed).
#include "race/ghost.h"
#include "progress/save.h"
#include "race/catalogue.h"
#include "race/snapshot_json.h"
#include "race/track.h"
#include "tests/fuzz/fuzz_target.h"

using namespace zl;

ZL_FUZZ_TARGET(save) {
    const SaveData save = parseSave(input);
    fuzz::expect(parseSave(saveText(save)) == save);  // what is written reads back as it was
    fuzz::expect(spendableCoins(save) >= 0 && save.coins <= maxCount && save.spent <= maxCount);
}

ZL_FUZZ_TARGET(run) {
    auto run = readSnapshot(input);
    if (!run || run->track < 0 || run->track >= trackCount) return;
    Race race(trackDef(run->track));
    if (race.snapshotFault(*run)) return;
    if (!race.restore(*run)) return;
    for (int step = 0; step < 20; ++step) race.update(1.0 / 60, RaceInput{.steer = step % 2 ? 1.0 : -1.0, .boost = true});
}

ZL_FUZZ_TARGET(ghost) {
    auto record = readGhost(input);
    if (!record) return;
    fuzz::expect(record->inputs.size() <= maxGhostTicks);
    fuzz::expect(readGhost(writeGhost(*record)) == *record);  // what is written reads back as it was
    static const TrackDef def = dailyTrackDef("2026-12-16");
    static const std::vector<Segment> road = generateTrack(def);
    static_cast<void>(Ghost::replay(Race(def, road, record->perks), *record));
}
