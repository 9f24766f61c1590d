/*
 * Replaces the global operator new and delete with malloc and free, adding one to a relaxed atomic
 * counter per allocation. Bullet gets its own malloc-based pair and counter, so its allocations
 * never show up in the first count.
 */
#include "alloc_counter.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <new>

namespace bench {
std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_bulletAllocations{0};
}  // namespace bench

namespace {
void* bulletAlloc(std::size_t n) {
    bench::g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) { std::free(p); }
// Installed before main, so every Bullet allocation of every benchmark is counted.
const bool g_bulletHooked = (btAlignedAllocSetCustom(bulletAlloc, bulletFree), true);
}  // namespace

void* operator new(std::size_t n) {
    bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory here, so a zero-byte
    // request takes one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
