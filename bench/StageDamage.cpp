// The damage of one frame gathered into boxes on a 720 x 450 art picture (a 1440 x 900 screen at
// two device pixels an art pixel): small changes scattered as rain scatters them, each drop
// where it was and where it is, a short streak apart from the last. Below the box cap the boxes
// follow the changed tiles; past it, as with a thousand and more drops, blocks merge until the
// boxes are few enough. "boxes" is how many a frame gives.
#include "platform/stage/Damage.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace dioravel;

namespace {

constexpr int artWidth = 720;
constexpr int artHeight = 450;

void rainDamage(benchmark::State& state)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, artWidth - 2), y(0, artHeight - 7);
    std::vector<PixelBox> changed;
    for (int i = 0; i < state.range(0); ++i) {
        int left = x(random), top = y(random);
        changed.push_back({ left, top, left + 1, top + 5 });
        changed.push_back({ left + 1, top + 2, left + 2, top + 7 });
    }
    Damage damage;
    double boxes = 0;
    for (auto _ : state) {
        damage.reset(artWidth, artHeight);
        for (const PixelBox& box : changed)
            damage.add(box);
        boxes += double(damage.boxes().size());
    }
    state.counters["boxes"] = benchmark::Counter(boxes, benchmark::Counter::kAvgIterations);
}

}

BENCHMARK(rainDamage)->Arg(100)->Arg(200)->Arg(400)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
