#pragma once
// One Runtime owns everything a running game has: the objects of the loaded scene and the
// survivors, the clocks, the delayed calls and timed sequences, the type registry, the
// trace and log, and the systems and services that areas install into it (physics, input,
// audio, settings, scenes, ...). The engine has no globals; a component reaches all this
// through its object.
//
// frame() runs one frame in a fixed order:
//   1 clocks   2 input (systems)   3 first-frame steps   4 physics steps (each: first-frame
//   steps, physics hooks, simulate, contact events)   5 UI events   6 movers and animators
//   7 frame hooks   8 due delayed calls, then timed sequences   9 after-frame hooks
//   10 destruction flush   11 pending scene change   12 end of frame (systems)
// Drawing happens outside, after frame() returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/component_store.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/object.hpp"
#include "platform/core/random.hpp"
#include "platform/core/scheduler.hpp"
#include "platform/core/scratch.hpp"
#include "platform/core/time.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {

class Runtime;

// A part of the engine that takes part in the frame. Installed with Runtime::emplace;
// hooks run in installation order.
class System {
public:
    virtual ~System() = default;
    virtual void onFrameBegin(Runtime&) {}               // step 2
    virtual void onPhysicsSimulate(Runtime&, double) {}  // step 4, after hooks
    virtual void onPhysicsEvents(Runtime&) {}            // step 4, contacts
    virtual void onUiEvents(Runtime&) {}                 // step 5
    virtual void onMovers(Runtime&, double, double) {}   // step 6 (game, real dt)
    virtual void onSceneChange(Runtime&) {}              // step 11
    virtual void onFrameEnd(Runtime&) {}                 // step 12
};

// Takes back objects it made instead of letting the destruction flush free them (an object
// pool). Installed with Runtime::setRecycler.
class ObjectRecycler {
public:
    virtual ~ObjectRecycler() = default;
    // `o` is a root of a destruction (a destroyed object with its subtree) at the end of the
    // flush: every onDestroy of it has run and nothing of the runtime points at it or its
    // components any more. Keeps it by moving it out of `o`; what is left in `o` is freed.
    virtual void recycle(std::unique_ptr<Object>& o) = 0;
};

struct RuntimeConfig {
    std::uint64_t seed = 1;
    double fixedStep = 0.02;
};

