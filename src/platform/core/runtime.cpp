/*
 * Drives objects and components from creation through activation, first-frame step and frame hooks
 * to destruction. Activation and deactivation flip the flags of a whole subtree before calling
 * handlers. Components that go live pass through startQueue_ into a hook list's pending part, and
 * mergeHooks() moves them to the items the frame loops over. destroy() silences an object and
 * queues it; flushDestroyed() later runs onDestroy, empties handles, purges raw pointers and only
 * then lets memory go. Handlers may call back into this code, so created_, live_ and started_
 * change before the handler they guard runs.
 */
#include "platform/core/runtime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace detail {
// The counter is shared by the whole process, and contextSlot<S>() keeps one number per type in a
// static. Runtimes therefore agree on slots, and a runtime that lacks a service may have a null
// gap in context_, which find() returns as null. It is atomic because the statics of different
// types may be initialised on different threads.
std::size_t nextContextSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}
}  // namespace detail

Runtime::Runtime(RuntimeConfig config) : config_(config), random_(config.seed) {
    time_.fixedStep = config.fixedStep;
    // The trace is handed the address of time_, so the runtime has to stay where it is; its copy
    // operations are deleted.
    trace_.setClock(&time_);
    startQueue_.reserve(256);
}

// Teardown order matters: objects go first, while systems and services still exist for their
// onDisable and onDestroy handlers. shuttingDown_ is set before the flush so that the recycler is
// passed over and the objects are freed.
Runtime::~Runtime() {
    shuttingDown_ = true;
    for (auto* roots : {&sceneRoots_, &survivorRoots_})
        for (auto& r : roots->view()) destroy(r.get());
    flushDestroyed();
    scheduler_.clear();
    // These are raw pointers into services owned by contextOrder_, so they are dropped before the
    // services are.
    systems_.clear();
    // Drops one of the two references to a service, so those in contextOrder_ stay alive until
    // popped from the back: installed as A, B, C, they are released as C, B, A. From here on
    // find() returns null, even inside a service's destructor.
    context_.clear();
    while (!contextOrder_.empty()) contextOrder_.pop_back();
}

