/*
 * Steps a WorldAmbience through time and checks the flock of far birds, the butterflies and
 * fireflies, the chimney smoke and the glints on water. Fixed or scripted draws make the motion
 * predictable, so positions can be compared with formulas. Construction makes its own draws and
 * warms up the smoke, and each update then moves things on by the seconds given and sets what is
 * visible from density and night.
 */
#include "core/SideView/Ambience/WorldAmbience.h"

#include "tests/core/SideView/Ambience/WorldAmbienceFixture.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

using namespace test;

// Only what the test is about: no particles.
Ambience bare()
{
    return spotsWith({});
}

TEST(WorldAmbienceFlock, CrossesAndEndsPastTheFarEdge)
{
    // The world outlives the source it is built with, so the script must take over before the next
    // draw. Building with FixedRandom also keeps the construction's draws out of the script.
    std::optional<World> world;
    {
        FixedRandom random; // the first flock is due in 8 s
        world.emplace(random, bare(), blankPlane(), 0.06); // density 0.06: flocks, but no butterflies
    }
    ScriptedRandom script;
    // The draws of a starting flock: 30 is the wait for the next one, heads means flying right,
    // and 350 is the height.
    script.uniformGives(30).coinGives(true).uniformGives(350).uniformIntGives(3);
    world->draws.use(script);
    auto& ambience = *world->ambience;
    EXPECT_EQ(ambience.farBirds().size(), 5u);
    // 31 steps make 7.75 s, just short of the 8 s due time. Quarters add up exactly in binary, so
    // the next step lands on 8 and not a hair below it.
    for (int i = 0; i < 31; ++i)
        ambience.update(0.25);
    EXPECT_FALSE(ambience.flock().active);
    // Nothing is drawn while waiting.
    EXPECT_EQ(script.remaining(), 4u);
    ambience.update(0.25);
    ASSERT_TRUE(ambience.flock().active);
    EXPECT_EQ(ambience.nextFlock(), 150) << "30 s / max(0.2, density)";
    EXPECT_EQ(ambience.flock().count, 5);
    EXPECT_EQ(ambience.flock().dir, 1);
    // The flock starts 12 pixels left of the plane and already moves in its first step, at 11
    // pixels a second: -12 + 2.75 = -9.25.
    EXPECT_DOUBLE_EQ(ambience.flock().x, -12 + 0.25 * 11);

    // Bird 1 trails by 6 pixels, 2 below the lead, bobbing.
    const auto& bird = *ambience.farBirds()[1];
    EXPECT_FALSE(bird.isHidden());
    // Rounded to whole pixels, here (-15, 350): -15.25 across, and 348 plus a bob of about 1.8.
    EXPECT_EQ(bird.position(), (Point { std::round(-12 + 2.75 - 6), std::round(348 + 2 * std::sin(1 + 0.8 * 8)) }));
    EXPECT_EQ(bird.alpha(), 0.7);
    EXPECT_EQ(bird.zPosition(), 1.05);

    double last = ambience.flock().x;
    while (ambience.flock().active) {
        last = ambience.flock().x;
        ambience.update(0.25);
        // Keeps the loop from running forever if the flock never ends. The 946 pixels take about
        // 86 s, so it should be over near 94 s.
        ASSERT_LT(ambience.time(), 200);
    }
    // The lead is past 904 + 5 * 6 = 934 when the flock ends.
    EXPECT_LE(last, 934);
    EXPECT_GT(ambience.flock().x, 934);
    EXPECT_EQ(shownBirds(ambience), 0);
    EXPECT_EQ(ambience.nextFlock(), 150) << "the timer waits during the flight";
}

TEST(WorldAmbienceFlock, NoneAtNightOrAtLowDensity)
{
    struct Case {
        double density;
        double night;
        double nextFlock;
    };
    FixedRandom random; // flock due at 8 s; the next 42.5 s later, divided by max(0.2, density)
    // The wait starts again even when no flock may fly: 42.5 / 1 = 42.5, or 42.5 / 0.2 = 212.5 at
    // the two low densities.
    for (auto c : { Case { 1, 0.6, 42.5 }, Case { 0.05, 0, 212.5 }, Case { 0, 0, 212.5 } }) {
        World world(random, bare(), blankPlane(), c.density, c.night);
        world.ambience->update(8);
        EXPECT_FALSE(world.ambience->flock().active);
        EXPECT_EQ(world.ambience->nextFlock(), c.nextFlock);
        EXPECT_EQ(shownBirds(*world.ambience), 0);
    }
}

