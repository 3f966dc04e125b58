#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace dioravel {

// The running program rests a thirtieth of a second between frames, and the frame after a rest
// finds the caches cold: a paced benchmark rests as long, untimed, so that it pays as much.
inline void restFrame()
{
    std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 30));
}

// The rest before a timed frame, left out of its time.
inline void restUntimed(benchmark::State& state)
{
    state.PauseTiming();
    restFrame();
    state.ResumeTiming();
}

}
