// What the display does for each window event while a wallpaper is shown: decide from a
// stacking snapshot whether the windows above ours cover a 1920 x 1080 monitor. A busy desktop:
// 40 cascaded 800 x 600 windows that leave part of the monitor showing, so every window is cut
// out of what remains; then the same with a maximized window on top.
#include "platform/display/x11/Occlusion.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace dioravel;

namespace {

constexpr XResourceId wallpaper = 1;
constexpr PixelRect monitor { 0, 0, 1920, 1080 };
constexpr int windowCount = 40;
constexpr int cascadeStep = 24;

std::vector<StackedWindow> busyDesktop(bool maximizedOnTop)
{
    std::vector<StackedWindow> stack;
    stack.push_back({ wallpaper, monitor, true, true, StackedWindow::Kind::Desktop, false, false });
    for (int i = 0; i < windowCount; ++i) {
        int offset = (i % 20) * cascadeStep;
        stack.push_back({ XResourceId(i + 2), { offset + (i / 20) * 900, offset, 800, 600 }, true, true,
            StackedWindow::Kind::Normal, false, false });
    }
    if (maximizedOnTop)
        stack.push_back({ XResourceId(windowCount + 2), monitor, true, true, StackedWindow::Kind::Normal, false, false });
    return stack;
}

void occlusion(benchmark::State& state)
{
    std::vector<StackedWindow> stack = busyDesktop(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(Occlusion::covered(stack, wallpaper, monitor));
}

}

BENCHMARK(occlusion)->ArgName("maximizedOnTop")->Arg(0)->Arg(1);
