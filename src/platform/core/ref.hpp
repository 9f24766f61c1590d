#pragma once
// Handles that test empty once what they point at has been destroyed.
//
// Every object and component owns a small shared anchor; a handle keeps the anchor alive,
// never the target. The destruction flush clears the anchor, so every handle to the target
// then reads as none: "if the registered instance still exists" is `if (instance)`.

#include <cstddef>
#include <memory>
#include <type_traits>

namespace plat {

class Object;
class Component;

namespace detail {
struct Anchor {
    void* target = nullptr;  // an Object* or a Component*, cleared at destruction
};
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::shared_ptr<detail::Anchor> a) : anchor_(std::move(a)) {}

    // Upcast from a handle to a derived type.
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& o) : anchor_(o.anchor()) {}

    [[nodiscard]] T* get() const {
        if (!anchor_ || !anchor_->target) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(static_cast<Object*>(anchor_->target));
        } else {
            return static_cast<T*>(static_cast<Component*>(anchor_->target));
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
    }
    void reset() { anchor_.reset(); }

    [[nodiscard]] const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }
    // The slot itself, for loaders that fill a handle once its target is known.
    std::shared_ptr<detail::Anchor>& anchorSlot() { return anchor_; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
};

}  // namespace plat
