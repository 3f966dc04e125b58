// The Desktop of 2,000 items (files of every icon kind and some folders, 100 with a kept place)
// listed and laid out as the running program does after each change of the folder: the listing,
// the grid, the icons; then the same with one screen's layer finding what changed (nothing: every
// picture is kept), and the grid alone as the unit.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopLayer.h"
#include "platform/desktop/IconLayout.h"
#include "platform/desktop/Thumbnails.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace dioravel;

namespace {

constexpr int itemCount = 2000;
constexpr int keptPlaces = 100;
const Screen screen { { 0, 0, 2560, 1440 }, { 0, 0, 2560, 1400 }, 1, "bench" };

// A Desktop folder of itemCount items in a fresh temporary folder, removed at exit.
struct BenchDesktop {
    std::filesystem::path root;

    BenchDesktop()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dioravel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        const char* extensions[] = { ".txt", ".png", ".mp3", ".zip", ".bin", "" };
        for (int i = 0; i < itemCount; ++i) {
            std::filesystem::path item = root / "Desktop" / ("item " + std::to_string(i) + extensions[i % 6]);
            std::filesystem::create_directories(item.parent_path());
            if (i % 6 == 5)
                std::filesystem::create_directory(item);
            else
                std::ofstream(item) << i;
        }
        DesktopPositions positions(root / "positions.json");
        std::map<std::string, Point> kept;
        for (int i = 0; i < keptPlaces; ++i)
            kept["item " + std::to_string(i * 7) + extensions[(i * 7) % 6]] = { 100.0 + 10 * i, 100.0 + 5 * i };
        positions.set(kept);
    }
    ~BenchDesktop() { std::filesystem::remove_all(root); }

    std::unique_ptr<Desktop> open() const
    {
        return std::make_unique<Desktop>(DesktopFolder(root / "Desktop"),
            std::make_unique<DesktopPositions>(root / "positions.json"),
            Desktop::Services { [] { return std::vector<Screen> { screen }; }, {}, {}, {} });
    }
};

const BenchDesktop& benchDesktop()
{
    static BenchDesktop desktop;
    return desktop;
}

void BM_DesktopListAndLayOut(benchmark::State& state)
{
    auto desktop = benchDesktop().open();
    for (auto _ : state) {
        desktop->reload();
        benchmark::DoNotOptimize(desktop->icons().data());
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_DesktopListAndLayOut)->Unit(benchmark::kMillisecond);

void BM_DesktopListAndLayOutWithLayer(benchmark::State& state)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 0);
    auto desktop = benchDesktop().open();
    Thumbnails thumbnails(pool, [](const std::string&) {});
    DesktopLayer layer(*desktop, thumbnails, screen);
    std::vector<PixelBox> damage;
    for (auto _ : state) {
        desktop->reload();
        layer.takeDamage(damage);
        damage.clear();
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_DesktopListAndLayOutWithLayer)->Unit(benchmark::kMillisecond);

void BM_GridAlone(benchmark::State& state)
{
    for (auto _ : state) {
        auto centres = IconLayout::place(
            itemCount, [](std::size_t) { return std::nullopt; }, screen.visibleFrame);
        benchmark::DoNotOptimize(centres.data());
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
}
BENCHMARK(BM_GridAlone)->Unit(benchmark::kMicrosecond);

}
