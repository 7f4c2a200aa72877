// Version comparison for the update checks.
#include "platform/version.h"

#include <gtest/gtest.h>

namespace zl {
namespace {

TEST(NewerVersion, ComparesTheFirstThreePartsAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        {"0.2.5", "0.2.4", true},   {"0.2.4", "0.2.5", false}, {"0.2.4", "0.2.4", false},
        {"0.2.10", "0.2.9", true},  {"1.0", "0.9.9", true},    {"1", "1.0.0", false},
        {"1.0.0.5", "1.0.0", false},  // parts after the third do not count
        {"0.3.0-beta", "0.2.9", true}, {"0.2.x", "0.2.0", false}, {"0.2.1", "0.2.x", true},
        {"", "0.0.0", false},       {"0.0.1", "", true},       {"007.0.0", "6.9.9", true},
        {"99999999999999999999.0", "99999999999999999998.0", true},
        {"0.3", "0.2.4", true},     {"0.2.3", "0.2.4", false},
        {"0.2.5-beta", "0.2.4", false},  // a part that is no number counts as 0
    };
    for (const Case& c : cases) EXPECT_EQ(newerVersion(c.a, c.b), c.newer) << c.a << " against " << c.b;
}

}  // namespace
}  // namespace zl
