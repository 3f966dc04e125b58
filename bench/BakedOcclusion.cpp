// The occlusion overlay of a pre-rendered world: rebuilt on every frame the avatar walks (its key
// changes), compared with a frame standing still.
#include "core/HalfWorld/Scene/BakedOcclusion.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"

#include <benchmark/benchmark.h>

namespace {

using namespace dioravel;

LoadedBakedWorld campusSizedWorld()
{
    constexpr int side = 2048;
    LoadedBakedWorld::Parts parts;
    parts.tile = 8;
    parts.image = Image::blank(side, side);
    for (std::size_t i = 0; i < parts.image.pixels.size(); ++i)
        parts.image.pixels[i] = std::uint8_t(i * 37);
    parts.depth.resize(std::size_t(side) * side);
    // Depth is the row plus 0 to 60 in steps of ten, so neighbouring pixels differ: index 2050
    // lies in row 1 with remainder 6, giving 61. The largest possible sum, 2047 + 60, fits 16
    // bits.
    for (std::size_t i = 0; i < parts.depth.size(); ++i)
        parts.depth[i] = std::uint16_t((i / side) + (i % 7) * 10);
    parts.walk.assign(std::size_t(side) * side, 1);
    return LoadedBakedWorld(std::move(parts));
}

void walking(benchmark::State& state)
{
    // Static because the benchmark library may call this function several times while it settles
    // the iteration count, and the world of four million pixels need be built only once.
    static const LoadedBakedWorld world = campusSizedWorld();
    BakedOcclusion overlay;
    double x = 1000;
    for (auto _ : state) {
        x += 1;
        overlay.update(world, BakedOcclusion::keyFor({ x, 1000 }, Size { 16, 20 }, 1, 0), false, 2048);
    }
}
BENCHMARK(walking)->Unit(benchmark::kMicrosecond);

void standing(benchmark::State& state)
{
    static const LoadedBakedWorld world = campusSizedWorld();
    BakedOcclusion overlay;
    const auto key = BakedOcclusion::keyFor({ 1000, 1000 }, Size { 16, 20 }, 1, 0);
    // Every update after the first gets the same key as the one before.
    for (auto _ : state)
        benchmark::DoNotOptimize(overlay.update(world, key, false, 2048));
}
BENCHMARK(standing)->Unit(benchmark::kMicrosecond);

}
