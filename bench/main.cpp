// One entry point for every benchmark in this folder (each file registers its own).
#include <benchmark/benchmark.h>

#include "platform/core/heap.hpp"

int main(int argc, char** argv) {
    plat::tuneHeap();  // as the game runs
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
