// One fuzz target per decoder of outside bytes. Under clang's libFuzzer (`make fuzz`) each target
// is a program of its own (libfuzzer_entry.cpp); in every other build they all sit in one unit
// test that replays the seed corpus and a fixed, bounded set of mutations of it (replay.test.cpp),
// so the sanitized tests run them too. A target ends the program (abort) when a decoder breaks one
// of its own promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace zl::fuzz {

using Target = void (*)(std::string_view input);
bool registerTarget(const char* name, Target target);
const std::map<std::string, Target>& targets();  // by name

inline void expect(bool promise) {
    if (!promise) std::abort();
}

}  // namespace zl::fuzz

// Defines a target: ZL_FUZZ_TARGET(save) { ... use input ... }
#define ZL_FUZZ_TARGET(name)                                                                   \
    static void zlFuzz_##name(std::string_view input);                                         \
    [[maybe_unused]] static const bool zlFuzzRegistered_##name =                               \
        ::zl::fuzz::registerTarget(#name, zlFuzz_##name);                                      \
    static void zlFuzz_##name(std::string_view input)