namespace detail {
std::size_t nextContextSlot();

// The roots of one kind (the scene's or the survivors'), in order. Taking out the first one
// costs nothing, so a scene unloaded root by root takes time in proportion to its roots.
class RootList {
public:
    [[nodiscard]] std::span<const std::unique_ptr<Object>> view() const {
        return {items_.data() + head_, items_.size() - head_};
    }
    void push_back(std::unique_ptr<Object> o);
    // Takes `o` out, the others keeping their order; null when it is not in the list.
    std::unique_ptr<Object> take(const Object& o);

private:
    std::vector<std::unique_ptr<Object>> items_;  // those before head_ are taken out
    std::size_t head_ = 0;
};

template <class T>
std::size_t contextSlot() {
    static const std::size_t slot = nextContextSlot();
    return slot;
}
}  // namespace detail

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- services and systems ---
    template <class S, class... A>
    S& emplace(A&&... args) {
        auto slot = detail::contextSlot<S>();
        if (slot >= context_.size()) context_.resize(slot + 1);
        auto holder = std::make_shared<S>(std::forward<A>(args)...);
        S* raw = holder.get();
        context_[slot] = holder;
        contextOrder_.push_back(holder);
        if constexpr (std::is_base_of_v<System, S>) systems_.push_back(raw);
        return *raw;
    }
    template <class S>
    [[nodiscard]] S* find() const {
        auto slot = detail::contextSlot<S>();
        return slot < context_.size() ? static_cast<S*>(context_[slot].get()) : nullptr;
    }
    // The installed service; installing it is the program's job, so its absence is a bug.
    template <class S>
    [[nodiscard]] S& get() const {
        S* s = find<S>();
        if (!s) missingService(typeid(S).name());
        return *s;
    }

    [[nodiscard]] TypeRegistry& types() { return types_; }
    [[nodiscard]] const TypeRegistry& types() const { return types_; }
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    void setTimeScale(double s) { time_.timeScale = s < 0 ? 0 : s; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] Trace& trace() { return trace_; }
    [[nodiscard]] const Log& log() const { return log_; }
    [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] ComponentStore& componentStore() { return componentStore_; }

    // --- objects ---
    // A new object, a root of the current scene when `parent` is null.
    Object& createObject(std::string name, Object* parent = nullptr, bool active = true);
    // Deactivates at once (disable hooks run now, its sequences and delayed calls are
    // dropped); it leaves the hierarchy at the end of the frame, when onDestroy runs and its
    // handles turn empty. Null does nothing.
    void destroy(Object* o);
    // Destroys after `seconds` of game time; every request is its own timer.
    void destroy(Object* o, double seconds);
    void destroy(Component* c);
    // Keeps the object's root (and its subtree) across scene loads.
    void markSurvive(Object& o);
    // Null: destroyed objects are freed (the default).
    void setRecycler(ObjectRecycler* r) { recycler_ = r; }
    // Activates several roots as one batch: one creation pass, then one enable pass.
    void activateTogether(std::span<Object* const> roots);

    // --- lookups (survivors first, then the scene; hierarchy pre-order) ---
    [[nodiscard]] Object* findObject(std::string_view name) const;  // active ones only
    [[nodiscard]] Object* findObjectContaining(std::string_view part) const;
    // An absolute path "/Root/Child/Grandchild"; inactive objects included.
    [[nodiscard]] Object* findPath(std::string_view path) const;
    [[nodiscard]] Object* findWithTag(std::string_view tag) const;
    void findAllWithTag(std::string_view tag, std::vector<Object*>& out) const;
    template <class T>
    [[nodiscard]] T* findComponent() const {
        T* found = nullptr;
        forEachActive([&](Object& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    // Every component of T on objects active in the hierarchy, enabled or not.
    template <class T>
    void findComponents(std::vector<T*>& out) const {
        forEachActive([&](Object& o) {
            o.getComponents<T>(out);
            return true;
        });
    }
    // The first object active in the hierarchy that `match` accepts.
    [[nodiscard]] Object* findFirstActive(const std::function<bool(const Object&)>& match) const;
    // Visits objects active in the hierarchy in pre-order until `visit` returns false.
    void forEachActive(const std::function<bool(Object&)>& visit) const;
    // Visits every object, active or not.
    void forEachObject(const std::function<void(Object&)>& visit) const;

    [[nodiscard]] std::span<const std::unique_ptr<Object>> sceneRoots() const {
        return sceneRoots_.view();
    }
    [[nodiscard]] std::span<const std::unique_ptr<Object>> survivorRoots() const {
        return survivorRoots_.view();
    }
    [[nodiscard]] int activeSceneIndex() const { return sceneIndex_; }
    void setActiveSceneIndex(int i) { sceneIndex_ = i; }
    // Destroys every object of the current scene that does not survive, at once.
    void unloadScene();

    // --- calls by name ---
    bool callMethod(Component& c, std::string_view method, std::span<const Value> args = {});
    // Runs a bound call; a missing target or method writes a log line and does nothing.
    void invokeCall(const Call& call);

    // --- the frame ---
    void frame(double realDeltaSeconds);
    void setAppPaused(bool paused);
    void requestQuit();
    [[nodiscard]] bool quitRequested() const { return quit_; }

    // Internal: used by Object and Component.
    void setObjectActive(Object& o, bool on);
    void hierarchyChanged(Object& o, bool wasActiveInHierarchy);
    void componentAttached(Component& c);
    void componentEnabledChanged(Component& c);
    [[nodiscard]] std::uint64_t nextSerial() { return ++serial_; }
    [[nodiscard]] std::unique_ptr<Object> takeFromParent(Object& o);
    void adoptRoot(std::unique_ptr<Object> o);

private:
    struct HookList {
        std::vector<Component*> items;
        std::vector<Component*> pending;
    };

    void activateBatch(std::span<Object* const> roots);
    void deactivateSubtree(Object& o);
    void queueStart(Component& c);
    void drainStarts();
    void mergeHooks(HookList& list);
    void flushDestroyed();
    [[noreturn]] static void missingService(const char* type);

    RuntimeConfig config_;
    Time time_;
    Random random_;
    Trace trace_;
    Log log_{trace_};
    TypeRegistry types_;
    Scheduler scheduler_{*this};

    std::vector<std::shared_ptr<void>> context_;       // by slot
    std::vector<std::shared_ptr<void>> contextOrder_;  // for destruction in reverse order
    std::vector<System*> systems_;

    // Declared before the objects: every component's slot outlives it.
    ComponentStore componentStore_;
    detail::RootList survivorRoots_;
    detail::RootList sceneRoots_;
    int sceneIndex_ = -1;

    HookList frameHooks_, physicsHooks_, afterHooks_;
    std::vector<Component*> startQueue_;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    ObjectRecycler* recycler_ = nullptr;
    // For the subtree walks, which must not allocate in a steady frame.
    detail::ScratchStack<Object*> objectScratch_;
    detail::ScratchStack<Component*> componentScratch_;
    detail::ScratchStack<std::unique_ptr<Object>> doomedScratch_;
    detail::ScratchStack<ComponentPtr<>> doomedComponentScratch_;
    double physicsAccumulator_ = 0;
    std::uint64_t serial_ = 0;
    bool quit_ = false;
    bool shuttingDown_ = false;
};

}  // namespace plat
