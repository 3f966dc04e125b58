// One frame of the errand layer while the avatar runs over the Desktop with a ghost at its hand
// and both holes patched, on a 1440 x 900 point screen at backing 2 (2880 x 1800 pixels): what
// the layer works out (its pictures, its damage) and draws over the damaged boxes. Set against a
// plain copy of the whole screen buffer; damaged_px is the area it gives the view to redraw.
// And the errand part of a walk through the village, a fixed number of steps for counting
// instructions: the scene's pose of its avatar (with what stands in front of it) taken into the
// layer and drawn, as the runner does each step while the world walks the avatar; the scene's own
// step and render stand outside `errandStep`, which callgrind can toggle on.
#include "core/Errands/ErrandOverlays.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "platform/stage/Texture.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace dioravel;

namespace {

constexpr int width = 2880;
constexpr int height = 1800;

AvatarSet benchAvatar()
{
    AvatarSet set;
    AvatarFrames frames;
    for (int i = 0; i < 8; ++i) {
        Image image = Image::blank(26, 42);
        for (std::size_t p = 0; p < image.pixels.size(); p += 4) {
            bool inside = (p / 4) % 26 > 4 && (p / 4) % 26 < 22;
            image.pixels[p] = std::uint8_t(40 + i * 10);
            image.pixels[p + 3] = inside ? 255 : 0;
        }
        frames.push_back(Texture::make(std::move(image)));
    }
    set.anims[std::size_t(AvatarAnim::idle)] = { frames.front() };
    set.anims[std::size_t(AvatarAnim::run)] = frames;
    set.cellSize = { 26, 42 };
    set.feet = { 13, 42 };
    set.bodyWidth = 14;
    set.bodyHeight = 30;
    return set;
}

struct Scenario {
    Screen screen;
    AvatarSet avatar = benchAvatar();
    std::unique_ptr<ErrandOverlays> layers;
    Image buffer = Image::blank(width, height);
    std::vector<PixelBox> boxes;
    double x = 200;
    int frame = 0;

    Scenario()
    {
        screen.frame = { 0, 0, 1440, 900 };
        screen.backingScaleFactor = 2;
        layers = std::make_unique<ErrandOverlays>(std::vector<ErrandOverlays::ScreenScale> { { screen, 2 } }, avatar);
        layers->raise();
        Image wallpaper = Image::blank(224, 256);
        std::fill(wallpaper.pixels.begin(), wallpaper.pixels.end(), 128);
        TexturePtr patch = Texture::make(std::move(wallpaper));
        layers->setPatch(patch, Color::black(), Rect { 1300, 700, 112, 128 }, "A");
        layers->setPatch(patch, Color::black(), Rect { 300, 300, 112, 128 }, "B");
        Image icon = Image::blank(192, 176);
        std::fill(icon.pixels.begin(), icon.pixels.end(), 200);
        layers->setExactGhost(icon, { 96, 88 }, { 0, 0 });
    }

    // The avatar runs 220 art pixels a second at art scale 2: about 15 points a 30 fps frame.
    void step()
    {
        x += 14.7;
        if (x > 1300)
            x = 200;
        ++frame;
        layers->placeAvatar({ x, 400 }, 1, frame);
        layers->placeGhost(Point { x + 48, 430 });
        boxes.clear();
        ErrandOverlay& layer = *layers->overlays()[0];
        layer.takeDamage(boxes);
        layer.draw({ buffer.pixels.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true }, boxes);
    }
};

void BM_OverlayFrame(benchmark::State& state)
{
    Scenario scenario;
    double area = 0;
    for (auto _ : state) {
        scenario.step();
        for (const PixelBox& box : scenario.boxes)
            area += double(box.area());
        benchmark::DoNotOptimize(scenario.buffer.pixels.data());
    }
    state.counters["damaged_px"] = benchmark::Counter(area / double(state.iterations()));
}
BENCHMARK(BM_OverlayFrame)->Unit(benchmark::kMicrosecond);

// The village on the same screen, its avatar sent on errand walks between two points behind houses.
struct VillageWalk {
    Screen screen;
    AvatarSet avatar = AvatarSource::placeholder();
    std::shared_ptr<HalfWorldScene> scene;
    std::unique_ptr<ErrandOverlays> layers;
    Image buffer = Image::blank(width, height);
    std::vector<PixelBox> boxes;
    double time = 1;
    bool arrived = true;
    int leg = 0;
    int coveredSteps = 0;

    VillageWalk()
    {
        screen.frame = { 0, 0, 1440, 900 };
        screen.backingScaleFactor = 2;
        HalfWorlds::install();
        HalfWorldSettings settings;
        settings.plugins = HalfWorlds::plugins();
        const ScreenGeometry geometry { screen.frame, screen.frame, 2 };
        scene = HalfWorldWallpaper::make(geometry, { screen.frame.width, screen.frame.height }, avatar, Theme::village(), std::move(settings));
        scene->didMove();
        scene->step(time);
        layers = std::make_unique<ErrandOverlays>(std::vector<ErrandOverlays::ScreenScale> { { screen, scene->artScale() } }, avatar);
        layers->raise();
        scene->beginErrand();
    }

    void step()
    {
        if (arrived) {
            arrived = false;
            // Behind the cottage at the bottom and behind the mill, in map points.
            const double tile = scene->map->tile;
            const Point goal = ++leg % 2 ? Point { 40.4 * tile, 32 * tile - 60 } : Point { 58.4 * tile, 28.6 * tile - 60 };
            scene->errandWalk(scene->mapToScreen(goal), false, false, [this] { arrived = true; });
        }
        time += 1 / 30.0;
        scene->step(time);
        errandStep(*this);
    }

    [[gnu::noinline]] static void errandStep(VillageWalk& walk)
    {
        const ErrandPose pose = walk.scene->errandPose();
        walk.coveredSteps += pose.cover ? 1 : 0;
        walk.layers->placeWorldPose(pose.feet, pose.flip ? -1 : 1, pose.texture, pose.cover);
        walk.boxes.clear();
        ErrandOverlay& layer = *walk.layers->overlays()[0];
        layer.takeDamage(walk.boxes);
        layer.draw({ walk.buffer.pixels.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true }, walk.boxes);
    }
};

void BM_ErrandWalkInVillage(benchmark::State& state)
{
    VillageWalk walk;
    for (auto _ : state) {
        walk.step();
        benchmark::DoNotOptimize(walk.buffer.pixels.data());
    }
    state.counters["legs"] = double(walk.leg);
    state.counters["covered_steps"] = double(walk.coveredSteps);
}
BENCHMARK(BM_ErrandWalkInVillage)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_ScreenCopy(benchmark::State& state)
{
    Image from = Image::blank(width, height);
    Image to = Image::blank(width, height);
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size());
        benchmark::DoNotOptimize(to.pixels.data());
    }
}
BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMicrosecond);

}
