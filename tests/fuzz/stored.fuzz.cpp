// The game's stored records: the save data and the stored run (read, restored, raced a little).
#include "progress/save.h"
#include "race/catalogue.h"
#include "race/snapshot_json.h"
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
