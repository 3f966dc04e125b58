#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/World/AvatarSet.h"
#include "core/World/ChatMood.h"
#include "core/World/SkyClock.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Renderer.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dioravel {
namespace {

// The village on an 800x500 screen in early afternoon (the cloud shadows show and the tint is
// white), drawn each frame into a buffer that keeps the last one and into one drawn whole.
struct VillageView {
    static constexpr int width = 800;
    static constexpr int height = 500;

    VillageView()
    {
        Village::installGround();
        ScenePlugins::install({ Village::plugin() });
        HalfWorldSettings settings;
        settings.clock = std::make_shared<FixedSkyClock>(13);
        scene = HalfWorldWallpaper::make(screen, { width, height }, AvatarSet {}, Theme::village(), std::move(settings));
        scene->didMove();
        zoom = int(scene->sceneCamera().pointsPerPixel * screen.backing);
    }

    // Steps the scene to the time and draws it both ways.
    void draw(double time)
    {
        scene->step(time);
        ASSERT_TRUE(incremental.render(*scene, keptTarget, zoom).ok());
        ASSERT_TRUE(fresh.render(*scene, wholeTarget, zoom).ok());
    }

    ScreenGeometry screen { { 0, 0, width, height }, { 0, 0, width, height }, 1 };
    std::shared_ptr<HalfWorldScene> scene;
    int zoom = 1;
    std::vector<std::uint8_t> kept = std::vector<std::uint8_t>(std::size_t(width) * height * 4);
    std::vector<std::uint8_t> whole = std::vector<std::uint8_t>(kept.size());
    DeviceBuffer keptTarget { kept.data(), width, height, width * 4, PixelOrder::bgra, true };
    DeviceBuffer wholeTarget { whole.data(), width, height, width * 4, PixelOrder::bgra, false };
    Renderer incremental;
    Renderer fresh;
};

// The village as the program shows it by default, frame after frame into a buffer that keeps the
// last one: the pixels are pinned (drawing them faster must not change one), and each frame is
// what drawing it whole gives.
TEST(VillageFrames, PinnedAndEqualToWholeFrames)
{
    // Long enough for the dust motes born on the way to live out their lives, the mill wheel and
    // the waterfall to show their frames many times over.
    constexpr int frames = 240;
    constexpr int checkEvery = 30;
    const std::uint64_t pinned[] = { 0x120804ccff4c79f3, 0x946c662eae3f195f, 0x4d2a1bf344ad0760, 0xf272fa651b6e05c4,
        0x4598600b32916b43, 0x8f7b74e9120b9bea, 0xdb43b4a4aa034a84, 0x3e5fba5028bb795f };

    test::SeededRandom random(20261212);
    RandomSource::setShared(&random);
    VillageView view;
    std::vector<std::uint64_t> seen;
    for (int frame = 1; frame <= frames; ++frame) {
        ASSERT_NO_FATAL_FAILURE(view.draw(1 + frame / 30.0));
        ASSERT_EQ(view.kept, view.whole) << "frame " << frame;
        if (frame % checkEvery == 0)
            seen.push_back(test::fnv1a(view.kept));
    }
    RandomSource::setShared(nullptr);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], pinned[i]) << "frame " << (i + 1) * checkEvery << ": 0x" << std::hex << seen[i];
}

// The village under weather, with the grade kept apart once it holds still: rain, a storm whose
// lightning flashes over the whole view, a fade to fog and its light, and back to clear skies; each
// frame drawn into the kept buffer is what drawing it whole gives.
TEST(VillageFrames, WeatherFramesEqualWholeFrames)
{
    VillageView view;
    WeatherLayer& weather = *view.scene->weather;
    // One change every 20 frames, each fading in over two seconds (60 frames) unless instant.
    const std::function<void()> changes[] = {
        [&] { weather.set(ChatMood::sad, 0.8, true); },
        [&] { weather.set(ChatMood::angry, 1, false); },
        [&] { weather.strike(); },
        [&] { weather.strike(); },
        [&] { weather.set(ChatMood::anxious, 0.7, false); },
        [&] { weather.set(ChatMood::happy, 0.9, true); },
        [&] { weather.set(ChatMood::neutral, 0.6, false); },
    };
    constexpr int framesPerChange = 20;
    for (int frame = 0; frame < framesPerChange * int(std::size(changes)); ++frame) {
        if (frame % framesPerChange == 0)
            changes[std::size_t(frame / framesPerChange)]();
        ASSERT_NO_FATAL_FAILURE(view.draw(1 + frame / 30.0));
        ASSERT_EQ(view.kept, view.whole) << "frame " << frame;
    }
}

}
}
