// The idle wallpaper's frame with and without the Desktop's icons: the village on a 1440 x 900
// point screen at backing 1 in a window's view (stepped, composited, presented into the window's
// kept buffer), with an empty Desktop and with 50 icons in the grid from the top-right corner.
// The difference is what the icon layer costs a frame: drawing icons again only where the scene
// changed under them. As that difference drowns in the noise of a busy machine, the layer's own
// work is also timed on the thread's clock: layer_us is the CPU time of its drawing a frame.
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopLayer.h"
#include "platform/desktop/Thumbnails.h"
#include "platform/display/View.h"
#include "platform/display/Window.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>

using namespace dioravel;

namespace {

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The Desktop's layer, its calls timed.
struct TimedLayer final : ViewLayer {
    ViewLayer& layer;
    double seconds = 0;

    explicit TimedLayer(ViewLayer& layer)
        : layer(layer)
    {
    }
    template<typename Call>
    auto timed(Call call)
    {
        double start = threadSeconds();
        auto result = call();
        seconds += threadSeconds() - start;
        return result;
    }
    void takeDamage(std::vector<PixelBox>& boxes) override
    {
        timed([&] { layer.takeDamage(boxes); return 0; });
    }
    // Called for every box of the scene: timing it would cost more than it does.
    bool covers(std::span<const PixelBox> boxes) const override { return layer.covers(boxes); }
    void draw(const DeviceBuffer& target, std::span<const PixelBox> boxes) override
    {
        for (const PixelBox& box : boxes)
            area += double(box.area());
        draws += double(boxes.size());
        timed([&] { layer.draw(target, boxes); return 0; });
    }
    double area = 0;
    double draws = 0;
};

const Screen screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 1, "bench" };

void idleFrame(benchmark::State& state)
{
    static const bool installed = (HalfWorlds::install(), true);
    (void)installed;
    std::string pattern = (std::filesystem::temp_directory_path() / "dioravel-bench-XXXXXX").string();
    std::filesystem::path root = ::mkdtemp(pattern.data());
    std::filesystem::create_directory(root / "Desktop");
    const char* extensions[] = { ".txt", ".mp3", ".zip", ".bin", "" };
    for (int i = 0; i < state.range(0); ++i) {
        std::filesystem::path item = root / "Desktop" / ("item " + std::to_string(i) + extensions[i % 5]);
        if (i % 5 == 4)
            std::filesystem::create_directory(item);
        else
            std::ofstream(item) << i;
    }

    VirtualClock clock(1);
    MainQueue queue(clock);
    WorkerPool pool(queue, 0);
    HeadlessDisplay display(queue, { screen });
    std::unique_ptr<Window> window = display.makeWindow(screen);
    ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
    HalfWorldSettings settings;
    settings.plugins = HalfWorlds::plugins();
    auto scene = HalfWorldWallpaper::make(geometry, { screen.frame.width, screen.frame.height }, AvatarSource::placeholder(),
        Theme::village(), std::move(settings));
    Desktop desktop(DesktopFolder(root / "Desktop"), std::make_unique<DesktopPositions>(root / "positions.json"),
        Desktop::Services { [] { return std::vector<Screen> { screen }; }, {}, {}, {} });
    Thumbnails thumbnails(pool, [](const std::string&) {});
    DesktopLayer desktopLayer(desktop, thumbnails, screen);
    TimedLayer layer(desktopLayer);
    window->view().addLayer(&layer);
    window->orderFront();
    window->view().presentScene(scene, int(scene->sceneCamera().pointsPerPixel * screen.backingScaleFactor));
    queue.advance(1);
    layer.seconds = 0;
    for (auto _ : state)
        queue.advance(1.0 / View::maxFramesPerSecond);
    state.counters["layer_us"] = benchmark::Counter(layer.seconds * 1e6 / double(state.iterations()));
    state.counters["drawn_boxes"] = benchmark::Counter(layer.draws / double(state.iterations()));
    state.counters["drawn_area"] = benchmark::Counter(layer.area / double(state.iterations()));
    window->view().removeLayer(&layer);
    std::filesystem::remove_all(root);
}
BENCHMARK(idleFrame)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(5);

}
