#pragma once
// Counts heap allocations made by this process (the benchmarks replace operator new).

#include <atomic>
#include <cstddef>

namespace bench {
extern std::atomic<std::size_t> g_allocations;
inline std::size_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace bench
