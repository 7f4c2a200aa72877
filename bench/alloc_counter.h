// Counts the program's heap allocations (global operator new), so a benchmark or a check can
// show that a piece of code allocates nothing. Link alloc_counter.cpp to replace operator new.
#pragma once

#include <cstddef>

namespace zl::bench {

std::size_t allocationCount();

}  // namespace zl::bench
