#pragma once
// Delayed calls by method name and timed sequences, both owned by components.
// Delayed calls count game time, so they freeze at a time scale of 0; they survive the
// owner being disabled or deactivated and end only with cancelInvoke or destruction.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

namespace plat {

class Runtime;
class Component;
class Object;

class Scheduler {
public:
    explicit Scheduler(Runtime& rt) : runtime_(rt) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void invoke(Component& owner, std::string_view method, double delay, double period = -1);
    void cancelAll(Component& owner);
    [[nodiscard]] bool isInvoking(const Component& owner) const;
    void destroyLater(Object& o, double delay);

    void start(Component& owner, Sequence s);
    void stopAll(Component& owner);

    // Step 8 of the frame: due calls in due-time order, then sequences whose wait is over.
    void runDue();
    // Drops everything owned by components that are about to be deleted.
    void forgetDestroyed();
    void clear();

    [[nodiscard]] std::size_t pendingCalls() const { return calls_.size(); }
    [[nodiscard]] std::size_t runningSequences() const { return sequences_.size(); }

private:
    struct DelayedCall {
        Component* owner = nullptr;  // null for delayed destruction
        Ref<Object> target;          // for delayed destruction
        std::string method;
        double due = 0;
        double period = -1;
        std::uint64_t order = 0;
        bool dead = false;
    };
    struct Slot {
        Sequence::Handle root;
        Component* owner = nullptr;
        bool running = false;
        bool dead = false;
    };

    bool ready(const SequencePromise& p) const;
    void resume(Slot& slot);
    void finish(Slot& slot);
    void compactSequences();

    Runtime& runtime_;
    std::vector<DelayedCall> calls_;
    std::vector<std::size_t> due_;  // scratch, kept to avoid allocating each frame
    std::vector<Slot> sequences_;
    std::uint64_t order_ = 0;
    int deadSequences_ = 0;
    bool runningCalls_ = false;
};

}  // namespace plat
