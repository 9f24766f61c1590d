#pragma once
// Scratch vectors that keep their storage from one use to the next, for the runtime's
// walks over subtrees (activation, deactivation, destruction), which may nest: a hook run
// by one walk can start another. Each nesting depth has its own vector, so a walk never
// sees the items of the one it runs inside, and a steady game allocates nothing for them.

#include <cstddef>
#include <memory>
#include <vector>

namespace plat::detail {

template <class T>
class ScratchStack {
public:
    // A vector of its own until the lease ends (leases end in the reverse order they were
    // taken, as scopes do); empty on entry, emptied on exit.
    class Lease {
    public:
        explicit Lease(ScratchStack& s) : stack_(s), v_(s.acquire()) {}
        ~Lease() {
            v_.clear();
            --stack_.depth_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return v_; }
        std::vector<T>* operator->() { return &v_; }

    private:
        ScratchStack& stack_;
        std::vector<T>& v_;
    };

private:
    std::vector<T>& acquire() {
        if (depth_ == buffers_.size()) buffers_.push_back(std::make_unique<std::vector<T>>());
        return *buffers_[depth_++];
    }
    std::vector<std::unique_ptr<std::vector<T>>> buffers_;
    std::size_t depth_ = 0;
};

}  // namespace plat::detail
