/*
 * Keeps queued method calls and coroutine sequences; runDue runs the calls that are due, then
 * resumes the sequences whose wait is over. A sequence suspends by writing its wait into its
 * promise, which ready later checks against the clocks. Game code run from here may call back in,
 * so cancelling or stopping during a walk only marks entries dead, and the erasing waits until the
 * walk ends. Owners carry counts of their pending calls and sequences, lowered as each one is
 * cancelled, stopped or completed.
 */
#include "platform/core/scheduler.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/runtime.hpp"

namespace plat {

// --- awaiters (they need the runtime's clocks) ----------------------------------------

void WaitAwaiter::await_suspend(Sequence::Handle h) noexcept {
    auto& p = h.promise();
    const Time& t = p.runtime->time();
    p.wait = kind;
    p.waitFrame = t.frameCount;
    p.condition = std::move(condition);
    // Deadlines are absolute: at game time 2.0, GameSeconds(0.5) stores 2.5.
    if (kind == WaitKind::GameTime) p.waitUntil = t.gameTime + amount;
    if (kind == WaitKind::RealTime) p.waitUntil = t.realTime + amount;
}

// Links the promises both ways: resume walks down from the root to the coroutine that is really
// waiting, and the child's final awaiter finds its way back up. The runtime is handed down because
// the child's own waits read the clocks through it.
std::coroutine_handle<> Sequence::ChildAwaiter::await_suspend(
    std::coroutine_handle<SequencePromise> parent) noexcept {
    auto& cp = child.promise();
    cp.runtime = parent.promise().runtime;
    cp.parent = parent;
    parent.promise().child = child;
    parent.promise().wait = WaitKind::Child;
    return child;  // run the child's first segment now
}

// --- scheduler -----------------------------------------------------------------------

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    for (auto& s : sequences_)
        if (!s.dead && s.root) s.root.destroy();
    sequences_.clear();
    calls_.clear();
    deadSequences_ = 0;
}

void Scheduler::invoke(Component& owner, std::string_view method, double delay, double period) {
    DelayedCall c;
    c.owner = &owner;
    c.method = std::string(method);
    // A negative delay counts as 0. Even then, a call queued by a running delayed call waits for
    // the next runDue, whose due list is gathered beforehand.
    c.due = runtime_.time().gameTime + std::max(0.0, delay);
    c.period = period;
    c.order = ++order_;
    calls_.push_back(std::move(c));
    ++owner.pendingCalls_;
}

void Scheduler::destroyLater(Object& o, double delay) {
    DelayedCall c;
    c.target = o.ref();
    c.due = runtime_.time().gameTime + delay;
    c.order = ++order_;
    calls_.push_back(std::move(c));
}

void Scheduler::cancelAll(Component& owner) {
    for (auto& c : calls_)
        if (c.owner == &owner && !c.dead) {
            c.dead = true;
            --owner.pendingCalls_;
        }
    // While runDue is making calls, due_ holds indices into calls_, and erasing would shift them
    // onto other entries; runDue erases the dead ones at its end.
    if (!runningCalls_) std::erase_if(calls_, [](const DelayedCall& c) { return c.dead; });
}

bool Scheduler::isInvoking(const Component& owner) const { return owner.pendingCalls_ > 0; }

void Scheduler::start(Component& owner, Sequence s) {
    if (!s.valid()) return;
    if (owner.isDestroyed() || !owner.object().activeInHierarchy()) return;  // would stop at once
    Slot slot;
    slot.root = s.release();
    slot.root.promise().runtime = &runtime_;
    slot.owner = &owner;
    ++owner.sequences_;
    sequences_.push_back(slot);
    resume(sequences_.back());
}

void Scheduler::stopAll(Component& owner) {
    for (auto& s : sequences_) {
        if (s.dead || s.owner != &owner) continue;
        // A coroutine may be destroyed only while suspended, and this one is still on the call
        // stack.
        if (s.running) {
            s.owner = nullptr;  // finished by resume() once it suspends
            --owner.sequences_;
        } else {
            finish(s);
        }
    }
}

void Scheduler::finish(Slot& s) {
    if (s.dead) return;
    // A frame awaiting a child holds the ChildAwaiter, whose destructor destroys the child, so
    // destroying the root frees the whole chain.
    if (s.root) s.root.destroy();
    s.root = {};
    if (s.owner) --s.owner->sequences_;
    s.owner = nullptr;
    s.dead = true;
    ++deadSequences_;
}