TEST(WorldAmbienceFlyers, ButterfliesByDayFirefliesAtDuskAndNight)
{
    struct Case {
        double density;
        double night;
        int butterflies;
        int fireflies;
    };
    // Density scales the full counts of 6 and 16, so 0.5 gives 3 and 8. At a night of 0.3 both
    // kinds fly, at 0.05 there are no fireflies yet, and at 0.6 the butterflies are gone.
    const Case cases[] = {
        { 1, 0, 6, 0 },
        { 1, 0.05, 6, 0 },
        { 1, 0.3, 6, 16 },
        { 1, 0.6, 0, 16 },
        { 0.5, 0.3, 3, 8 },
        { 0, 1, 0, 0 },
    };
    FixedRandom random;
    for (const auto& c : cases) {
        World world(random, bare(), blankPlane(), c.density, c.night);
        EXPECT_EQ(shown(world.ambience->butterflies()), 6) << "shown until the first frame step";
        EXPECT_EQ(shown(world.ambience->fireflies()), 0);
        world.ambience->update(0.5);
        EXPECT_EQ(shown(world.ambience->butterflies()), c.butterflies) << c.density << " " << c.night;
        EXPECT_EQ(shown(world.ambience->fireflies()), c.fireflies) << c.density << " " << c.night;
        for (const auto& firefly : world.ambience->fireflies()) {
            if (firefly.node->isHidden())
                continue;
            // A firefly glows between a quarter of the night value and all of it, so 0.075 to 0.3
            // at a night of 0.3. The tiny margin allows for rounding.
            EXPECT_GE(firefly.node->alpha(), 0.25 * c.night - 1e-12);
            EXPECT_LE(firefly.node->alpha(), c.night + 1e-12);
        }
    }
}

TEST(WorldAmbienceFlyers, FlutterAroundTheirHomes)
{
    FixedRandom random; // anchor 4 of the default row, (380, 60); phase 3; rehome in 10 s
    World world(random, bare());
    const auto& butterfly = world.ambience->butterflies().front();
    EXPECT_EQ(butterfly.homeX, 380);
    // The home is 8 above the anchor's 60; a firefly's, below, is 15 above it.
    EXPECT_EQ(butterfly.homeY, 68);
    EXPECT_EQ(butterfly.node->zPosition(), 4.7);
    world.ambience->update(1);
    // The phase of 3 plus the one second stepped. Each axis adds a slow wide wave to a quick small
    // one, which gives (386, 65) here.
    double t = 4;
    EXPECT_EQ(butterfly.node->position(), (Point { std::round(380 + 14 * std::sin(0.7 * t) + 4 * std::sin(2.3 * t)), std::round(68 + 5 * std::sin(1.1 * t) + 2 * std::abs(std::sin(6 * t))) }));
    EXPECT_EQ(butterfly.node->texture(), butterfly.frames[0]) << "frame truncate(8 t) % 2";
    // An eighth of a second is one wing beat: 8 * 4 = 32 is even, 8 * 4.125 = 33 is odd.
    world.ambience->update(1.0 / 8);
    EXPECT_EQ(butterfly.node->texture(), butterfly.frames[1]);

    // Differently coloured wings for the first four.
    const auto& flyers = world.ambience->butterflies();
    EXPECT_NE(flyers[0].frames[0]->image(), flyers[1].frames[0]->image());
    EXPECT_EQ(flyers[0].frames[0]->image(), flyers[4].frames[0]->image());

    const auto& firefly = world.ambience->fireflies().front();
    EXPECT_EQ(firefly.homeX, 380);
    EXPECT_EQ(firefly.homeY, 75);
    EXPECT_EQ(firefly.node->zPosition(), 4.8);
}

TEST(WorldAmbienceSmoke, PuffsByDensity)
{
    struct Case {
        double density;
        int least;
        int most;
    };
    // Density 1: a puff every 0.9 s living 5 s; 0.1: one every 6 s; 0.02: none.
    FixedRandom random;
    for (auto c : { Case { 1, 5, 6 }, Case { 0.1, 0, 1 }, Case { 0.02, 0, 0 } }) {
        Ambience spots = bare();
        spots.chimneys = { { 300, 200 } };
        World world(random, spots, blankPlane(), c.density);
        ASSERT_EQ(world.ambience->puffs().size(), 1u);
        // At most six puffs live at once, since 5 / 0.9 is about 5.6, so seven leave one to spare.
        ASSERT_EQ(world.ambience->puffs().front().size(), 7u);
        int least = 7;
        int most = 0;
        // 30 s in all, long enough for several puffs even at one every 6 s.
        for (int i = 0; i < 600; ++i) {
            world.ambience->update(0.05);
            least = std::min(least, livePuffs(*world.ambience));
            most = std::max(most, livePuffs(*world.ambience));
            for (const auto& puff : world.ambience->puffs().front()) {
                // Checked before dead puffs are skipped, so none of those may stay visible.
                ASSERT_EQ(puff.node->isHidden(), !puff.live);
                if (!puff.live)
                    continue;
                double p = puff.age / 5;
                // The size steps from 1 to 3 by thirds of the life, while the puff fades. At 2.5
                // s, p = 0.5 gives scale 2 and alpha 0.75 * 0.9 = 0.675.
                ASSERT_EQ(puff.node->xScale(), std::trunc(3 * p) + 1);
                ASSERT_DOUBLE_EQ(puff.node->alpha(), (1 - p * p) * 0.9);
                ASSERT_GE(puff.x, 300 + puff.age - 1e-9) << "a breeze of 1 to 4 pixels a second";
                ASSERT_LE(puff.x, 300 + 4 * puff.age + 1e-9);
                ASSERT_NEAR(puff.y, 201 + 6 * puff.age, 1e-6);
            }
        }
        EXPECT_EQ(least, c.least) << c.density;
        EXPECT_EQ(most, c.most) << c.density;
    }
}

