#include "core/SideView/Ambience/WorldAmbience.h"
#include "core/SideView/AvatarSource.h"
#include "core/SideView/Scene/FoliageSway.h"
#include "core/SideView/Scene/WorldMotion.h"
#include "core/SideView/Scene/WorldScene.h"
#include "core/SideView/WorldSource.h"
#include "platform/stage/Renderer.h"
#include "tests/support/EvenRandom.h"
#include "tests/support/SeededRandom.h"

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

// What falls, flies, drifts or sways off the screen is hidden or left still rather than moved: the
// frames are those of a twin scene that moves everything, on screens whose edges fall inside art
// pixels too.
TEST(WorldSceneFrames, HidingWhatLiesOffTheScreenChangesNoPixel)
{
    for (Rect frame : { Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1366, 767 }, Rect { 0, 0, 800, 1280 } }) {
        SCOPED_TRACE(frame.width);
        const ScreenGeometry screen { frame, frame, 1 };
        test::SeededRandom random(7);
        test::SeededRandom twinRandom(7);
        auto make = [&](RandomSource& draws) {
            WorldSceneSettings settings;
            settings.random = &draws;
            settings.clock = std::make_shared<FixedSkyClock>(12.0);
            settings.ambienceDensity = [] { return 1.0; };
            return WorldScene::make(screen, { frame.width, frame.height }, WorldSource::placeholders(), AvatarSource::placeholder(), settings);
        };
        auto scene = make(random);
        auto twin = make(twinRandom);
        twin->motion()->showOnly({});
        twin->ambience().showOnly({});
        // The placeholder world's ground sways where its picture shows foliage, seen or not.
        ASSERT_EQ(twin->swaySprites().size(), 1u);
        SpriteNode& ground = *twin->swaySprites().front();
        Image picture = ground.texture()->image();
        Image everywhere = Ambience::addLowPlants(FoliageSway::autoMask(picture), picture, twin->ambienceSpots().flowers);
        auto sway = FoliageSway::attach(ground, FoliageSway::texture(everywhere), 1, std::nullopt, FoliageSway::StillRows::throughEffect);
        ground.setEffect(FoliageSway::stepped(sway, 10));
        Renderer renderer;
        Renderer twinRenderer;
        int width = int(frame.width);
        int height = int(frame.height);
        Image shown = Image::blank(width, height);
        Image all = Image::blank(width, height);
        auto target = [&](Image& image) { return DeviceBuffer { image.pixels.data(), width, height, std::size_t(width) * 4 }; };
        int hidden = 0;
        for (int step = 0; step < 120; ++step) {
            // Half a second apart, so that particles cross the edges between the frames looked at.
            double time = 100 + step * 0.5;
            scene->step(time);
            twin->step(time);
            ASSERT_TRUE(renderer.render(*scene, target(shown), scene->zoom()).ok());
            ASSERT_TRUE(twinRenderer.render(*twin, target(all), twin->zoom()).ok());
            ASSERT_EQ(shown, all) << "at " << time;
            for (const auto& particle : scene->ambience().particles())
                hidden += particle.node->isHidden() ? 1 : 0;
        }
        EXPECT_GT(hidden, 0) << "particles off the screen were hidden";
        EXPECT_TRUE(std::any_of(scene->motion()->sway().begin(), scene->motion()->sway().end(),
            [](const WorldMotion::SwayPiece& piece) { return piece.node->isHidden(); }))
            << "sway pieces off the screen were hidden";
    }
}

}
}
