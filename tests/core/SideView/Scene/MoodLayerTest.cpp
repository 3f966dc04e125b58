/*
 * Drives a mood layer over made-up ground and checks rain, snow, splashes, the party and its
 * lanterns through the nodes it leaves shown. Each test builds a Layer whose lambda gives the
 * ground's height per column, calls the update methods with hand-picked steps and amounts, then
 * reads node positions and visibility. The random source is fixed by a share, so starting places,
 * and the numbers expected from them, repeat on each run.
 */
#include "core/SideView/Scene/MoodLayer.h"

#include "../GroundImages.h"
#include "core/World/Tint.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "tests/support/EvenRandom.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

int shown(const auto& items)
{
    // Counts by visibility, not by size, because a drop or splash that is not in use stays in its
    // list with its node hidden.
    int count = 0;
    for (const auto& item : items)
        count += item.node->isHidden() ? 0 : 1;
    return count;
}

struct Layer {
    explicit Layer(const std::function<int(int)>& top, double share = 0.5, std::optional<Point> village = std::nullopt)
        : random(share)
        , ground(test::columnsImage(896, 512, top))
        , layer(*art, ground, village, random)
    {
    }

    // Declaration order matters: members are built from top to bottom, and layer is handed random,
    // ground and art, so it must stay last.
    test::EvenRandom random;
    GroundProfile ground;
    std::shared_ptr<Node> art = std::make_shared<Node>();
    MoodLayer layer;
};

TEST(MoodLayer, AmountDecidesHowManyDropsAndFlakesFall)
{
    Layer world([](int) { return 100; });
    world.layer.updateRain(0.01, 0.5);
    // Half of the rain gives 75 drops, so the full amount is 150 and an amount of 1.0 / 150 below
    // means a single drop.
    EXPECT_EQ(shown(world.layer.drops()), 75);
    world.layer.updateRain(0.01, 0);
    EXPECT_EQ(shown(world.layer.drops()), 0);
    world.layer.updateSnow(0.01, 0, 1);
    EXPECT_EQ(shown(world.layer.flakes()), 120);
    for (const auto& flake : world.layer.flakes())
        EXPECT_GE(flake.node->position().y, 100);
    world.layer.updateSnow(0.01, 0.01, 0.25);
    EXPECT_EQ(shown(world.layer.flakes()), 30);
    world.layer.updateRain(0.01, 0.2);
    EXPECT_EQ(shown(world.layer.drops()), 30);
}

TEST(MoodLayer, DropsFallThroughColumnsWithoutSurfaceWithoutSplashing)
{
    Layer world([](int x) { return x < 100 ? 50 : 0; });
    EXPECT_EQ(world.layer.topAt(448), -1);
    // One drop, placed at x 448 and y 256, falls 255.5 px while drifting 43 px left.
    world.layer.updateRain(255.5 / 180, 1.0 / 150);
    const auto& drop = world.layer.drops().front();
    // 256 - 255.5 leaves 0.5, which the node shows as the whole pixel 1, so the drop has not
    // landed yet.
    EXPECT_EQ(drop.node->position().y, 1);
    EXPECT_EQ(shown(world.layer.drops()), 1);
    world.layer.updateRain(0.01, 1.0 / 150); // y -1.3 has landed
    EXPECT_EQ(drop.node->position().y, 542); // restarted above the art
    EXPECT_EQ(shown(world.layer.splashes()), 0);
}

TEST(MoodLayer, LandingOnASurfaceMaySplash)
{
    Layer world([](int) { return 100; }, 0.1);
    // The drop starts at y 141.2 and falls 18 px a step onto the surface at 100.
    for (int step = 0; step < 3; ++step)
        world.layer.updateRain(0.1, 1.0 / 150);
    // The drop goes 123.2, 105.2, 87.2, so only the third step crosses 100. The splash sits at the
    // surface, not at the 87.2 the drop had reached.
    ASSERT_EQ(shown(world.layer.splashes()), 1);
    EXPECT_EQ(world.layer.splashes().front().node->position().y, 100);
    // Amount 0 keeps new drops from splashing, so this step shows only the old splash running out.
    world.layer.updateRain(0.02, 0);
    EXPECT_EQ(shown(world.layer.splashes()), 0);
}

