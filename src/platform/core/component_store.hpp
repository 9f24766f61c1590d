#pragma once
// Where components live. Each component type has a pool of equal slots in blocks, so the
// components of one type sit side by side in the order they were made, whatever else was
// allocated in between: a frame that calls every component of a type walks memory in
// sequence instead of hopping around the heap, and stays as fast per object with 100,000
// objects as with 1,000.
//
// A component is owned through a ComponentPtr, whose deleter hands the slot back to its
// pool. A freed slot is reused by the next component of the type; once a pool holds no
// component at all (a scene unloaded), it starts again from its first block, so the next
// scene's components are laid out in order too. The store belongs to the Runtime and
// outlives every object.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat {

class Component;
class ComponentStore;

namespace detail {

std::size_t nextComponentTypeSlot();
template <class T>
std::size_t componentTypeSlot() {
    static const std::size_t slot = nextComponentTypeSlot();
    return slot;
}

// Fixed-size slots in blocks that grow from a few slots to 64 KB.
class ComponentPool {
public:
    ComponentPool(std::size_t slotSize, std::size_t slotAlign);
    ~ComponentPool();
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    [[nodiscard]] void* allocate();
    void release(void* slot) noexcept;
    [[nodiscard]] std::size_t live() const { return live_; }

private:
    struct Block {
        std::byte* data;
        std::size_t slots;
    };
    void addBlock();

    std::size_t slotSize_, slotAlign_;
    std::vector<Block> blocks_;
    std::size_t block_ = 0;  // the block being filled
    std::size_t next_ = 0;   // its next untouched slot
    void* free_ = nullptr;   // freed slots, linked through their first bytes
    std::size_t live_ = 0;
};

}  // namespace detail

// Destroys a component and frees its memory: into its pool, or to the heap when it was
// made there (pool null).
struct ComponentDelete {
    detail::ComponentPool* pool = nullptr;
    ComponentDelete() = default;
    explicit ComponentDelete(detail::ComponentPool* p) : pool(p) {}
    void operator()(Component* c) const noexcept;
};

template <class T = Component>
using ComponentPtr = std::unique_ptr<T, ComponentDelete>;

class ComponentStore {
public:
    ComponentStore();
    ~ComponentStore();
    ComponentStore(const ComponentStore&) = delete;
    ComponentStore& operator=(const ComponentStore&) = delete;

    // A new T in T's pool (on the heap for a type too large or too aligned for a slot).
    template <class T, class... A>
    [[nodiscard]] ComponentPtr<T> make(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        detail::ComponentPool* pool =
            poolFor(detail::componentTypeSlot<T>(), sizeof(T), alignof(T));
        if (!pool) return ComponentPtr<T>(new T(std::forward<A>(args)...), ComponentDelete{});
        void* slot = pool->allocate();
        try {
            return ComponentPtr<T>(::new (slot) T(std::forward<A>(args)...), ComponentDelete{pool});
        } catch (...) {
            pool->release(slot);
            throw;
        }
    }

private:
    detail::ComponentPool* poolFor(std::size_t typeSlot, std::size_t size, std::size_t align);
    std::vector<std::unique_ptr<detail::ComponentPool>> pools_;  // by type slot
};

}  // namespace plat
