#include <benchmark/benchmark.h>

static void frame(benchmark::State& state)
{
    for (auto _ : state) { }
}
BENCHMARK(frame);