void detail::RootList::push_back(std::unique_ptr<Object> o) {
    // The slots taken out go once they are as many as those in use: each is moved once.
    if (head_ > 0 && head_ * 2 >= items_.size()) {
        // With 4 slots and head_ at 1 nothing moves (2 < 4); at head_ 2 the two emptied slots are
        // erased and head_ returns to 0. view() shows the same roots before and after, but spans
        // taken earlier become invalid.
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    items_.push_back(std::move(o));
}

// Searches by address from head_, so taking the first root ends at once. From A, B, C: taking A
// only moves head_ to 1, taking C erases its slot, and taking B brings head_ to the size, which
// resets the list.
std::unique_ptr<Object> detail::RootList::take(const Object& o) {
    for (std::size_t i = head_; i < items_.size(); ++i) {
        if (items_[i].get() != &o) continue;
        auto owned = std::move(items_[i]);
        if (i == head_) {
            ++head_;
        } else {
            // A root from the middle is erased for real, because view() must show no null entries
            // after head_.
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
        return owned;
    }
    return nullptr;
}

// Ends the process, which lets get() dereference its pointer after the check. The name comes from
// typeid and may be in the compiler's mangled form.
void Runtime::missingService(const char* type) {
    std::fprintf(stderr, "internal error: service %s is not installed in the runtime\n", type);
    std::abort();
}

// --- objects -------------------------------------------------------------------------

Object& Runtime::createObject(std::string name, Object* parent, bool active) {
    auto o = std::make_unique<Object>(*this, std::move(name));
    // Taken before the pointer is moved into a list; the object itself does not move, so the
    // reference stays good.
    Object& ref = *o;
    o->activeSelf_ = active;
    if (parent) {
        o->parent_ = parent;
        o->survives_ = parent->survives_;
        // A child made under an inactive parent, or one being destroyed, starts inactive whatever
        // `active` says; activeSelf_ still keeps the wish.
        o->activeInHierarchy_ = active && parent->activeInHierarchy_ && !parent->destroying_;
        parent->children_.push_back(std::move(o));
    } else {
        o->activeInHierarchy_ = active;
        sceneRoots_.push_back(std::move(o));
    }
    return ref;
}

// Hands ownership to the caller and leaves parent_ and the active flags as they were. For a root,
// survives_ picks the list to search, so the flag must match the list that holds it. Null means it
// was not found there.
std::unique_ptr<Object> Runtime::takeFromParent(Object& o) {
    if (!o.parent_) return (o.survives_ ? survivorRoots_ : sceneRoots_).take(o);
    auto& list = o.parent_->children_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &o) {
            auto owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}

// Only places the object. survives_ is kept, so a part detached from a surviving tree becomes a
// survivor root; a change in activity is left to hierarchyChanged().
void Runtime::adoptRoot(std::unique_ptr<Object> o) {
    o->parent_ = nullptr;
    (o->survives_ ? survivorRoots_ : sceneRoots_).push_back(std::move(o));
}

void Runtime::markSurvive(Object& o) {
    Object* root = o.root();
    if (root->survives_) return;
    // Must come before the flags change: takeFromParent() reads survives_ to choose the list, and
    // would look among the survivors if the flag were already set.
    auto owned = takeFromParent(*root);
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->survives_ = true;
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    survivorRoots_.push_back(std::move(owned));
}

void Runtime::componentAttached(Component& c) {
    // Serials only grow, and mergeHooks() sorts by them, so hooks run in the order in which
    // components were attached.
    c.serial_ = nextSerial();
    Object& o = *c.object_;
    // On an inactive object creation waits: activateBatch() calls onCreate when the object first
    // comes alive.
    if (!o.activeInHierarchy_) return;
    c.created_ = true;
    c.onCreate();
    // Everything is tested again because onCreate may have disabled or destroyed the component or
    // deactivated its object. It may also have toggled enabled_, in which case
    // componentEnabledChanged() has already made it live and onEnable must not run twice.
    if (c.enabled_ && !c.live_ && !c.destroyed_ && o.activeInHierarchy_) {
        c.live_ = true;
        c.onEnable();
        queueStart(c);
    }
}

// Expects enabled_ to hold the new value already. On an inactive object nothing runs, and
// activateBatch() reads the flag later. Comparing with live_ keeps onEnable and onDisable in
// strict alternation.
void Runtime::componentEnabledChanged(Component& c) {
    if (c.destroyed_ || c.object_->destroying_) return;
    if (c.enabled_) {
        if (c.object_->activeInHierarchy_ && !c.live_) {
            c.live_ = true;
            c.onEnable();
            queueStart(c);
        }
    } else if (c.live_) {
        c.live_ = false;
        c.onDisable();
    }
}

void Runtime::setObjectActive(Object& o, bool on) {
    if (o.activeSelf_ == on) return;
    o.activeSelf_ = on;
    // An object being destroyed keeps the new flag but can no longer be woken.
    if (o.destroying_) return;
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    if (!parentActive) return;  // only the flag changes until the last inactive ancestor wakes
    if (on) {
        Object* roots[] = {&o};
        activateBatch(roots);
    } else if (o.activeInHierarchy_) {
        deactivateSubtree(o);
    }
}

// Settles activity after a change of parent. The object's activeInHierarchy_ must still hold its
// old value, since both walks skip objects whose flag already has the new one.
void Runtime::hierarchyChanged(Object& o, bool wasActive) {
    bool now = o.activeSelf_ && !o.destroying_ && (!o.parent_ || o.parent_->activeInHierarchy_);
    if (now == wasActive) return;
    if (now) {
        Object* roots[] = {&o};
        activateBatch(roots);
    } else {
        deactivateSubtree(o);
    }
}

void Runtime::activateTogether(std::span<Object* const> roots) {
    detail::ScratchStack<Object*>::Lease wakingLease(objectScratch_);
    std::vector<Object*>& waking = *wakingLease;
    for (Object* r : roots) {
        if (!r || r->destroying_) continue;
        r->activeSelf_ = true;
        bool parentActive = r->parent_ ? r->parent_->activeInHierarchy_ : true;
        // If a parent and its child are both in `roots` and inactive, only the parent is
        // collected: its hierarchy flag is still off when the child is tested. The child's
        // activeSelf_ is set by then, so the walk from the parent reaches it.
        if (parentActive && !r->activeInHierarchy_) waking.push_back(r);
    }
    activateBatch(waking);
}

void Runtime::activateBatch(std::span<Object* const> roots) {
    // Collect the subtree that comes alive, in pre-order, and mark it active.
    detail::ScratchStack<Object*>::Lease objectsLease(objectScratch_);
    detail::ScratchStack<Object*>::Lease stackLease(objectScratch_);
    std::vector<Object*>& objects = *objectsLease;
    std::vector<Object*>& stack = *stackLease;
    for (Object* r : roots) {
        stack.push_back(r);
        while (!stack.empty()) {
            Object* x = stack.back();
            stack.pop_back();
            // An object switched off itself cuts off its whole subtree. The test for already
            // active also makes a root listed twice harmless.
            if (!x->activeSelf_ || x->activeInHierarchy_ || x->destroying_) continue;
            x->activeInHierarchy_ = true;
            objects.push_back(x);
            // Pushed in reverse so the first child is popped first: for children A and B the stack
            // gets B, then A, and A's subtree is finished before B.
            for (auto it = x->children_.rbegin(); it != x->children_.rend(); ++it)
                stack.push_back(it->get());
        }
    }
    detail::ScratchStack<Component*>::Lease compsLease(componentScratch_);
    std::vector<Component*>& comps = *compsLease;
    // The list is fixed before any handler runs. A component attached by a handler is brought up
    // by componentAttached(), as its object is already marked active.
    for (Object* x : objects)
        for (auto& c : x->components_) comps.push_back(c.get());

    // Creation pass, then enable pass: registrations made at creation are visible to every
    // enable step of the batch, whichever object comes first.
    for (Component* c : comps) {
        // Tested per component because an earlier onCreate in the batch may have destroyed it or
        // deactivated its object. created_ lasts across deactivation, so waking again repeats only
        // onEnable.
        if (!c->created_ && !c->destroyed_ && c->object_->activeInHierarchy_) {
            c->created_ = true;
            c->onCreate();
        }
    }
    for (Component* c : comps) {
        if (c->enabled_ && !c->live_ && !c->destroyed_ && c->object_->activeInHierarchy_) {
            c->live_ = true;
            c->onEnable();
            queueStart(*c);
        }
    }
}

// Clears the flags of the whole subtree first, so an onDisable handler finds all of it inactive.
// Branches that were already inactive are skipped. Delayed calls are left alone here; destroy()
// cancels them.
void Runtime::deactivateSubtree(Object& o) {
    detail::ScratchStack<Object*>::Lease objectsLease(objectScratch_);
    detail::ScratchStack<Object*>::Lease stackLease(objectScratch_);
    std::vector<Object*>& objects = *objectsLease;
    std::vector<Object*>& stack = *stackLease;
    stack.push_back(&o);
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        if (!x->activeInHierarchy_) continue;
        x->activeInHierarchy_ = false;
        objects.push_back(x);
        for (auto it = x->children_.rbegin(); it != x->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    for (Object* x : objects) {
        // Goes by index and reads the size anew, since onDisable may attach components and move
        // the vector's storage.
        for (std::size_t i = 0; i < x->components_.size(); ++i) {
            Component* c = x->components_[i].get();
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
            // Outside the live_ test, so sequences of a disabled component on this object stop
            // too.
            if (c->sequences_ > 0) scheduler_.stopAll(*c);
        }
    }
}

// Marks the subtree as destroying before any handler runs, so onDisable cannot wake part of it
// again and a repeated destroy() returns at once. Only the top object is queued; its descendants
// go with it in flushDestroyed().
void Runtime::destroy(Object* o) {
    if (!o || o->destroying_) return;
    bool wasActive = o->activeInHierarchy_;
    detail::ScratchStack<Object*>::Lease stackLease(objectScratch_);
    std::vector<Object*>& stack = *stackLease;
    stack.push_back(o);
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->destroying_ = true;
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    if (wasActive) deactivateSubtree(*o);
    // Its delayed calls and sequences end now, even those of inactive parts.
    stack.push_back(o);
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        for (auto& c : x->components_) {
            if (c->pendingCalls_ > 0) scheduler_.cancelAll(*c);
            if (c->sequences_ > 0) scheduler_.stopAll(*c);
        }
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    destroyQueue_.push_back(o);
}

void Runtime::destroy(Object* o, double seconds) {
    if (!o) return;
    // Zero and negative delays take the immediate path, so onDisable runs before this returns.
    if (seconds <= 0) {
        destroy(o);
        return;
    }
    scheduler_.destroyLater(*o, seconds);
}

// Runs onDisable now and leaves onDestroy to the flush. The component stays in its object's list
// until then, which is why code walking components has to check destroyed_.
void Runtime::destroy(Component* c) {
    if (!c || c->destroyed_) return;
    if (c->live_) {
        c->live_ = false;
        c->onDisable();
    }
    c->destroyed_ = true;
    if (c->pendingCalls_ > 0) scheduler_.cancelAll(*c);
    if (c->sequences_ > 0) scheduler_.stopAll(*c);
    componentDestroyQueue_.push_back(c);
}

void Runtime::unloadScene() {
    // The roots there are now; a handler may add more, which stay.
    const std::size_t n = sceneRoots_.view().size();
    // view() is fetched again each time because a handler that adds a root may move the storage.
    // New roots go to the end, beyond the first n.
    for (std::size_t i = 0; i < n && i < sceneRoots_.view().size(); ++i)
        destroy(sceneRoots_.view()[i].get());
    // Flushes everything queued so far, including survivors destroyed earlier in the frame.
    flushDestroyed();
}

void Runtime::flushDestroyed() {
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
    // Removed objects and components are parked in these lists, so pointers to them stay valid
    // until the hook lists, start queue and scheduler have been cleaned below.
    detail::ScratchStack<std::unique_ptr<Object>>::Lease doomedLease(doomedScratch_);
    detail::ScratchStack<ComponentPtr<>>::Lease doomedComponentsLease(doomedComponentScratch_);
    std::vector<std::unique_ptr<Object>>& doomed = *doomedLease;
    std::vector<ComponentPtr<>>& doomedComponents = *doomedComponentsLease;
    // onDestroy may destroy more; keep going until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        detail::ScratchStack<Object*>::Lease objectsLease(objectScratch_);
        std::vector<Object*>& objects = *objectsLease;
        // Swapping leaves the queue free to take what onDestroy handlers destroy, without
        // disturbing this loop; the outer loop picks those up in its next round.
        objects.swap(destroyQueue_);  // the queue keeps the lease's storage
        for (Object* o : objects) {
            // If a child was destroyed first and its parent later in the same frame, both are
            // queued. The child is skipped and handled in the walk from the parent, so its
            // onDestroy runs once.
            if (o->parent_ && o->parent_->destroying_) continue;  // goes with its ancestor
            auto owned = takeFromParent(*o);
            if (!owned) continue;
            detail::ScratchStack<Object*>::Lease stackLease(objectScratch_);
            std::vector<Object*>& stack = *stackLease;
            stack.push_back(o);
            while (!stack.empty()) {
                Object* x = stack.back();
                stack.pop_back();
                for (std::size_t i = 0; i < x->components_.size(); ++i) {
                    Component* c = x->components_[i].get();
                    // Set even for components that were not destroyed one by one, because the
                    // purge below finds its entries by this flag.
                    c->destroyed_ = true;
                    // onDestroy is paired with onCreate: a component whose object was never active
                    // gets neither.
                    if (c->created_) {
                        c->created_ = false;
                        c->onDestroy();
                    }
                    // Cleared after onDestroy, so handles to this component still resolve inside
                    // its own handler and are empty for those that follow.
                    c->anchor_->target = nullptr;
                }
                x->anchor_->target = nullptr;
                for (auto it = x->children_.rbegin(); it != x->children_.rend(); ++it)
                    stack.push_back(it->get());
            }
            doomed.push_back(std::move(owned));
        }
        detail::ScratchStack<Component*>::Lease compsLease(componentScratch_);
        std::vector<Component*>& comps = *compsLease;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            Object& o = *c->object_;
            // Reading the object here is valid even if this round removed it, as `doomed` still
            // owns it.
            if (o.destroying_) continue;  // the object's own flush handles it
            if (c->created_) {
                c->created_ = false;
                c->onDestroy();
            }
            c->anchor_->target = nullptr;
            for (auto it = o.components_.begin(); it != o.components_.end(); ++it)
                if (it->get() == c) {
                    // Ownership moves out before the slot is erased, so the component outlives the
                    // purge of the lists that may still point at it.
                    doomedComponents.push_back(std::move(*it));
                    o.components_.erase(it);
                    break;
                }
        }
    }
    auto gone = [](Component* c) { return c->destroyed_; };
    // Pending entries are purged as well: a component may have started and been destroyed before
    // its list was next merged.
    for (HookList* l : {&frameHooks_, &physicsHooks_, &afterHooks_}) {
        std::erase_if(l->items, gone);
        std::erase_if(l->pending, gone);
    }
    std::erase_if(startQueue_, gone);
    scheduler_.forgetDestroyed();
    if (recycler_ && !shuttingDown_)
        for (auto& o : doomed) recycler_->recycle(o);
    // The leases free everything left here.
}

// --- lookups -------------------------------------------------------------------------

// Pre-order over survivors, then the scene; inactive subtrees skipped when asked. Recursive
// rather than with a stack of its own, so a lookup allocates nothing (hierarchies are
// shallow). False when `visit` asked to stop.
template <class Visit>
static bool walkTree(Object& x, bool activeOnly, Visit& visit) {
    // Returns true so that the walk goes on with the next sibling; nothing below an inactive
    // object can be active in the hierarchy.
    if (activeOnly && !x.activeInHierarchy()) return true;
    if (!visit(x)) return false;
    // The count is read again after each child, so children appended during the visit are visited
    // too.
    for (std::size_t i = 0; i < x.childCount(); ++i)
        if (!walkTree(*x.child(i), activeOnly, visit)) return false;
    return true;
}

// One visitor is passed by reference through both lists, so its captured state carries over and a
// false result ends the whole walk, not just the current tree.
template <class Visit>
static void walk(const detail::RootList& survivors, const detail::RootList& scene, bool activeOnly,
                 Visit&& visit) {
    for (auto* roots : {&survivors, &scene})
        for (std::size_t i = 0; i < roots->view().size(); ++i)
            if (!walkTree(*roots->view()[i], activeOnly, visit)) return;
}

void Runtime::forEachActive(const std::function<bool(Object&)>& visit) const {
    walk(survivorRoots_, sceneRoots_, true, visit);
}

void Runtime::forEachObject(const std::function<void(Object&)>& visit) const {
    walk(survivorRoots_, sceneRoots_, false, [&](Object& o) {
        visit(o);
        return true;
    });
}

Object* Runtime::findFirstActive(const std::function<bool(const Object&)>& match) const {
    Object* found = nullptr;
    forEachActive([&](Object& o) {
        if (match(o)) found = &o;
        return found == nullptr;
    });
    return found;
}

Object* Runtime::findObject(std::string_view name) const {
    return findFirstActive([name](const Object& o) { return o.name() == name; });
}

// An empty `part` is found in any name, so it yields the first active object.
Object* Runtime::findObjectContaining(std::string_view part) const {
    return findFirstActive(
        [part](const Object& o) { return o.name().find(part) != std::string::npos; });
}

Object* Runtime::findWithTag(std::string_view tag) const {
    return findFirstActive([tag](const Object& o) { return o.tag() == tag; });
}

// Appends to `out` without clearing it, so the caller can gather several tags in one vector.
void Runtime::findAllWithTag(std::string_view tag, std::vector<Object*>& out) const {
    walk(survivorRoots_, sceneRoots_, true, [&](Object& o) {
        if (o.tag() == tag) out.push_back(&o);
        return true;
    });
}

// Splits off the root's name and leaves the remainder to Object::find(): "/Root/Child/Leaf" gives
// first "Root" and rest "Child/Leaf". A path without a leading slash yields null.
Object* Runtime::findPath(std::string_view path) const {
    if (path.empty() || path.front() != '/') return nullptr;
    path.remove_prefix(1);
    auto slash = path.find('/');
    auto first = path.substr(0, slash);
    auto rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto* roots : {&survivorRoots_, &sceneRoots_})
        for (auto& r : roots->view())
            if (r->name() == first && !r->destroying_) {
                // Roots may share a name, so when the rest is not found under this one the search
                // goes on with the next.
                if (Object* o = r->find(rest)) return o;
            }
    return nullptr;
}

