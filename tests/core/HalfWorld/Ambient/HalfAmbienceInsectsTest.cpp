/*
 * Checks where butterflies, fireflies and dragonflies make their homes and how bright they are at
 * each stage of the night. Homes come from plants passed to make, or from points found on the
 * stage, so both have to be ready before the build. Since the steady draws find the view's middle
 * each time, homes that do not come from a plant fall on one point, and counting distinct homes
 * shows how many plants were used.
 */
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;

// A plant of this sway and height standing at (x, y).
PlacedItem plant(double x, double y, double sway, int height = 12)
{
    // The foot is the middle of the lowest row, so (x, y) is where the plant meets the ground.
    PropArt art(std::make_shared<Canvas>(8, height), 4, height - 1, {}, {});
    art.sway = sway;
    return { art, x, y };
}

TEST(AmbienceInsects, ButterfliesGatherAtSmallSwayingPlants)
{
    struct Case {
        const char* what;
        std::vector<PlacedItem> items;
        std::size_t distinctHomes;
    };
    // Four butterflies are built in each case. Two plants and the shared middle make three homes;
    // of five plants four are used; and where no plant qualifies, all four share the middle, which
    // makes one.
    const Case cases[] = {
        // Two plants, topped up with standable points (all at the view's middle here).
        { "two small plants", { plant(200, 150, 0.3), plant(250, 150, 0.3) }, 3 },
        { "five plants and nothing more",
            { plant(200, 150, 0.3), plant(220, 150, 0.3), plant(240, 150, 0.3), plant(260, 150, 0.3), plant(280, 150, 0.3) }, 4 },
        { "trees and tall plants are no flowers", { plant(200, 150, 0.4), plant(220, 150, 0.3, 48), plant(240, 150, 0.2) }, 1 },
    };
    for (const Case& c : cases) {
        test::AmbientWorld world;
        world.make({ Recipe::butterflies }, c.items);
        ASSERT_EQ(world.life->butterflies().size(), 4u) << c.what;
        std::set<std::pair<double, double>> homes;
        for (const auto& flier : world.life->butterflies())
            homes.insert({ flier.home.x, flier.home.y });
        EXPECT_EQ(homes.size(), c.distinctHomes) << c.what;
        if (c.distinctHomes > 1) {
            // The plant stands at y 150, and 150 - 6 = 144. The case with no fitting plant is left
            // out because its homes are not at plants.
            EXPECT_EQ(world.life->butterflies()[0].home, (Point { 200, 144 })) << c.what << ": 6 pixels above the plant's foot";
        }
    }
    // Without library art they cycle through the four palettes.
    test::AmbientWorld world;
    world.densityNow = 1;
    world.make({ Recipe::butterflies });
    const auto& flies = world.life->butterflies();
    ASSERT_EQ(flies.size(), 7u);
    // Seven butterflies over four palettes bring the fifth back to the first palette and the sixth
    // to the second.
    EXPECT_EQ(flies[4].frames, flies[0].frames);
    EXPECT_EQ(flies[5].frames, flies[1].frames);
    EXPECT_NE(flies[1].frames, flies[0].frames);
}

TEST(AmbienceInsects, FirefliesGlowOnlyAsNightFalls)
{
    struct Case {
        double night;
        bool hidden;
        double brightest;
    };
    // The values fit a ramp from 0.15 to 0.75 with a ceiling of 0.95: night 0.45 is halfway and
    // gives 0.475, and beyond 0.75 it gets no brighter.
    for (const Case& c : { Case { 0.15, true, 0 }, Case { 0.45, false, 0.475 }, Case { 0.75, false, 0.95 }, Case { 1, false, 0.95 } }) {
        test::AmbientWorld world;
        world.stage->night = c.night;
        world.make({ Recipe::fireflies }, { plant(300, 200, 0.5) });
        ASSERT_EQ(world.life->fireflies().size(), 14u);
        EXPECT_EQ(world.life->fireflies()[0].home, (Point { 300, 192 })) << "8 pixels above a swaying plant";
        double brightest = 0;
        // The brightest of 14 fireflies is sought over 60 steps, 3 s in total, so the result does
        // not hang on one fly at one moment.
        for (int i = 0; i < 60; ++i) {
            world.run(0.05);
            for (const auto& fly : world.life->fireflies()) {
                EXPECT_EQ(fly.node->isHidden(), c.hidden) << c.night;
                if (!c.hidden)
                    brightest = std::max(brightest, fly.node->alpha());
            }
        }
        EXPECT_LE(brightest, c.brightest + 1e-12) << c.night;
        // Sampling can miss the exact peak, so 80 % of the ceiling is enough here, while the
        // ceiling itself may not be passed.
        EXPECT_GE(brightest, c.brightest * 0.8) << c.night;
        EXPECT_EQ(world.life->fireflies()[0].node->blendMode(), BlendMode::add);
    }
}

TEST(AmbienceInsects, DragonfliesDartAroundTheirHome)
{
    test::AmbientWorld world;
    world.stage->water(0, 0, 39, 24);
    world.make({ Recipe::dragonflies });
    ASSERT_EQ(world.life->dragonflies().size(), 2u);
    const auto& fly = world.life->dragonflies()[0];
    EXPECT_EQ(fly.home, (Point { 320, 200 }));
    // The first goal, 1.25 s in: the steady draws give the home itself, level in x: it faces left.
    world.run(1.25);
    world.run(1.0 / 9);
    EXPECT_EQ(fly.p, fly.home) << "a step of 1/9 s goes all the way";
    EXPECT_EQ(fly.node->xScale(), -1);
    // The sprite flies 10 pixels above its point and bobs by at most 0.6. After rounding, world y
    // is 189, 190 or 191. The clock is read back from the life so that the expected bob has the
    // same phase.
    EXPECT_EQ(fly.node->position(), (Point { 320, 400 - std::round(200 - 10 + 0.6 * std::sin(9 * world.life->clock())) }));

    test::AmbientWorld dry;
    dry.make({ Recipe::dragonflies });
    EXPECT_TRUE(dry.life->dragonflies().empty()) << "no shore and no open water in view";
}

TEST(AmbienceInsects, DayInsectsFadeWithTheNight)
{
    // The fade matches the hawk's, 1 - 1.5 * night: night 0.4 leaves 0.4, and 0.7 would give
    // -0.05, which is held at 0.
    for (double night : { 0.0, 0.4, 0.7 }) {
        test::AmbientWorld world;
        world.stage->water(0, 0, 39, 24);
        world.stage->night = night;
        world.make({ Recipe::dragonflies, Recipe::butterflies });
        world.run(0.05);
        for (const auto& fly : world.life->dragonflies())
            EXPECT_NEAR(fly.node->alpha(), std::max(0.0, 1 - 1.5 * night), 1e-12);
    }
}

}
}