void Scheduler::resume(Slot& slotRef) {
    // The vector may grow while the sequence runs (it may start others): work by index.
    std::size_t index = static_cast<std::size_t>(&slotRef - sequences_.data());
    // Only the innermost coroutine may be resumed, as its ancestors are waiting for it to end. If
    // it ends now, its parent continues within the same resume call.
    auto leaf = sequences_[index].root;
    while (leaf.promise().child) leaf = leaf.promise().child;
    leaf.promise().wait = WaitKind::None;
    sequences_[index].running = true;
    leaf.resume();
    Slot& s = sequences_[index];
    s.running = false;
    if (s.root.done() || !s.owner) {
        if (!s.owner) {
            // Stopped while it ran; the owner's count was already lowered.
            if (s.root) s.root.destroy();
            s.root = {};
            s.dead = true;
            ++deadSequences_;
        } else {
            finish(s);
        }
    }
}

bool Scheduler::ready(const SequencePromise& p) const {
    const Time& t = runtime_.time();
    // A wait begun in frame 10 ends in frame 11 at the earliest, even GameSeconds(0).
    if (t.frameCount <= p.waitFrame && p.wait != WaitKind::Until) return false;
    switch (p.wait) {
    case WaitKind::None: return true;
    case WaitKind::NextFrame: return true;
    // The 1e-9 absorbs rounding in the summed frame times, which could hold a wait back by one
    // frame.
    case WaitKind::GameTime: return t.timeScale > 0 && t.gameTime + 1e-9 >= p.waitUntil;
    case WaitKind::RealTime: return t.realTime + 1e-9 >= p.waitUntil;
    case WaitKind::Until: return t.frameCount > p.waitFrame && p.condition && p.condition();
    case WaitKind::Child: return false;
    }
    return false;
}

void Scheduler::runDue() {
    const Time& t = runtime_.time();
    // Delayed calls, in due-time order; a repeating call runs at most once a frame.
    if (t.timeScale > 0 && !calls_.empty()) {
        due_.clear();
        for (std::size_t i = 0; i < calls_.size(); ++i)
            if (!calls_[i].dead && calls_[i].due <= t.gameTime + 1e-9) due_.push_back(i);
        // std::sort does not keep equal elements in order, so calls due at the same time are told
        // apart by when they were scheduled.
        std::sort(due_.begin(), due_.end(), [&](std::size_t a, std::size_t b) {
            const auto &x = calls_[a], &y = calls_[b];
            return x.due != y.due ? x.due < y.due : x.order < y.order;
        });
        runningCalls_ = true;
        for (std::size_t i : due_) {
            // Copy what the call needs: running it may append to calls_.
            DelayedCall& c = calls_[i];
            if (c.dead) continue;
            if (!c.owner) {
                c.dead = true;
                runtime_.destroy(c.target.get());
                continue;
            }
            Component* owner = c.owner;
            std::string method = c.method;
            if (c.period > 0) {
                c.due += c.period;
                // Repeats missed in a long frame are dropped: with period 0.1, due 1.0 and game
                // time 1.35, the next due time is 1.45, not 1.1.
                if (c.due <= t.gameTime) c.due = t.gameTime + c.period;
            } else {
                // Counted off before the call, so the method can already see that this one is no
                // longer pending.
                c.dead = true;
                --owner->pendingCalls_;
            }
            if (!owner->isDestroyed()) runtime_.callMethod(*owner, method);
        }
        runningCalls_ = false;
        std::erase_if(calls_, [](const DelayedCall& c) { return c.dead; });
    }

    // Sequences whose wait is over, in start order; new ones wait for the next frame.
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (sequences_[i].dead || !sequences_[i].root) continue;
        auto leaf = sequences_[i].root;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (!ready(leaf.promise())) continue;
        resume(sequences_[i]);
    }
    compactSequences();
}

void Scheduler::compactSequences() {
    if (deadSequences_ == 0) return;
    std::erase_if(sequences_, [](const Slot& s) { return s.dead; });
    deadSequences_ = 0;
}

// Erases from both lists directly, so it must not be called from inside the loops of runDue.
// Delayed destructions have no owner and stay queued.
void Scheduler::forgetDestroyed() {
    for (auto& c : calls_)
        if (c.owner && c.owner->isDestroyed()) c.dead = true;
    std::erase_if(calls_, [](const DelayedCall& c) { return c.dead; });
    for (auto& s : sequences_)
        if (!s.dead && s.owner && s.owner->isDestroyed() && !s.running) finish(s);
    compactSequences();
}

}  // namespace plat
