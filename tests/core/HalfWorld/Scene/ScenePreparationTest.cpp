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

constexpr int viewWidth = 200, viewHeight = 120;

// The world's scene on a 200 x 120 view, presented after `before` ran, and its first frame as
// `renderer` draws it.
Shown present(const Theme& theme, test::SeededRandom& random, Renderer& renderer, const std::function<void(HalfWorldScene&)>& before)
{
    HalfWorldSettings settings;
    settings.random = &random;
    settings.clock = std::make_shared<FixedSkyClock>(13);
    Shown shown;
    shown.scene = std::make_shared<HalfWorldScene>(Size { double(viewWidth), double(viewHeight) }, theme, settings);
    shown.scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    before(*shown.scene);
    shown.scene->didMove();
    shown.scene->step(0);
    Result<Image> frame = renderer.render(*shown.scene, viewWidth, viewHeight, 1);
    EXPECT_TRUE(frame);
    if (frame)
        shown.frame = std::move(*frame);
    return shown;
}

// A scene prepared on another thread, with its first frame drawn there too, and presented on this one shows the very frames of a scene prepared,
// presented and drawn whole here: the first frame, and those the renderer draws on from it.
TEST(ScenePreparation, PreparedOnAnotherThreadTheFrameIsTheSame)
{
    struct Case {
        const char* name;
        Theme theme;
    };
    const Case cases[] = { { "arctic", Theme::arctic() }, { "lit generated", litWorld() }, { "village", Theme::village() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SeededRandom hereRandom(7), thereRandom(7);
        Renderer whole, ahead;
        Shown here = present(c.theme, hereRandom, whole, [](HalfWorldScene&) {});
        Shown there = present(c.theme, thereRandom, ahead, [&ahead](HalfWorldScene& scene) {
            std::thread worker([&scene, &ahead] {
                scene.prepare();
                EXPECT_TRUE(ahead.render(scene, viewWidth, viewHeight, 1));
            });
            worker.join();
            EXPECT_TRUE(scene.prepared());
            EXPECT_FALSE(scene.presented());
            EXPECT_NE(scene.sky, nullptr) << "the whole tree is made in preparation";
        });
        ASSERT_FALSE(here.frame.empty());
        EXPECT_TRUE(here.frame == there.frame);
        EXPECT_EQ(here.scene->props().sprites().size(), there.scene->props().sprites().size());
        EXPECT_EQ(there.scene->children().size(), here.scene->children().size());
        for (double time : { 0.5, 1.0, 2.5 }) {
            here.scene->step(time);
            there.scene->step(time);
            Result<Image> drawnWhole = Renderer().render(*here.scene, viewWidth, viewHeight, 1);
            Result<Image> drawnOn = ahead.render(*there.scene, viewWidth, viewHeight, 1);
            ASSERT_TRUE(drawnWhole && drawnOn);
            EXPECT_TRUE(*drawnWhole == *drawnOn) << "at " << time << " s";
        }
    }
}

}
}