TEST(WorldAmbienceSmoke, AlreadyRisingWhenTheWorldShows)
{
    FixedRandom random;
    Ambience spots = bare();
    spots.chimneys = { { 300, 200 }, { 500, 100 } };
    World world(random, spots);
    // Five for each of the two chimneys, started at 0.5, 1.4, 2.3, 3.2 and 4.1 s. No update has
    // run: the constructor does the warm-up.
    EXPECT_EQ(livePuffs(*world.ambience), 10) << "puffs from 0.5 s on, every 0.9 s, in 5 s of warm-up";
    const auto& puff = world.ambience->puffs()[1].front();
    EXPECT_EQ(puff.node->anchorPoint(), (Point { 0.5, 0 }));
    EXPECT_EQ(puff.node->zPosition(), 2.5);
    EXPECT_EQ(puff.node->size(), (Size { 3, 3 }));

    World none(random, bare());
    EXPECT_TRUE(none.ambience->puffs().empty());
    none.ambience->update(1);
}

TEST(WorldAmbienceWater, GlintsCycleOnEachRectangle)
{
    FixedRandom random;
    Ambience spots = bare();
    // The first two differ but are both raised to 4 x 2, so they can be compared for equal glints.
    spots.water = { { 100, 50, 3, 1 }, { 400, 80, 3.9, 1.5 }, { 10, 10, 60, 6 } };
    World world(random, spots, blankPlane(), 0.5, 1);
    const auto& shimmers = world.ambience->shimmers();
    ASSERT_EQ(shimmers.size(), 3u);
    const auto& small = shimmers[0];
    EXPECT_EQ(small.node->size(), (Size { 4, 2 })) << "at least 4 x 2";
    EXPECT_EQ(small.node->position(), (Point { 100, 50 }));
    EXPECT_EQ(small.node->zPosition(), 2.1);
    EXPECT_EQ(small.node->alpha(), 0.5);
    EXPECT_EQ(small.baseX, 100);
    ASSERT_EQ(small.frames.size(), 3u);
    EXPECT_EQ(small.frames[0]->image(), shimmers[1].frames[0]->image()) << "same size, same glints";
    EXPECT_EQ(shimmers[2].node->size(), (Size { 60, 6 }));

    // No time passes, but the step replaces the starting alpha of 0.5: (0.2 + 0.4 * 0.5) / 2 =
    // 0.2.
    world.ambience->update(0);
    EXPECT_EQ(small.node->texture(), small.frames[1]);
    EXPECT_DOUBLE_EQ(small.node->alpha(), 0.2) << "(0.2 + 0.4 * density) halved at full night";
    world.ambience->update(0.4);
    EXPECT_EQ(small.node->texture(), small.frames[1]);
    world.ambience->update(0.05);
    EXPECT_EQ(small.node->texture(), small.frames[2]);
    // 0.9 s in all, and the three frames have wrapped from the last to the first.
    world.ambience->update(0.45);
    EXPECT_EQ(small.node->texture(), small.frames[0]);
}

TEST(WorldAmbienceWater, NoLargerThanThePlanesWhateverItIsGiven)
{
    FixedRandom random;
    Ambience spots = bare();
    // These rectangles do not come through a manifest, so the node sizes need limits of their own.
    // NaN and -3 must end at the least size, 4 x 2; a plain minimum or maximum can pass NaN on,
    // depending on the order of its arguments.
    spots.water = { { 0, 0, 1e12, 1e12 }, { 5, 5, std::nan(""), -3 } };
    World world(random, spots);
    EXPECT_EQ(world.ambience->shimmers()[0].node->size(), (Size { W, H }));
    EXPECT_EQ(world.ambience->shimmers()[1].node->size(), (Size { 4, 2 }));
}

}
}
