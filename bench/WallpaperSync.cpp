// One pass of the wallpaper sync against one frame of the wallpaper it copies: the village on a
// 1440 x 900 point screen at backing 2 (2880 x 1800 pixels) in a window's view. On the main
// thread, between frames, the pass copies the art of the view's last frame into a buffer made
// beforehand; on the sync's background thread, the copy is scaled up into the picture, which is
// encoded as PNG and written atomically. A render of the view into a picture, the way for views
// that have not drawn their scene, is measured with the frame after it, which it makes redraw
// everything. The sync runs one pass per screen every 10 s.
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "platform/display/View.h"
#include "platform/display/Window.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/image/Image.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/stage/ShownArt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace dioravel;

namespace {

const Screen screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 900 }, 2, "bench" };

struct Wallpaper {
    VirtualClock clock { 1 };
    MainQueue queue { clock };
    HeadlessDisplay display { queue, { screen } };
    std::unique_ptr<Window> window = display.makeWindow(screen);

    Wallpaper()
    {
        static const bool installed = (HalfWorlds::install(), true);
        (void)installed;
        ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
        HalfWorldSettings settings;
        settings.plugins = HalfWorlds::plugins();
        auto scene = HalfWorldWallpaper::make(geometry, { screen.frame.width, screen.frame.height },
            AvatarSource::placeholder(), Theme::village(), std::move(settings));
        window->orderFront();
        window->view().presentScene(scene, int(scene->sceneCamera().pointsPerPixel * screen.backingScaleFactor));
        queue.advance(1);
    }
};

void frame(benchmark::State& state)
{
    Wallpaper wallpaper;
    for (auto _ : state)
        wallpaper.queue.advance(1.0 / View::maxFramesPerSecond);
}
BENCHMARK(frame)->Unit(benchmark::kMillisecond)->MinTime(3);

void syncRender(benchmark::State& state)
{
    Wallpaper wallpaper;
    for (auto _ : state) {
        wallpaper.queue.advance(1.0 / View::maxFramesPerSecond);
        Result<Image> image = wallpaper.window->view().render();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(syncRender)->Unit(benchmark::kMillisecond)->MinTime(3);

void syncCopy(benchmark::State& state)
{
    Wallpaper wallpaper;
    ShownArt shown;
    View& view = wallpaper.window->view();
    shown.art.pixels.reserve(view.lastFrameBytes());
    for (auto _ : state) {
        wallpaper.queue.advance(1.0 / View::maxFramesPerSecond);
        if (!view.copyLastFrame(shown))
            state.SkipWithError("no frame to copy");
    }
}
BENCHMARK(syncCopy)->Unit(benchmark::kMillisecond)->MinTime(3);

void syncPicture(benchmark::State& state)
{
    Wallpaper wallpaper;
    ShownArt shown;
    wallpaper.window->view().copyLastFrame(shown);
    for (auto _ : state)
        benchmark::DoNotOptimize(shown.picture());
}
BENCHMARK(syncPicture)->Unit(benchmark::kMillisecond)->MinTime(3);

void syncWrite(benchmark::State& state)
{
    Wallpaper wallpaper;
    Image image = wallpaper.window->view().render().value();
    std::filesystem::path file = std::filesystem::temp_directory_path() / "dioravel-bench-sync.png";
    for (auto _ : state) {
        if (!ImageIO::writePng(file, image))
            state.SkipWithError("could not write the snapshot");
    }
    std::filesystem::remove(file);
}
BENCHMARK(syncWrite)->Unit(benchmark::kMillisecond)->MinTime(3);

}
