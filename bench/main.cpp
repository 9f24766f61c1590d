// One entry point for every benchmark in this folder (each file registers its own).
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