// --- calls by name -------------------------------------------------------------------

bool Runtime::callMethod(Component& c, std::string_view method, std::span<const Value> args) {
    if (types_.call(c, method, args)) return true;
    // Null for a type the registry does not know; the message then says "component" instead of a
    // type name.
    const TypeInfoBase* t = types_.of(c);
    log_.warning(fmt::format("no method '{}' taking {} argument(s) on {} of '{}'", method,
                             args.size(), t ? t->name() : "component", c.object().name()));
    return false;
}

// Picks the first component that is not destroyed, has a registered type, fits the component name
// if one is given, and has a method of that name. Later matches are not called.
void Runtime::invokeCall(const Call& call) {
    Object* o = call.target.get();
    if (!o) {
        log_.warning(fmt::format("call '{}': its target no longer exists", call.method));
        return;
    }
    for (auto& c : o->components()) {
        if (c->isDestroyed()) continue;
        const TypeInfoBase* t = types_.of(*c);
        if (!t) continue;
        if (!call.component.empty() && t->name() != call.component) continue;
        if (!t->findMethod(call.method)) continue;
        // The method was matched by name alone. If the arguments do not fit, callMethod() logs it
        // and no other component is tried. Returning straight after also avoids walking a
        // component list the call may have changed.
        callMethod(*c, call.method, call.args);
        return;
    }
    // The filter carries its own quotes and trailing space: with component "Door" the text reads
    // "no component 'Door' on ...", without one "no component on ...".
    log_.warning(fmt::format("call '{}': no component {}on '{}' has it", call.method,
                             call.component.empty() ? "" : "'" + call.component + "' ", o->path()));
}

