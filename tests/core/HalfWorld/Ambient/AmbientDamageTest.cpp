#include "platform/stage/Renderer.h"
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;

// Frames drawn into a buffer that keeps the last one: what ambient life redraws is only where its
// creatures were and are, and a world whose life stands still redraws nothing.
TEST(AmbientDamage, OnlyWhatMovesIsDrawnAgain)
{
    test::AmbientWorld world;
    world.stage->scene->camera = world.stage->cam;
    world.stage->night = 1.0;
    PropArt plant(std::make_shared<Canvas>(8, 12), 4, 11, {}, {});
    plant.sway = 0.5;
    world.make({ Recipe::fireflies }, { { plant, 300, 200 } });

    std::vector<std::uint8_t> device(320 * 200 * 4);
    DeviceBuffer target { device.data(), 320, 200, 320 * 4, PixelOrder::rgba, true };
    Renderer renderer;
    ASSERT_TRUE(renderer.render(*world.stage->scene, target, 1).ok());
    // Device boxes of the fireflies now, grown by the damage grid's 4 pixels.
    auto fireflyBoxes = [&] {
        std::vector<PixelBox> boxes;
        const Point cam = world.stage->cam->position();
        for (const auto& fly : world.life->fireflies()) {
            Rect f = fly.node->frame();
            int left = int(std::floor(f.minX() - (cam.x - 160))) - 4;
            int top = int(std::floor((cam.y + 100) - f.maxY())) - 4;
            boxes.push_back({ left, top, left + int(f.width) + 9, top + int(f.height) + 9 });
        }
        return boxes;
    };
    std::size_t drawn = 0;
    for (int frame = 0; frame < 70; ++frame) {
        std::vector<PixelBox> before = fireflyBoxes();
        world.run(0.05);
        ASSERT_TRUE(renderer.render(*world.stage->scene, target, 1).ok());
        std::vector<PixelBox> after = fireflyBoxes();
        before.insert(before.end(), after.begin(), after.end());
        drawn += renderer.lastDamage().size();
        for (const PixelBox& box : renderer.lastDamage()) {
            bool own = std::ranges::any_of(before, [&](const PixelBox& fly) { return fly.intersects(box); });
            EXPECT_TRUE(own) << "frame " << frame << ": box " << box.left << "," << box.top << " " << box.width() << "x" << box.height();
        }
    }

    EXPECT_GT(drawn, 0u) << "they light up after a second here, and drift";

    // Daylight hides them: once hidden, nothing is drawn again.
    world.stage->night = 0.0;
    world.run(2.1);
    ASSERT_TRUE(renderer.render(*world.stage->scene, target, 1).ok());
    world.run(0.05);
    ASSERT_TRUE(renderer.render(*world.stage->scene, target, 1).ok());
    EXPECT_TRUE(renderer.lastDamage().empty());
}

}
}
