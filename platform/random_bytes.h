// The RandomBytes port: the platform's cryptographic random source (the browser's
// crypto.getRandomValues in the page). Player keys and device ids are made from it; visual
// randomness never draws from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zl {

class RandomBytes {
public:
    virtual ~RandomBytes() = default;
    virtual void fill(std::uint8_t* out, std::size_t count) = 0;
};

}  // namespace zl
