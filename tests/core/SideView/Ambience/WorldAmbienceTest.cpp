/*
 * Checks the moving scenery of a side view: particles, the drift of the far picture, anchor
 * points, and the density and night readings. All tests but the anchor one build a World from a
 * random source and a set of spots. Where time matters they step its ambience by hand with
 * update(dt) and then read the nodes. Time is the sum of those steps, so their size and order
 * decide which frame, offset or reading is expected. The random source puts each draw at a fixed
 * fraction of its range, which makes exact positions testable.
 */
#include "core/SideView/Ambience/WorldAmbience.h"

#include "tests/core/SideView/Ambience/WorldAmbienceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dioravel {
namespace {

using namespace test;

TEST(WorldAmbienceParticles, OnlyTheFirstKindFalls)
{
    struct Case {
        std::vector<std::string> kinds;
        std::size_t count;
        Size size;
        double alpha;
    };
    // Petal with leaf gives 48 particles of 2 by 2, while leaf alone gives 24 of 3 by 2, so a
    // second kind adds nothing. With no kinds the list is empty and the last row's size and alpha
    // are not compared.
    const Case cases[] = {
        { { "leaf" }, 24, { 3, 2 }, 1 },
        { { "snow" }, 48, { 3, 3 }, 1 },
        { { "petal", "leaf" }, 48, { 2, 2 }, 1 },
        { { "dust", "leaf" }, 48, { 1, 1 }, 0.55 },
        { {}, 0, {}, 1 },
    };
    test::FixedRandom random;
    for (const auto& c : cases) {
        World world(random, spotsWith(c.kinds));
        const auto& particles = world.ambience->particles();
        ASSERT_EQ(particles.size(), c.count);
        for (const auto& particle : particles) {
            EXPECT_EQ(particle.node->size(), c.size);
            EXPECT_EQ(particle.node->zPosition(), 4.6);
            EXPECT_EQ(particle.node->alpha(), c.alpha);
            EXPECT_EQ(particle.node->anchorPoint(), (Point { 0, 0 }));
        }
    }
}

TEST(WorldAmbienceParticles, DensityDecidesHowManyAreShown)
{
    struct Case {
        const char* kind;
        double density;
        int shown;
    };
    // The shown count is rounded, not cut off: 24 leaves at 0.02 make 0.48 and so none, at 0.03
    // they make 0.72 and so one.
    const Case cases[] = { { "leaf", 0.5, 12 }, { "snow", 0.5, 24 }, { "leaf", 0, 0 }, { "leaf", 1, 24 },
        { "leaf", 0.02, 0 }, { "leaf", 0.03, 1 } };
    test::FixedRandom random;
    for (const auto& c : cases) {
        World world(random, spotsWith({ c.kind }), blankPlane(), c.density);
        world.ambience->update(0.01);
        EXPECT_EQ(shown(world.ambience->particles()), c.shown) << c.kind << " " << c.density;
    }
}

// One step of 0.01 is enough for the first two worlds, since a start at height 276 is already
// under a surface at 300. With the surface at 100 the same start is in open air, so the leaf just
// sinks.
TEST(WorldAmbienceParticles, RecycledWhenTheyLandOnGround)
{
    test::FixedRandom random; // places every particle at (448, 276), inside the ground below
    World leaves(random, spotsWith({ "leaf" }), groundBelow(300));
    leaves.ambience->update(0.01);
    for (const auto& particle : leaves.ambience->particles())
        EXPECT_EQ(particle.node->position(), (Point { 448, 533 })) << "just above the top edge";

    World dust(random, spotsWith({ "dust" }), groundBelow(300));
    dust.ambience->update(0.01);
    for (const auto& particle : dust.ambience->particles()) {
        EXPECT_EQ(particle.node->position(), (Point { -4, 125 })) << "in from the left edge";
        EXPECT_EQ(particle.node->alpha(), 0.55);
    }

    World free(random, spotsWith({ "leaf" }), groundBelow(100));
    free.ambience->update(0.5);
    for (const auto& particle : free.ambience->particles())
        EXPECT_LT(particle.node->position().y, 276) << "falling, not recycled";
}

TEST(WorldAmbienceParticles, RecycledWhenTheyLeaveSideways)
{
    struct Case {
        const char* name;
        double fraction; // of every draw's range
        const char* kind;
        double topY; // where the draws put a recycled particle
    };
    // Near the right edge drifting right; near the left edge drifting left, well above the ground.
    const Case cases[] = { { "right", 0.999, "leaf", 551.962 }, { "left", 0.001, "snow", 514.038 } };
    for (const auto& c : cases) {
        FixedRandom random(c.fraction);
        World world(random, spotsWith({ c.kind }));
        bool recycled = false;
        for (int i = 0; i < 40 && !recycled; ++i) {
            world.ambience->update(0.1);
            const auto& particle = world.ambience->particles().front();
            // The node's y is rounded, so a reset shows as exactly 552 or 514.
            recycled = particle.node->position().y == std::round(c.topY);
            if (!recycled) {
                // Until the reset the particle must be within 8 of the 896 wide view and above
                // height 0, so that it is the side and not the bottom that ends its flight.
                ASSERT_TRUE(particle.x <= 904 && particle.x >= -8 && particle.y > 0) << c.name;
            }
        }
        EXPECT_TRUE(recycled) << c.name;
    }
}

TEST(WorldAmbienceParticles, FramesTurnThreeTimesASecond)
{
    test::FixedRandom random;
    World world(random, spotsWith({ "petal" }));
    // Held by reference over both updates, so update has to change the particles in place.
    const auto& particle = world.ambience->particles().front();
    auto first = particle.frames.at(0);
    auto second = particle.frames.at(1);
    // phase pi: truncate(3 t + pi) is odd at the start and even from t = (4 - pi) / 3.
    world.ambience->update(0.01);
    EXPECT_EQ(particle.node->texture(), second);
    // Time is now 0.31, and 3 * 0.31 + pi is about 4.07, which truncates to an even 4.
    world.ambience->update(0.3);
    EXPECT_EQ(particle.node->texture(), first);
}

TEST(WorldAmbienceFar, PaddedByItsEdgeColumnsAndDrifting)
{
    test::FixedRandom random;
    World world(random, Ambience {});
    ASSERT_TRUE(world.far->texture());
    auto padded = world.far->texture()->image();
    ASSERT_EQ(padded.width, 908);
    // The 896 wide picture gets 6 columns on each side, which makes 908. Columns 0 to 5 repeat the
    // picture's first column, now at 6, and 902 to 907 repeat its last, now at 901.
    for (int x : { 0, 5, 6 })
        EXPECT_EQ(padded.pixel(x, 100)[0], 255) << x;
    EXPECT_EQ(padded.pixel(7, 100)[3], 0);
    for (int x : { 901, 902, 907 })
        EXPECT_EQ(padded.pixel(x, 100)[2], 255) << x;
    EXPECT_EQ(world.far->size(), (Size { 908, 512 }));
    EXPECT_EQ(world.far->position(), (Point { -6, 0 }));

    // Offset round(3 sin(2 pi t / 90) + 1.2 sin(2 pi t / 37 + 1)).
    struct Step {
        double dt;
        int offset;
    };
    // The steps add up to t = 0, 10, 22.5, 52.5, 59.5 and 79.5. At 0 the sum is 1.2 sin(1), about
    // 1.01, so 1; at 22.5 it is about 3 - 1.19, so 2. The waves reach 4.2 at most, which keeps the
    // offset inside the 6 columns of padding.
    for (auto step : { Step { 0, 1 }, Step { 10, 2 }, Step { 12.5, 2 }, Step { 30, -2 }, Step { 7, -4 }, Step { 20, -1 } }) {
        world.ambience->update(step.dt);
        EXPECT_EQ(world.ambience->farOffset(), step.offset) << world.ambience->time();
        EXPECT_EQ(world.far->position(), (Point { step.offset - 6.0, 0 }));
    }
}

TEST(WorldAmbienceFar, APictureOfAnotherSizeIsStretchedFirst)
{
    FixedRandom random;
    World world(random, Ambience {});
    auto halves = Image::blank(2, 1);
    fill(halves, 0, 0, 1, 1, { 255, 0, 0 });
    fill(halves, 1, 0, 1, 1, { 0, 0, 255 });
    world.far->setTexture(Texture::make(halves));
    // Padding happens on construction, so the new picture must be set before this second ambience
    // is built over the same node.
    WorldAmbience again(*world.art, world.far, GroundProfile(blankPlane()), Ambience {}, std::nullopt, {}, random);
    auto padded = world.far->texture()->image();
    ASSERT_EQ(padded.width, 908);
    ASSERT_EQ(padded.height, 512);
    EXPECT_EQ(padded.pixel(0, 511)[0], 255);
    // Stretched to 896 columns, the picture changes colour at 448. After 6 columns of padding, red
    // ends at 453 and blue begins at 454.
    EXPECT_EQ(padded.pixel(453, 0)[0], 255);
    EXPECT_EQ(padded.pixel(454, 0)[2], 255);
    EXPECT_EQ(padded.pixel(907, 300)[2], 255);
}

TEST(WorldAmbienceFar, WithoutAPictureItStillDrifts)
{
    test::FixedRandom random;
    World world(random, Ambience {}, blankPlane(), 0, 0, false);
    EXPECT_FALSE(world.far->texture());
    EXPECT_EQ(world.far->size(), (Size { W, H }));
    world.ambience->update(0);
    // The offset of 1 at t = 0 less the 6 for padding gives -5, even though nothing was padded.
    EXPECT_EQ(world.far->position(), (Point { -5, 0 }));
}

TEST(WorldAmbienceAnchors, FlowersThenSurfacesElseADefaultRow)
{
    auto none = WorldAmbience::anchors(GroundProfile(blankPlane()), {});
    ASSERT_EQ(none.size(), 10u);
    EXPECT_EQ(none.front(), (Point { 60, 60 }));
    EXPECT_EQ(none.back(), (Point { 780, 60 }));

    // One surface of 100 columns from x 10 at height 50: points at 16 and 64 (112 > 10 + 100 - 7).
    auto ledge = Image::blank(W, H);
    // Image rows count from the top and heights from the bottom, so filling from row H - 50 down
    // makes a surface at height 50.
    test::fill(ledge, 10, H - 50, 100, 50, test::grey);
    std::vector<Point> flowers { { 400, 30 } };
    auto anchors = WorldAmbience::anchors(GroundProfile(ledge), flowers);
    EXPECT_EQ(anchors, (std::vector<Point> { { 400, 30 }, { 16, 50 }, { 64, 50 } }));

    auto narrow = Image::blank(W, H);
    test::fill(narrow, 10, H - 50, 11, 50, test::grey);
    EXPECT_EQ(WorldAmbience::anchors(GroundProfile(narrow), {}).size(), 10u) << "11 samples are too few";
}

TEST(WorldAmbienceReadings, DensityEveryTwoSecondsNightEveryThirty)
{
    test::FixedRandom random;
    Ambience spots;
    spots.water = { { 10, 10, 20, 5 } };
    World world(random, spots, blankPlane(), 1, 0);
    // Counted once the world is built, so the later comparison shows that nodes are hidden and
    // shown again, not added.
    auto nodes = world.art->children().size();
    world.density = 0.01;
    world.night = 1;
    // The steps are exact in binary, so 1.5 + 0.5 reaches 2 and a further 27.5 + 0.5 reaches 30
    // with no rounding error. The checks at 1.5 and 29.5 make sure that the old reading is kept
    // until then.
    world.ambience->update(1.5);
    EXPECT_EQ(world.ambience->density(), 1);
    EXPECT_FALSE(world.ambience->shimmers().front().node->isHidden());
    world.ambience->update(0.5);
    EXPECT_EQ(world.ambience->density(), 0.01);
    EXPECT_TRUE(world.ambience->shimmers().front().node->isHidden());
    EXPECT_EQ(world.ambience->night(), 0);
    world.ambience->update(27.5);
    EXPECT_EQ(world.ambience->night(), 0);
    world.ambience->update(0.5);
    EXPECT_EQ(world.ambience->night(), 1);
    world.density = 0.5;
    world.ambience->update(2);
    EXPECT_FALSE(world.ambience->shimmers().front().node->isHidden());
    EXPECT_EQ(world.art->children().size(), nodes) << "density changes make no nodes";

    world.density = std::nan("");
    world.ambience->update(2);
    EXPECT_EQ(world.ambience->density(), 0) << "a reading that is not a number counts as none";
}

TEST(WorldAmbienceReadings, DensityZeroShowsNothingButTheDrift)
{
    test::FixedRandom random;
    Ambience spots;
    spots.water = { { 10, 10, 20, 5 } };
    spots.chimneys = { { 300, 200 } };
    World world(random, spots, blankPlane(), 0, 0.3);
    EXPECT_TRUE(world.ambience->shimmers().front().node->isHidden());
    // These 100 s span many density readings and several night ones, so an effect that starts late
    // is caught too.
    for (int i = 0; i < 400; ++i) {
        world.ambience->update(0.25);
        ASSERT_EQ(shown(world.ambience->particles()), 0);
        ASSERT_EQ(shown(world.ambience->butterflies()), 0);
        ASSERT_EQ(shown(world.ambience->fireflies()), 0);
        ASSERT_EQ(shownBirds(*world.ambience), 0);
        ASSERT_EQ(livePuffs(*world.ambience), 0);
    }
    // At t = 100 the waves add up to about 1.93 - 0.92, so the offset is 1. Another duration could
    // end where it rounds to 0 and fail this check.
    EXPECT_NE(world.far->position(), (Point { -6, 0 }));
}

TEST(WorldAmbienceReadings, LogsOneSummaryLine)
{
    test::FixedRandom random;
    Ambience spots;
    spots.biome = "forest";
    spots.particles = { "snow", "leaf" };
    spots.chimneys = { { 1, 1 }, { 2, 2 } };
    spots.water = { { 10, 10, 20, 5 } };
    spots.flowers = { { 1, 1 }, { 5, 5 }, { 9, 9 } };
    World world(random, spots, blankPlane(), 0.6);
    world.ambience->update(1);
    // The whole list is compared, so neither building the world nor the step may log anything
    // else. Both kinds are named although only the first one falls.
    EXPECT_EQ(world.lines, std::vector<std::string> { "ambience: biome forest, particles [\"snow\", \"leaf\"], 2 chimneys, "
                                                      "1 water, 3 flowers, density 0.60" });
}

}
}