// --- the frame -----------------------------------------------------------------------

void Runtime::queueStart(Component& c) {
    // startQueued_ keeps a component that is disabled and enabled again before its start from
    // being queued twice.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Runtime::drainStarts() {
    // Components that become ready while this runs start in the same drain.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared before the tests, so a component skipped for being disabled can be queued again
        // by its next onEnable.
        c->startQueued_ = false;
        if (!c->live_ || c->started_ || c->destroyed_) continue;
        c->started_ = true;
        // Registered as pending, then merged just before the matching loop: a component started in
        // step 3 can get onFrame in step 7 of the same frame. One enabled during step 7 waits for
        // the next frame's drain.
        if (c->hooks_ & detail::kFrame) frameHooks_.pending.push_back(c);
        if (c->hooks_ & detail::kPhysics) physicsHooks_.pending.push_back(c);
        if (c->hooks_ & detail::kAfterFrame) afterHooks_.pending.push_back(c);
        c->onFirstFrame();
    }
    startQueue_.clear();
}

void Runtime::mergeHooks(HookList& list) {
    if (list.pending.empty()) return;
    // Must be read before the insert. With items 3, 7 and pending 9, 12 the result is in order and
    // no sort is needed; pending 5 fails this test, and pending 9, 8 passes it but is caught by
    // is_sorted.
    bool ordered = list.items.empty() || list.pending.front()->serial_ > list.items.back()->serial_;
    list.items.insert(list.items.end(), list.pending.begin(), list.pending.end());
    list.pending.clear();
    auto bySerial = [](Component* a, Component* b) { return a->serial_ < b->serial_; };
    if (!ordered || !std::is_sorted(list.items.begin(), list.items.end(), bySerial))
        std::sort(list.items.begin(), list.items.end(), bySerial);
}

