#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace dioravel {

// The running program rests a thirtieth of a second between frames, and the frame after a rest
// finds the caches cold: whatever else ran meanwhile took them. A paced benchmark rests as long,
// untimed, and then writes over more memory than any cache holds, so that its frames find the
// caches as cold on an idle machine as on a busy one, and so that callgrind's cache simulation
// counts the lines a frame fetches from memory.
inline void restFrame()
{
    std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 30));
    constexpr std::size_t lineBytes = 64;
    static std::vector<unsigned char> elsewhere(std::size_t(64) << 20);
    for (std::size_t at = 0; at < elsewhere.size(); at += lineBytes)
        ++elsewhere[at];
    benchmark::DoNotOptimize(elsewhere.data());
}

// The rest before a timed frame, left out of its time.
inline void restUntimed(benchmark::State& state)
{
    state.PauseTiming();
    restFrame();
    state.ResumeTiming();
}

}
