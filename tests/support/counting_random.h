// RandomBytes for tests: the bytes start, start + 1, ... (wrapping at 256), so a key made from
// them is known in advance; calls counts the requests.
#pragma once

#include <cstdint>

#include "platform/random_bytes.h"

namespace zl::test {

class CountingRandom : public RandomBytes {
public:
    std::uint8_t next = 0;
    int calls = 0;
    void fill(std::uint8_t* out, std::size_t count) override {
        ++calls;
        for (std::size_t i = 0; i < count; ++i) out[i] = next++;
    }
};

}  // namespace zl::test
