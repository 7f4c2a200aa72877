// A race step allocates nothing apart from event records: a thousand mid-race steps of track 0
// with five rivals (a lap line crossed among them), the event list emptied after each step.
#include <gtest/gtest.h>

#include "bench/alloc_counter.h"
#include "bench/mid_race.h"

namespace zl::bench {
namespace {

TEST(RaceUpdate, AllocatesNothingInMidRace) {
    Race race = midRace(30);
    const std::vector<RaceInput> inputs = botInputs(race, 1000);
    ASSERT_EQ(inputs.size(), 1000u);
    const int lapsBefore = race.lap();

    const std::size_t before = allocationCount();
    for (const RaceInput& input : inputs) {
        race.update(1.0 / 60, input);
        race.events.clear();
    }
    EXPECT_EQ(allocationCount() - before, 0u);
    EXPECT_GT(race.lap(), lapsBefore);  // the steps crossed a lap line
}

}  // namespace
}  // namespace zl::bench
