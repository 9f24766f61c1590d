// Per-frame dispatch over many active objects, and the heap traffic of a steady frame.

#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "platform/core/runtime.hpp"

namespace {

struct Spinner : plat::Component {
    float angle = 0;
    void onFrame() override { angle += 1.0f; }
};

// Objects that do nothing per frame must cost nothing per frame.
struct Idle : plat::Component {};

// Per object (each with a Spinner and an Idle), at 1k, 10k and 100k objects: the cost per
// object should stay flat as the world grows.
void BM_FrameDispatch(benchmark::State& state) {
    plat::Runtime rt;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto& o = rt.createObject("o" + std::to_string(i));
        o.addComponent<Spinner>();
        o.addComponent<Idle>();
    }
    rt.frame(1.0 / 60);  // first-frame steps
    std::size_t before = bench::allocations();
    for (auto _ : state) rt.frame(1.0 / 60);
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

struct Waiter : plat::Component {
    plat::Sequence loop() {
        for (;;) {
            co_await plat::GameSeconds(0.05);
            co_await plat::nextFrame();
        }
    }
    void ping() {}
    void onFirstFrame() override {
        startSequence(loop());
        invokeRepeating("ping", 0.1, 0.1);
    }
    static void describe(plat::TypeInfo<Waiter>& t) { t.method("ping", &Waiter::ping); }
};

// A frame with running sequences and repeating delayed calls allocates nothing.
void BM_SteadyFrameWithSequencesAndCalls(benchmark::State& state) {
    plat::Runtime rt;
    rt.types().add<Waiter>("Waiter");
    for (int i = 0; i < 200; ++i) rt.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
    std::size_t before = bench::allocations();
    for (auto _ : state) rt.frame(1.0 / 60);
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocations() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrameWithSequencesAndCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
