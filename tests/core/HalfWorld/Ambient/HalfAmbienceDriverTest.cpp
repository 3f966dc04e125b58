/*
 * Checks what the families share: how many members a density gives, when density and night are
 * read again, and how nodes are tagged, attached and removed. The world's densityNow and the
 * stage's night can change while it runs, and the life notices only at its own intervals, so the
 * tests run to just before or just after such a moment. A rebuild is recognised by the hawk having
 * a different node.
 */
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;

// Every family that builds something at once, on land beside a lake in view.
HalfAmbience::Recipes builders()
{
    // Ducks and dragonflies are left out because they need water; the count test builds them on a
    // stage of their own.
    return { Recipe::hawk, Recipe::butterflies, Recipe::fireflies, Recipe::rabbits, Recipe::hares, Recipe::deer, Recipe::dust, Recipe::heatShimmer };
}

TEST(AmbienceDriver, FamilyCountsFollowTheDensity)
{
    struct Case {
        double density;
        std::size_t rabbits, hares, deer, ducks, butterflies, fireflies, dragonflies, dust;
    };
    // The row for 0.6 is the row for 1 scaled and rounded: 23 * 0.6 = 13.8 gives 14 fireflies and
    // 7 * 0.6 = 4.2 gives 4 butterflies. The rows for 0.05 and 0.011 are equal, so a small density
    // stops at a minimum per family. At exactly 0.01 nothing is built.
    const Case cases[] = {
        { 0.6, 3, 2, 2, 3, 4, 14, 2, 18 },
        { 1, 5, 3, 3, 5, 7, 23, 3, 30 },
        { 0.05, 1, 1, 1, 1, 1, 4, 1, 6 },
        { 0.011, 1, 1, 1, 1, 1, 4, 1, 6 },
        { 0.01, 0, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        test::AmbientWorld land;
        land.densityNow = c.density;
        land.make(builders());
        // Rabbits, hares and deer share one critter list, so they are told apart by kind.
        auto count = [&](HalfAmbience::Kind kind) {
            return std::size_t(std::ranges::count(land.life->critters(), kind, &HalfAmbience::Critter::kind));
        };
        EXPECT_EQ(count(HalfAmbience::Kind::rabbit), c.rabbits) << c.density;
        EXPECT_EQ(count(HalfAmbience::Kind::hare), c.hares) << c.density;
        EXPECT_EQ(count(HalfAmbience::Kind::deer), c.deer) << c.density;
        EXPECT_EQ(land.life->butterflies().size(), c.butterflies) << c.density;
        EXPECT_EQ(land.life->fireflies().size(), c.fireflies) << c.density;
        EXPECT_EQ(land.life->dust().size(), c.dust) << c.density;
        // Shimmer and the hawk do not scale with density: they are there in full or not at all.
        EXPECT_EQ(land.life->shimmer().size(), c.density > 0.01 ? 3u : 0u) << c.density;
        EXPECT_EQ(land.life->hawk().has_value(), c.density > 0.01) << c.density;

        test::AmbientWorld lake;
        // The lake covers the whole map of 40 x 25 tiles, so the view's middle, where the draws
        // point, is open water.
        lake.stage->water(0, 0, 39, 24);
        lake.densityNow = c.density;
        lake.make({ Recipe::ducks, Recipe::dragonflies });
        EXPECT_EQ(lake.life->critters().size(), c.ducks) << c.density;
        EXPECT_EQ(lake.life->dragonflies().size(), c.dragonflies) << c.density;
    }
}

TEST(AmbienceDriver, DensityIsReadEveryThreeSecondsAndRebuildsOnARealChange)
{
    test::AmbientWorld world;
    world.make(builders());
    // Holding on to the old node allows two later checks: that the hawk is a different one, and
    // that the old one has left the scene.
    const auto firstHawk = world.life->hawk()->node;

    world.densityNow = 0.63;
    // The run passes the reading at 3 s, so the new density has been seen and found too close to
    // the old one.
    world.run(3.2);
    EXPECT_EQ(world.life->hawk()->node, firstHawk) << "a change of 0.03 keeps the life";
    EXPECT_DOUBLE_EQ(world.life->density(), 0.6);

    // The change is measured against the density of the last build and not the last one read: 0.65
    // is only 0.02 above the 0.63 just seen, but 0.05 above the 0.6 still in use. Small steps
    // therefore add up to a rebuild.
    world.densityNow = 0.65;
    world.run(3);
    EXPECT_DOUBLE_EQ(world.life->density(), 0.65);
    EXPECT_NE(world.life->hawk()->node, firstHawk) << "rebuilt within 3 seconds";
    EXPECT_EQ(firstHawk->parent(), nullptr) << "the old hawk left the scene";
    EXPECT_TRUE(std::ranges::all_of(world.life->owned(), [](const auto& node) { return node->parent() != nullptr; }))
        << "only the new build is kept";

    world.densityNow = 0;
    world.run(3);
    EXPECT_TRUE(world.life->owned().empty());
    EXPECT_TRUE(world.life->critters().empty());
    const double clock = world.life->clock();
    world.run(1);
    EXPECT_NEAR(world.life->clock(), clock + 1, 1e-9) << "the clock runs on, so a higher density later rebuilds";

    // Once the scene is gone the clock stops too, so the second check expects the same clock + 1
    // as the first.
    world.stage->gone = true;
    world.run(1);
    EXPECT_NEAR(world.life->clock(), clock + 1, 1e-9) << "nothing at all once the scene is gone";
}

TEST(AmbienceDriver, NightnessFollowsTheSkyOrTheWorldsNight)
{
    struct Case {
        const char* what;
        std::optional<double> sky;
        std::optional<std::string> time;
        double expected;
    };
    // A sky amount is used directly and capped at 1. Without a sky only the time word counts, and
    // dusk is as dark as night there: 1, with nothing in between.
    const Case cases[] = {
        { "sky at dusk", 0.4, std::nullopt, 0.4 },
        { "sky beyond full night", 1.3, std::nullopt, 1 },
        { "no sky, night world", std::nullopt, "night", 1 },
        { "no sky, dusk world", std::nullopt, "dusk", 1 },
        { "no sky, day world", std::nullopt, "day", 0 },
    };
    for (const Case& c : cases) {
        test::AmbientWorld world;
        world.stage->night = c.sky;
        world.stage->settings.time = c.time;
        // No recipes are needed, since the nightness is already set when the life is made.
        world.make({});
        EXPECT_DOUBLE_EQ(world.life->nightness(), c.expected) << c.what;
    }
    // With the sky on, the amount is read again every 2 seconds.
    test::AmbientWorld world;
    world.make({});
    world.stage->night = 0.7;
    // 1.9 s stops just short of the reading at 2 s, so the old value still stands; the next 0.2 s
    // carry the clock past it.
    world.run(1.9);
    EXPECT_DOUBLE_EQ(world.life->nightness(), 0);
    world.run(0.2);
    EXPECT_DOUBLE_EQ(world.life->nightness(), 0.7);
}

TEST(AmbienceDriver, EveryNodeIsTaggedAndKept)
{
    test::AmbientWorld world;
    world.make(builders());
    // An empty list would make the loop below pass without checking anything.
    ASSERT_FALSE(world.life->owned().empty());
    for (const auto& node : world.life->owned()) {
        auto layer = node->contentLayer();
        ASSERT_TRUE(layer);
        EXPECT_TRUE(*layer == "creatures" || *layer == "effects") << *layer;
    }
    EXPECT_EQ(world.life->dust().front().node->parent(), world.stage->cam.get()) << "dust moves with the view";
    EXPECT_EQ(world.life->hawk()->node->parent(), world.stage->scene.get());
    world.life->removeAll();
    // Nodes hang under two parents, the camera and the scene, so both are counted; the scene's one
    // remaining child is the camera itself.
    EXPECT_TRUE(world.stage->cam->children().size() == 0 && world.stage->scene->children().size() == 1) << "only the camera is left";
}

}
}