TEST(MoodLayer, SixteenSplashesAtMost)
{
    Layer world([](int) { return 100; });
    for (int i = 0; i < 16; ++i)
        world.layer.splash(10 * i, 100);
    // With sixteen splashes showing, a further one is dropped rather than taking the place of an
    // older one.
    world.layer.splash(500, 100);
    EXPECT_EQ(shown(world.layer.splashes()), 16);
    for (const auto& splash : world.layer.splashes())
        EXPECT_NE(splash.node->position().x, 499);
}

TEST(MoodLayer, PartyStandsAtTheVillageOrTheSpawnOrTheMiddle)
{
    EXPECT_EQ(Layer([](int) { return 0; }).layer.party().position(), (Point { 448, 0 }));
    // A village wins over the ground and its point is rounded to whole pixels: 100.5 becomes 101
    // and 40.2 becomes 40.
    EXPECT_EQ(Layer([](int) { return 0; }, 0.5, Point { 100.5, 40.2 }).layer.party().position(), (Point { 101, 40 }));
    Layer ground([](int) { return 60; });
    EXPECT_EQ(ground.layer.party().position().y, 60);
}

TEST(MoodLayer, LanternsGlowOnlyAtNightAndBob)
{
    Layer world([](int) { return 60; });
    auto& layer = world.layer;
    ASSERT_EQ(layer.lanterns().size(), 4u); // 3 + the middle of 0...2
    ASSERT_EQ(layer.villagers().size(), 2u);
    layer.updateParty(0, 0, 1, 0);
    EXPECT_FALSE(layer.party().isHidden());
    for (const auto& lantern : layer.lanterns())
        EXPECT_TRUE(lantern.halo->isHidden());

    layer.updateParty(0, 1, 1, 0.7);
    const auto& first = layer.lanterns().front(); // sin(1.2) > 0: raised
    EXPECT_EQ(first.x, -20);
    EXPECT_EQ(first.node->position(), (Point { -20, 19 }));
    EXPECT_EQ(first.halo->position(), (Point { -21, 18 }));
    EXPECT_FALSE(first.halo->isHidden());
    EXPECT_DOUBLE_EQ(first.halo->alpha(), 0.7);
    EXPECT_EQ(layer.villagers().front().frame, 0); // int(4) is even
    // 1.25 * 4 is 5, which is odd, so the villager changes to the other frame.
    layer.updateParty(0, 1.25, 1, 0.7);
    EXPECT_EQ(layer.villagers().front().frame, 1);

    layer.updateParty(0, 2, 0, 1);
    EXPECT_TRUE(layer.party().isHidden());
}

TEST(MoodLayer, LanternStringKeepsItsColourUnderTheDayTint)
{
    Layer world([](int) { return 60; });
    std::shared_ptr<SpriteNode> string;
    for (const auto& sprite : world.layer.groundTinted()) {
        if (sprite->size() == Size { 48, 1 })
            string = sprite;
    }
    ASSERT_TRUE(string);
    ASSERT_TRUE(string->texture());
    Tint::neutral().apply(*string);
    Scene scene({ 48, 1 });
    // Taken out of the layer's tree first, since a node can have only one parent.
    string->removeFromParent();
    string->setPosition({ 0, 0 });
    scene.addChild(string);
    Renderer renderer;
    auto image = renderer.render(scene, 48, 1, 1);
    ASSERT_TRUE(image.ok());
    const std::uint8_t* pixel = image->pixel(10, 0);
    EXPECT_EQ(pixel[0], 42);
    EXPECT_EQ(pixel[1], 30);
    EXPECT_EQ(pixel[2], 26);
}

}
}
