#pragma once

#include "platform/stage/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace dioravel {

// A 1440 x 900 screen at backing 1 whose device buffer keeps the last frame, as a window's shared
// image does: a scene stepped at 30 frames a second and drawn into it.
struct KeptScreen {
    static constexpr int width = 1440, height = 900;

    KeptScreen()
        : device(std::size_t(width) * height * 4)
        , target { device.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true }
    {
    }

    template<typename SteppedScene>
    void nextFrame(SteppedScene& scene)
    {
        scene.step(double(++frames) / 30);
        if (!renderer.render(scene, target, 1))
            std::abort();
    }

    // Times one frame an iteration after `warmUp` frames, and reports the share of the buffer a
    // frame writes as "written".
    template<typename SteppedScene>
    void measure(benchmark::State& state, SteppedScene& scene, int warmUp)
    {
        for (int i = 0; i < warmUp; ++i)
            nextFrame(scene);
        double written = 0;
        for (auto _ : state) {
            nextFrame(scene);
            for (const PixelBox& box : renderer.lastDamage())
                written += double(box.area());
            benchmark::DoNotOptimize(device.data());
        }
        state.counters["written"] = benchmark::Counter(written / (double(width) * height), benchmark::Counter::kAvgIterations);
    }

    std::vector<std::uint8_t> device;
    DeviceBuffer target;
    Renderer renderer;
    std::uint64_t frames = 0;
};

}
