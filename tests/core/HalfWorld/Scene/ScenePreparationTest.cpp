#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/World/SkyClock.h"
#include "platform/image/Image.h"
#include "platform/stage/Renderer.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <thread>

namespace dioravel {
namespace {

// A generated world: lit, with trees, rocks and flowers placed by the placement.
Theme litWorld()
{
    Theme theme = Theme::arctic();
    theme.spec.layout = WorldSpec::Layout::generated;
    theme.spec.id = "prepared-lit";
    theme.spec.snow = false;
    return theme;
}

struct Shown {
    std::shared_ptr<HalfWorldScene> scene;
    Image frame;
};

// The world's scene on a 200 x 120 view, presented after `before` ran, and its first frame.
Shown present(const Theme& theme, test::SeededRandom& random, const std::function<void(HalfWorldScene&)>& before)
{
    HalfWorldSettings settings;
    settings.random = &random;
    settings.clock = std::make_shared<FixedSkyClock>(13);
    Shown shown;
    shown.scene = std::make_shared<HalfWorldScene>(Size { 200, 120 }, theme, settings);
    shown.scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    before(*shown.scene);
    shown.scene->didMove();
    shown.scene->step(0);
    Result<Image> frame = Renderer().render(*shown.scene, 200, 120, 1);
    EXPECT_TRUE(frame);
    if (frame)
        shown.frame = std::move(*frame);
    return shown;
}

// A scene prepared on another thread, whose drawing state is another world's, and presented on
// this one shows the very frame of a scene prepared and presented here.
TEST(ScenePreparation, PreparedOnAnotherThreadTheFrameIsTheSame)
{
    struct Case {
        const char* name;
        Theme theme;
        Theme workerDraws;
    };
    const Case cases[] = { { "arctic", Theme::arctic(), Theme::village() }, { "lit generated", litWorld(), Theme::village() },
        { "village", Theme::village(), Theme::arctic() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SeededRandom hereRandom(7), thereRandom(7);
        Shown here = present(c.theme, hereRandom, [](HalfWorldScene&) { });
        Shown there = present(c.theme, thereRandom, [&c](HalfWorldScene& scene) {
            std::thread worker([&scene, &c] {
                ThemeSwitch stale(c.workerDraws);
                scene.prepare();
            });
            worker.join();
            EXPECT_TRUE(scene.prepared());
            EXPECT_FALSE(scene.presented());
            EXPECT_EQ(scene.sky, nullptr) << "the sky and the rest are made on presentation";
        });
        ASSERT_FALSE(here.frame.empty());
        EXPECT_TRUE(here.frame == there.frame);
        EXPECT_EQ(here.scene->props().sprites().size(), there.scene->props().sprites().size());
        EXPECT_EQ(there.scene->children().size(), here.scene->children().size());
    }
}

}
}
