#pragma once
// Counts heap allocations made by this process (the benchmarks replace operator new), and
// apart from those the ones Bullet makes through its own allocator hook.

#include <atomic>
#include <cstddef>

namespace bench {
extern std::atomic<std::size_t> g_allocations;
extern std::atomic<std::size_t> g_bulletAllocations;
inline std::size_t allocations() { return g_allocations.load(std::memory_order_relaxed); }
inline std::size_t bulletAllocations() {
    return g_bulletAllocations.load(std::memory_order_relaxed);
}
}  // namespace bench
