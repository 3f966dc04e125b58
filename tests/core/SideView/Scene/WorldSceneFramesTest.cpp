#include "core/SideView/AvatarSource.h"
#include "core/SideView/Scene/WorldScene.h"
#include "core/SideView/WorldSource.h"
#include "platform/stage/Renderer.h"
#include "tests/support/EvenRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace dioravel {
namespace {

// The placeholder world with its sway, sway pieces, clouds, ambience and each mood's weather:
// every frame drawn into a buffer that keeps the last one is byte for byte the frame drawn afresh.
TEST(WorldSceneFrames, KeptBufferFramesEqualFullRedraws)
{
    const ScreenGeometry screen { { 0, 0, 640, 400 }, { 0, 0, 640, 400 }, 2 };
    struct Case {
        Mood mood;
        double hour;
    };
    for (Case c : { Case { Mood::calm, 12 }, Case { Mood::sad, 12 }, Case { Mood::icy, 21 }, Case { Mood::happy, 21 } }) {
        SCOPED_TRACE(int(c.mood));
        test::EvenRandom random(0.3);
        WorldSceneSettings settings;
        settings.mood = c.mood;
        settings.random = &random;
        settings.clock = std::make_shared<FixedSkyClock>(c.hour);
        settings.ambienceDensity = [] { return 1.0; };
        auto scene = WorldScene::make(screen, { screen.frame.width, screen.frame.height }, WorldSource::placeholders(),
            AvatarSource::placeholder(), settings);
        int width = int(screen.frame.width * screen.backing);
        int height = int(screen.frame.height * screen.backing);
        Image kept = Image::blank(width, height);
        DeviceBuffer target { kept.pixels.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true };
        Renderer renderer;
        Renderer fresh;
        Image full = Image::blank(width, height);
        for (int frame = 0; frame < 75; ++frame) {
            scene->step(100 + frame / 30.0);
            ASSERT_TRUE(renderer.render(*scene, target, scene->zoom()).ok());
            // Blank as a new picture, without allocating one a frame (costly under the sanitizers).
            std::fill(full.pixels.begin(), full.pixels.end(), std::uint8_t(0));
            ASSERT_TRUE(fresh.render(*scene, { full.pixels.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra }, scene->zoom()).ok());
            ASSERT_EQ(kept, full) << "frame " << frame;
        }
    }
}

}
}
