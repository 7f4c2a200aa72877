// Speed of the seasonal layer's model: the pure work of refreshing the season (today's season,
// the catalogue, the reward track; target under 20 us) and loading a well-used meta record
// (300 owned items, 20 seasons; target under 200 us). Local dates in a zone with daylight saving.
// Also the size of the synchronisation body such a record sends (the counter "bytes").
#include <cstdlib>
#include <ctime>

#include <benchmark/benchmark.h>

#include "game/looks.h"
#include "meta/catalogue.h"
#include "meta/key.h"
#include "meta/seasons.h"
#include "meta/store.h"
#include "platform/system_local_time.h"
#include "tests/support/memory_store.h"

namespace zl::bench {
namespace {

void useBerlinTime() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
}

void refreshSeasonWork(benchmark::State& state) {
    useBerlinTime();
    SystemLocalTime time;
    const SeasonsFile& file = builtInSeasons();
    const double now = 1'797'422'400'000;  // 2026-12-16 13:00 in Berlin: winter
    Catalogue catalogue;  // the layer's, rebuilt in place by each refresh
    for (auto _ : state) {
        auto season = currentSeason(file, time, now);
        buildCatalogue(catalogue, gameLookSlots, file.seasons);
        std::vector<RewardTier> track;
        if (season) track = buildRewardTrack(*season, gameLookSlots, "coins");
        benchmark::DoNotOptimize(catalogue.data());
        benchmark::DoNotOptimize(track.data());
    }
}
BENCHMARK(refreshSeasonWork)->Unit(benchmark::kMicrosecond);

MetaRecord wellUsedRecord() {
    MetaRecord r;
    r.gems = 1234;
    const Catalogue catalogue = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    for (int i = 0; static_cast<int>(r.inv.size()) < 300; ++i)
        r.inv.push_back(i < static_cast<int>(catalogue.size()) ? catalogue[static_cast<std::size_t>(i)].id
                                                               : "other-game-look-" + std::to_string(i));
    for (int year = 2026; year < 2031; ++year)
        for (const char* id : {"winter", "spring", "summer", "autumn"})
            r.seasons[std::string(id) + '-' + std::to_string(year)] = {
                {330, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 3, 5, 7, 9}}};
    r.eq = {{"ship", "winter-ship"}, {"sky", "aurora-sky"}, {"fx", "fx-winter"}};
    r.daily = {{"2026-12-15", 3, 120}};
    r.synced = true;
    r.pend = -25;
    r.seq = 41;
    return r;
}

void loadWellUsedMetaRecord(benchmark::State& state) {
    test::MemoryStore storage;
    storage.items[metaKey("zephlark")] = metaToJson(wellUsedRecord()).dump();
    const Catalogue catalogue = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    MetaStore store(storage, "zephlark", {}, [&](std::string_view id) { return findItem(catalogue, id); });
    if (store.record().inv.size() != 300 || store.record().seasons.size() != 20) state.SkipWithError("bad record");
    for (auto _ : state) benchmark::DoNotOptimize(store.load());
    state.counters["bytes"] = static_cast<double>(storage.items.begin()->second.size());
}
BENCHMARK(loadWellUsedMetaRecord)->Unit(benchmark::kMicrosecond);

// One synchronisation of that record, as the page posts it (a current key, a device id).
void syncBodyOfWellUsedRecord(benchmark::State& state) {
    const MetaRecord r = wellUsedRecord();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string body = protocol::encodeRequest(
            syncRequest(r, "zephlark", nextSyncId(r), std::nullopt, "qk_abcdefghjkmnpqrstvwx", "0123456789ab"));
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(syncBodyOfWellUsedRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zl::bench
