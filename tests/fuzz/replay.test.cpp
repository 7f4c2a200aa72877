// The fuzz targets as a unit test: each target's seed corpus, a few hostile shapes every decoder
// must survive, and a fixed number of mutations of the seeds. Deterministic, so a failure here
// fails the same way again; ZL_FUZZ_MUTATIONS sets the count per seed (default 200).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "tests/support/hostile_json.h"

namespace zl::fuzz {

namespace {

std::vector<std::string> seedsOf(const std::string& target) {
    std::vector<std::string> seeds;
    const std::filesystem::path folder = std::filesystem::path(ZL_FUZZ_CORPUS) / target;
    if (!std::filesystem::is_directory(folder)) return seeds;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        seeds.push_back(text.str());
    }
    return seeds;
}

// Small, fixed pseudo-random steps (xorshift), so every run tries the same inputs.
struct Steps {
    std::uint64_t state;
    std::size_t below(std::size_t n) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return n ? static_cast<std::size_t>(state % n) : 0;
    }
};

// Pieces that reach the corners of a JSON or text decoder.
const std::string_view pieces[] = {"[",          "{",    "}",   "]",    "\"",         "\\",  ",",    ":",
                                   "1e999",      "-1",   "-0",  "null", "2147483647", "4294967297",
                                   "1.5",        "true", "\\u0000", "\xff\xfe", "<b>x</b>", "\r\n",
                                   "9007199254740993",   "..",  "/",    "%00",        "%2e%2e"};

std::string mutated(const std::vector<std::string>& seeds, std::string text, Steps& steps) {
    const std::size_t changes = 1 + steps.below(4);
    for (std::size_t c = 0; c < changes; ++c) {
        const std::size_t at = steps.below(text.size() + 1);
        switch (steps.below(6)) {
            case 0:
                if (!text.empty()) text[std::min(at, text.size() - 1)] ^= static_cast<char>(1 << steps.below(8));
                break;
            case 1: text.insert(at, pieces[steps.below(std::size(pieces))]); break;
            case 2: text.erase(at, steps.below(16)); break;
            case 3: text.insert(at, text.substr(steps.below(text.size() + 1), steps.below(32))); break;
            case 4: text.resize(at); break;
            default: {
                const std::string& other = seeds[steps.below(seeds.size())];
                text.insert(at, other.substr(steps.below(other.size() + 1), steps.below(64)));
            }
        }
    }
    return text;
}

int mutationsPerSeed() {
    const char* set = std::getenv("ZL_FUZZ_MUTATIONS");
    return set ? std::atoi(set) : 200;
}

TEST(FuzzReplay, EveryTargetSurvivesItsCorpusHostileShapesAndMutations) {
    ASSERT_FALSE(targets().empty());
    const std::vector<std::string> hostile = {
        "", test::nestedLists(300'000), test::withDeepMember("{}", 100'000), std::string(4 << 20, 'a'),
        "\"" + std::string(1 << 20, 'x') + "\"", std::string("\0\0\0", 3), "{\"v\":1e400}",
    };
    for (const auto& [name, target] : targets()) {
        SCOPED_TRACE(name);
        const std::vector<std::string> seeds = seedsOf(name);
        EXPECT_FALSE(seeds.empty()) << "no seeds in " << ZL_FUZZ_CORPUS << "/" << name;
        for (const std::string& input : hostile) target(input);
        Steps steps{0x9e3779b97f4a7c15ULL};
        for (const std::string& seed : seeds) {
            target(seed);
            for (int i = 0; i < mutationsPerSeed(); ++i) target(mutated(seeds, seed, steps));
        }
    }
}

}  // namespace
}  // namespace zl::fuzz