void Runtime::frame(double realDt) {
    // 1. clocks
    if (realDt < 0) realDt = 0;
    // The cap also limits realTime, which falls behind the wall clock after a long stall, and
    // bounds how many physics steps one frame has to catch up on.
    if (realDt > time_.maxFrameTime) realDt = time_.maxFrameTime;
    time_.realFrameTime = realDt;
    time_.gameFrameTime = realDt * time_.timeScale;
    time_.realTime += realDt;
    time_.gameTime += time_.gameFrameTime;
    ++time_.frameCount;

    // 2. input
    for (System* s : systems_) s->onFrameBegin(*this);
    // 3. first-frame steps
    drainStarts();
    // 4. physics steps
    physicsAccumulator_ += time_.gameFrameTime;
    const double step = time_.fixedStep;
    // With a step of 0.02 and 0.05 of game time, two steps run and about 0.01 carries over;
    // another 0.05 then gives three. The 1e-9 lets a sum that rounding left just short of a full
    // step still count. A handler that sets the time scale to 0 ends the loop early.
    while (time_.timeScale > 0 && physicsAccumulator_ + 1e-9 >= step) {
        physicsAccumulator_ -= step;
        // Components enabled by the previous step's hooks or contact events start before this
        // step, and their physics hooks join the merge below.
        drainStarts();
        time_.inPhysicsStep = true;
        time_.fixedTime += step;
        mergeHooks(physicsHooks_);
        for (std::size_t i = 0; i < physicsHooks_.items.size(); ++i) {
            Component* c = physicsHooks_.items[i];
            // Disabled components keep their place in the list and are passed over, so enabling
            // one again needs no new registration. Only destroyed ones are removed, in
            // flushDestroyed().
            if (c->live_) c->onPhysicsStep();
        }
        for (System* s : systems_) s->onPhysicsSimulate(*this, step);
        for (System* s : systems_) s->onPhysicsEvents(*this);
        time_.inPhysicsStep = false;
    }
    // Time left over when the game stops is dropped, so resuming does not begin with an overdue
    // step.
    if (time_.timeScale <= 0) physicsAccumulator_ = 0;
    // 5. UI events
    for (System* s : systems_) s->onUiEvents(*this);
    // 6. movers and animators
    for (System* s : systems_) s->onMovers(*this, time_.gameFrameTime, time_.realFrameTime);
    // 7. frame hooks
    mergeHooks(frameHooks_);
    for (std::size_t i = 0; i < frameHooks_.items.size(); ++i) {
        Component* c = frameHooks_.items[i];
        if (c->live_) c->onFrame();
    }
    // 8. delayed calls and sequences
    scheduler_.runDue();
    // 9. after-frame hooks
    mergeHooks(afterHooks_);
    for (std::size_t i = 0; i < afterHooks_.items.size(); ++i) {
        Component* c = afterHooks_.items[i];
        if (c->live_) c->onAfterFrame();
    }
    // 10. destruction flush
    flushDestroyed();
    // 11. scene change
    for (System* s : systems_) s->onSceneChange(*this);
    // 12. end of frame
    for (System* s : systems_) s->onFrameEnd(*this);
}

// Reaches created components even when disabled or on inactive objects. They are collected first
// because a handler may change the hierarchy during the calls, and destroyed_ is checked again for
// those an earlier handler removed.
void Runtime::setAppPaused(bool paused) {
    std::vector<Component*> all;
    forEachObject([&](Object& o) {
        for (auto& c : o.components())
            if (c->created_ && !c->destroyed_) all.push_back(c.get());
    });
    for (Component* c : all)
        if (!c->destroyed_) c->onAppPaused(paused);
}

// Only raises a flag, so the current frame runs to its end and the caller learns of it through
// quitRequested(). Repeated requests leave a single trace event.
void Runtime::requestQuit() {
    if (quit_) return;
    quit_ = true;
    trace_.event("quit");
}

}  // namespace plat
