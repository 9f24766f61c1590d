#pragma once
// The base of every component: game behaviours and platform parts (colliders, audio
// sources, cameras, widgets). The runtime calls the hooks; a component overrides the ones
// it needs, as public overrides. Only components that are enabled and whose object is
// active in the hierarchy get frame, physics-step and after-frame calls.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"
#include "platform/core/time.hpp"

namespace plat {

class Object;
class Runtime;
class ObjectPool;
class Collider;
struct Collision;
namespace detail {
struct ComponentAccess;
}

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] Object& object() const { return *object_; }
    [[nodiscard]] Runtime& runtime() const;
    [[nodiscard]] const Time& time() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy (and not being destroyed).
    [[nodiscard]] bool isActiveAndEnabled() const { return live_; }
    [[nodiscard]] bool isDestroyed() const { return destroyed_; }

    template <class T = Component>
    [[nodiscard]] Ref<T> ref() const {
        return Ref<T>(anchor_);
    }

    // Delayed calls of this component's methods by name, counted in game time.
    void invoke(std::string_view method, double seconds);
    void invokeRepeating(std::string_view method, double first, double period);
    void cancelInvoke();  // every pending delayed call of this component
    [[nodiscard]] bool isInvoking() const;

    // Timed sequences owned by this component (see sequence.hpp).
    void startSequence(Sequence sequence);
    void stopAllSequences();

    // The debug log (and the trace).
    void logInfo(std::string_view line) const;
    void logWarning(std::string_view line) const;
    void logError(std::string_view line) const;

    // --- hooks ---------------------------------------------------------------------------
    virtual void onCreate() {}      // once, when the object is first active in the hierarchy
    virtual void onEnable() {}      // each time it becomes enabled and active
    virtual void onFirstFrame() {}  // once, before its first physics step or frame
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}     // once, if onCreate ran
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onParticleHit(Object&) {}
    virtual void onAppPaused(bool) {}

private:
    friend class Object;
    friend class Runtime;
    friend class Scheduler;
    friend class ObjectPool;
    friend struct detail::ComponentAccess;

    Object* object_ = nullptr;
    std::shared_ptr<detail::Anchor> anchor_;
    std::uint64_t serial_ = 0;     // creation order; fixes the order of frame dispatch
    std::uint8_t hooks_ = 0;       // which of the frame hooks the type overrides
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;            // onEnable ran and onDisable has not since
    bool started_ = false;         // onFirstFrame ran
    bool startQueued_ = false;
    bool destroyed_ = false;
    int sequences_ = 0;            // running timed sequences owned by this component
    int pendingCalls_ = 0;         // pending delayed calls
};

namespace detail {
enum HookBit : std::uint8_t { kFrame = 1, kPhysics = 2, kAfterFrame = 4 };

// Which frame hooks T overrides, found at compile time so that the frame lists hold only
// the components that have work to do.
template <class T>
constexpr std::uint8_t hookMask() {
    std::uint8_t m = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::onFrame), void (Component::*)()>; })
        m |= kFrame;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
                  })
        m |= kPhysics;
    if constexpr (!requires {
                      requires std::is_same_v<decltype(&T::onAfterFrame), void (Component::*)()>;
                  })
        m |= kAfterFrame;
    return m;
}

struct ComponentAccess {
    static void setHooks(Component& c, std::uint8_t mask) { c.hooks_ = mask; }
};

// The anchor the next component made on this thread takes instead of a new one (an object
// pool making a fresh component in the storage of a destroyed one).
void handAnchorToNextComponent(std::shared_ptr<Anchor> anchor);
}  // namespace detail

}  // namespace plat
