// The seasonal layer's outside bytes: its stored record, the seasons document with the calendar
// and catalogue built on it, the sync answer merged into a record, and typed player keys.
#include "meta/catalogue.h"
#include "meta/key.h"
#include "meta/seasons.h"
#include "meta/store.h"
#include "tests/fuzz/fuzz_target.h"

using namespace zl;

namespace {

const std::vector<LookSlot> slots{{"ship", "Ship paint", "ship paint"}, {"sky", "Skies", "sky"}};

// The static is built on the first call and then reused, so the many lookups in sync_answer do not
// rebuild the catalogue for each id.
const Catalogue& builtInCatalogue() {
    static const Catalogue catalogue = buildCatalogue(slots, builtInSeasons().seasons);
    return catalogue;
}

}  // namespace

ZL_FUZZ_TARGET(meta_record) {
    const MetaRecord record = parseMeta(input);
    // The input may be anything, so the parsed record is compared with its own round trip and not
    // with the input text.
    fuzz::expect(parseMeta(metaToJson(record).dump()) == record);
}

ZL_FUZZ_TARGET(seasons) {
    auto file = parseSeasonsFile(input);
    if (!file) return;
    const Catalogue catalogue = buildCatalogue(slots, file->seasons);
    // The days take in a leap day and the last day of a common February. The results are dropped:
    // here the calls only have to return.
    for (const char* day : {"2026-12-01", "2027-02-28", "2028-02-29", "2027-10-20"}) {
        if (auto season = currentSeasonOn(*file, day)) buildRewardTrack(*season, slots, "coins");
        nextEventAfter(*file, day);
    }
    // The guard is needed because back() on an empty catalogue is undefined.
    if (!catalogue.empty()) fuzz::expect(findItem(catalogue, catalogue.back().id) != nullptr);
}

ZL_FUZZ_TARGET(sync_answer) {
    auto answer = protocol::decodeAnswer(input);
    if (!answer) return;
    MetaRecord record;
    // The record starts with balances and a part-played season, so the merge has to reconcile
    // existing progress and not just fill a blank record.
    record.gems = 40, record.pend = 15, record.seq = 3;
    record.seasons["winter-2026"].pts = 30;
    record.seasons["winter-2026"].free = {0, 1};
    mergeSyncAnswer(record, *answer, 10, 4,
                    [](std::string_view id) { return findItem(builtInCatalogue(), id); });
    fuzz::expect(record.gems >= 0);
    for (const std::string& id : record.inv) fuzz::expect(findItem(builtInCatalogue(), id) != nullptr);
}

ZL_FUZZ_TARGET(player_key) {
    if (auto key = parseKey(input)) fuzz::expect(isPlayerKey(*key) && parseKey(keyDisplay(*key)) == key);
}
