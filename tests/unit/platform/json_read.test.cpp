// The one reader of outside JSON: depth is counted without parsing, brackets inside texts do not
// count, and a text one level too deep is refused whole.
#include "platform/json_read.h"

#include <gtest/gtest.h>

#include "tests/support/hostile_json.h"

namespace zl {
namespace {

TEST(JsonRead, CountsNestingOutsideTexts) {
    struct Case {
        const char* text;
        int depth;
    } cases[] = {
        {"", 0}, {"5", 0}, {"{}", 1}, {R"({"a":[1,{"b":[]}]})", 4}, {R"(["[[[[", "\"[{"])", 1}, {"[]{}[]", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonNesting(c.text), c.depth) << c.text;
}

TEST(JsonRead, RefusesADocumentDeeperThanTheLimit) {
    EXPECT_EQ(readJson(test::withDeepMember(R"({"a":1})", maxJsonDepth - 1))["a"], 1);
    EXPECT_TRUE(readJson(test::withDeepMember(R"({"a":1})", maxJsonDepth)).is_discarded());
    EXPECT_TRUE(readJson<nlohmann::json>(test::nestedLists(500'000)).is_discarded());
    EXPECT_TRUE(readJson("{not json").is_discarded());
}

}  // namespace
}  // namespace zl
