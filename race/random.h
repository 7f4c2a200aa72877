// SeededRandom: the deterministic 32-bit source (Mulberry32) behind the track generator and
// the rivals' lane choices. Every operation consumes exactly one step of the sequence.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

namespace zl {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : s_(static_cast<std::uint32_t>(seed)) {
        if (s_ == 0) s_ = 1;
    }

    double next() {
        s_ += 0x6D2B79F5u;
        std::uint32_t t = s_;
        t = (t ^ (t >> 15)) * (t | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    }
    double range(double a, double b) { return a + (b - a) * next(); }
    // An integer from a to b inclusive ("int" in the game's vocabulary).
    int integer(int a, int b) { return static_cast<int>(std::floor(range(a, b + 1))); }
    bool chance(double p) { return next() < p; }
    template <class T>
    const T& pick(std::span<const T> items) {
        return items[static_cast<std::size_t>(std::floor(next() * static_cast<double>(items.size())))];
    }

    std::uint32_t state() const { return s_; }

private:
    std::uint32_t s_;
};

}  // namespace zl
