/*
 * Steps the airy and watery recipes of ambient life over a hand-made stage and checks when their
 * nodes appear, move and leave. The steady draws give the middle of every range, which makes start
 * times and places exact enough to assert. Time passes in frames of 0.05 seconds, each stepping
 * the life first and then the scene's actions. Some effects hang on the camera and others are
 * owned by the life, so the tests look in different places for them.
 */
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;

TEST(AmbienceAir, DustDriftsAndWrapsAtTheRightEdge)
{
    test::AmbientWorld world;
    world.make({ Recipe::dust });
    ASSERT_EQ(world.life->dust().size(), 18u);
    const auto& mote = world.life->dust()[0];
    EXPECT_EQ(mote.node->parent(), world.stage->cam.get());
    EXPECT_EQ(mote.node->position(), (Point { 0, 0 }));
    // 17 points a second: 9.5 s takes it to 161.5, one more frame past the edge at 162.
    world.run(9.5);
    EXPECT_NEAR(mote.node->position().x, 161.5, 1e-6);
    // This frame adds 0.85 and would reach 162.35, so the mote starts over at -162.
    world.run(0.05);
    EXPECT_EQ(mote.node->position(), (Point { -162, 0 })) << "it comes back at the left edge";
}

TEST(AmbienceAir, ShimmerWaversByDayAndIsGoneAtNight)
{
    for (double night : { 0.0, 0.8 }) {
        test::AmbientWorld world;
        world.stage->night = night;
        world.make({ Recipe::heatShimmer });
        ASSERT_EQ(world.life->shimmer().size(), 3u);
        // The bands waver, so a single frame says little; the highest alpha over ten seconds is
        // what counts. Sampling every 0.1 seconds can miss the exact peak, hence the tolerance by
        // day.
        double brightest = 0;
        for (int i = 0; i < 100; ++i) {
            world.run(0.1);
            for (const auto& band : world.life->shimmer()) {
                brightest = std::max(brightest, band.node->alpha());
                EXPECT_TRUE(band.node->position().x >= -1 && band.node->position().x <= 1);
            }
        }
        if (night > 0)
            EXPECT_EQ(brightest, 0);
        else
            EXPECT_NEAR(brightest, 0.09, 0.002);
        EXPECT_NEAR(world.life->shimmer()[2].y, -0.33 * 200, 1e-9);
        // 8 pixels wider than the view on either side, so a sway of one pixel never bares an edge.
        EXPECT_EQ(world.life->shimmer()[0].node->size(), (Size { 336, 3 }));
    }
}

TEST(AmbienceAir, TumbleweedRollsFromTheLeftUntilItCannotStand)
{
    test::AmbientWorld world;
    world.stage->water(22, 0, 39, 24); // water from x 352 on
    world.make({ Recipe::tumbleweed });
    // The first weed is due at about 6 seconds, between this check and the next.
    world.run(5.9);
    EXPECT_FALSE(world.life->weed());
    world.run(0.2);
    ASSERT_TRUE(world.life->weed());
    // A copy of the node's handle, because `weed()` is empty by the time the fade is checked.
    const auto weed = world.life->weed()->node;
    EXPECT_GT(world.life->weed()->p.x, 172) << "from the strip at the view's left edge";
    EXPECT_LT(world.life->weed()->p.x, 172 + 33 * 0.2);
    // 33 pixels a second from x 172: the water's edge minus 4 at about 5.3 s.
    world.run(5);
    // After about 5.1 seconds of rolling it is near x 340, still short of 348.
    ASSERT_TRUE(world.life->weed());
    EXPECT_LT(weed->zRotation(), 0) << "it turns clockwise";
    world.run(0.6);
    // The life lets go of the weed as soon as it is stopped, while the node stays in the scene
    // until its fade ends.
    EXPECT_FALSE(world.life->weed());
    EXPECT_NE(weed->parent(), nullptr) << "fading out";
    world.run(0.55);
    EXPECT_EQ(weed->parent(), nullptr);
}

TEST(AmbienceAir, SnowGustsBlowStreaksAcrossTheView)
{
    test::AmbientWorld world;
    world.make({ Recipe::snowGusts });
    world.run(1.9);
    EXPECT_TRUE(world.stage->cam->children().empty());
    world.run(0.1);
    ASSERT_EQ(world.stage->cam->children().size(), 3u) << "the first gust after 2 s, 3 streaks at the steady draws";
    for (const auto& streak : world.stage->cam->children()) {
        EXPECT_EQ(streak->contentLayer(), "effects");
        EXPECT_EQ(std::static_pointer_cast<SpriteNode>(streak)->size(), (Size { 4, 1 }));
    }
    world.run(1.2);
    EXPECT_TRUE(world.stage->cam->children().empty()) << "a gust lasts 1.1 s";
}

TEST(AmbienceAir, RipplesOpenUnderDucksOrOnOpenWater)
{
    test::AmbientWorld dry;
    dry.make({ Recipe::ripples });
    dry.run(10);
    EXPECT_TRUE(dry.life->owned().empty()) << "no ducks and no open water: no rings";

    test::AmbientWorld lake;
    // Water over the whole map, so the middle of the view, where the steady draws put the ring, is
    // open water.
    lake.stage->water(0, 0, 39, 24);
    lake.make({ Recipe::ripples });
    lake.run(0.55);
    ASSERT_EQ(lake.life->owned().size(), 1u) << "the first ring after 0.5 s";
    const auto ring = std::static_pointer_cast<SpriteNode>(lake.life->owned()[0]);
    EXPECT_EQ(ring->position(), (Point { 320, 200 }));
    // The ring has only just opened and still has its starting size and alpha.
    EXPECT_DOUBLE_EQ(ring->xScale(), 0.6);
    EXPECT_DOUBLE_EQ(ring->alpha(), 0.55);
    lake.run(1.1); // the next ring comes 1.05 s later
    EXPECT_EQ(lake.life->owned().size(), 2u);
    // Now 2.4 seconds in: the first ring, opened at about 0.55, ended near 2.35. The test's own
    // pointer keeps it alive, so its final size and alpha can still be read.
    lake.run(0.75);
    EXPECT_EQ(ring->parent(), nullptr) << "a ring lives 1.8 s";
    EXPECT_NEAR(ring->xScale(), 2, 1e-9);
    EXPECT_NEAR(ring->alpha(), 0, 1e-9);
}

}
}
