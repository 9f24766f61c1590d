#include "platform/core/component_store.hpp"

#include <algorithm>
#include <atomic>

#include "platform/core/component.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define BK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BK_POOL_ASAN 1
#endif
#endif
#ifdef BK_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A free slot is poisoned, so the sanitizer still catches a use after destruction.
#define BK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define BK_POISON(p, n) ((void)(p), (void)(n))
#define BK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace plat {

namespace {
// Larger components are rare (a handful per scene) and gain nothing from a pool.
constexpr std::size_t kMaxSlotBytes = 16u << 10;
constexpr std::size_t kMaxSlotAlign = 64;
constexpr std::size_t kFirstBlockBytes = 1u << 10;
constexpr std::size_t kMaxBlockBytes = 64u << 10;
// Blocks start on a cache line, so slots of 64 bytes fill one line each.
constexpr std::size_t kBlockAlign = 64;
}  // namespace

namespace detail {

std::size_t nextComponentTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

ComponentPool::ComponentPool(std::size_t slotSize, std::size_t slotAlign)
    : slotSize_((std::max(slotSize, sizeof(void*)) + slotAlign - 1) / slotAlign * slotAlign),
      slotAlign_(slotAlign) {}

ComponentPool::~ComponentPool() {
    for (const Block& b : blocks_) {
        BK_UNPOISON(b.data, b.slots * slotSize_);
        ::operator delete(b.data, std::align_val_t(std::max(slotAlign_, kBlockAlign)));
    }
}

void ComponentPool::addBlock() {
    // Each block twice the bytes of the one before: a type with two instances costs little,
    // one with thousands gets few large blocks.
    std::size_t bytes = blocks_.empty()
                            ? kFirstBlockBytes
                            : std::min(blocks_.back().slots * slotSize_ * 2, kMaxBlockBytes);
    const std::size_t slots = std::max<std::size_t>(bytes / slotSize_, 4);
    auto* data = static_cast<std::byte*>(
        ::operator new(slots* slotSize_, std::align_val_t(std::max(slotAlign_, kBlockAlign))));
    BK_POISON(data, slots * slotSize_);
    blocks_.push_back({data, slots});
}

void* ComponentPool::allocate() {
    void* slot = nullptr;
    if (free_) {
        slot = free_;
        BK_UNPOISON(slot, sizeof(void*));
        free_ = *static_cast<void**>(slot);
    } else {
        while (block_ < blocks_.size() && next_ == blocks_[block_].slots) {
            ++block_;
            next_ = 0;
        }
        if (block_ == blocks_.size()) addBlock();
        slot = blocks_[block_].data + next_ * slotSize_;
        ++next_;
    }
    BK_UNPOISON(slot, slotSize_);
    ++live_;
    return slot;
}

void ComponentPool::release(void* slot) noexcept {
    *static_cast<void**>(slot) = free_;
    free_ = slot;
    BK_POISON(slot, slotSize_);
    if (--live_ == 0) {
        // Empty: lay the next components out from the start again, in order.
        free_ = nullptr;
        block_ = 0;
        next_ = 0;
    }
}

}  // namespace detail

void ComponentDelete::operator()(Component* c) const noexcept {
    if (!c) return;
    if (!pool) {
        delete c;
        return;
    }
    // The slot holds the whole object, whose Component part need not come first.
    void* slot = dynamic_cast<void*>(c);
    c->~Component();
    pool->release(slot);
}

ComponentStore::ComponentStore() = default;
ComponentStore::~ComponentStore() = default;

detail::ComponentPool* ComponentStore::poolFor(std::size_t typeSlot, std::size_t size,
                                               std::size_t align) {
    if (size > kMaxSlotBytes || align > kMaxSlotAlign) return nullptr;
    if (typeSlot >= pools_.size()) pools_.resize(typeSlot + 1);
    auto& pool = pools_[typeSlot];
    if (!pool) pool = std::make_unique<detail::ComponentPool>(size, std::max(align, sizeof(void*)));
    return pool.get();
}

}  // namespace plat
