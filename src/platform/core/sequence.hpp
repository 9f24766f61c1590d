#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//     plat::Sequence Fader::fadeIn(float seconds) {
//         co_await plat::GameSeconds(seconds);   // frozen while the time scale is 0
//         co_await plat::RealSeconds(0.5);       // runs under a pause
//         co_await plat::nextFrame();
//         co_await plat::until([this] { return done; });
//         co_await otherSequence();              // runs it to its end, then continues
//     }
//     startSequence(fadeIn(0.6f));
//
// The first segment runs inside startSequence, up to the first wait. A sequence stops for
// good when its owner is destroyed or its owner's object stops being active in the
// hierarchy; disabling the owner alone does not stop it. Member coroutines keep `this`;
// prefer them to lambdas, whose captures die with the lambda object.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/time.hpp"

namespace plat {

class Runtime;

enum class WaitKind { None, NextFrame, GameTime, RealTime, Until, Child };

struct SequencePromise;

class Sequence {
public:
    using promise_type = SequencePromise;
    using Handle = std::coroutine_handle<SequencePromise>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    [[nodiscard]] Handle release() { return std::exchange(handle_, {}); }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    // Awaiting a sequence runs it as a sub-routine of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(
            std::coroutine_handle<SequencePromise> parent) noexcept;
        void await_resume() const noexcept {}
        ~ChildAwaiter() {
            if (child) child.destroy();
        }
    };
    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{release()}; }

private:
    Handle handle_;
};

struct SequencePromise {
    Runtime* runtime = nullptr;
    WaitKind wait = WaitKind::None;
    double waitUntil = 0;
    std::int64_t waitFrame = 0;  // a wait never ends in the frame it began
    std::function<bool()> condition;
    std::coroutine_handle<SequencePromise> parent;  // set while this runs as a child
    std::coroutine_handle<SequencePromise> child;   // set while this awaits a child

    // Frames come from free lists kept by size (sequence.cpp): sequences started all through a
    // game (a volley every few seconds) allocate nothing once each size has been seen.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Sequence get_return_object() { return Sequence{Sequence::Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Sequence::Handle h) noexcept {
            auto parent = h.promise().parent;
            if (parent) {
                parent.promise().child = {};
                parent.promise().wait = WaitKind::None;
                return parent;  // continue the awaiting sequence at once
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }  // game logic does not throw

    // co_await GameSeconds / RealSeconds directly.
    auto await_transform(GameSeconds s);
    auto await_transform(RealSeconds s);
    template <class A>
    A&& await_transform(A&& a) {
        return std::forward<A>(a);
    }
};

// Suspends until a condition of the scheduler holds; the promise records what it waits for.
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}
};

inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
inline WaitAwaiter until(std::function<bool()> condition) {
    return {WaitKind::Until, 0, std::move(condition)};
}
inline auto SequencePromise::await_transform(GameSeconds s) {
    return WaitAwaiter{WaitKind::GameTime, s.value, {}};
}
inline auto SequencePromise::await_transform(RealSeconds s) {
    return WaitAwaiter{WaitKind::RealTime, s.value, {}};
}

}  // namespace plat
