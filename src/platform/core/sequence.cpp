#include "platform/core/sequence.hpp"

#include <new>
#include <vector>

namespace plat {

namespace {

// Frames are rounded up to a multiple of kGranule; sizes up to kLargest are kept for reuse,
// larger ones go straight to the heap.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kLargest = 4096;
constexpr std::size_t kClasses = kLargest / kGranule;

// Set once this thread's lists are gone (a frame freed later goes to the heap).
thread_local bool t_gone = false;

struct FramePool {
    std::vector<void*> free[kClasses];
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
        t_gone = true;
    }
};

thread_local FramePool t_frames;

std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* SequencePromise::operator new(std::size_t size) {
    const std::size_t k = classOf(size);
    if (k < kClasses && !t_gone) {
        auto& list = t_frames.free[k];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new((k + 1) * kGranule);
    }
    return ::operator new(size);
}

void SequencePromise::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t k = classOf(size);
    if (k < kClasses && !t_gone) {
        try {
            t_frames.free[k].push_back(frame);
            return;
        } catch (...) {  // no room to keep it: freed instead
        }
    }
    ::operator delete(frame);
}

}  // namespace plat
