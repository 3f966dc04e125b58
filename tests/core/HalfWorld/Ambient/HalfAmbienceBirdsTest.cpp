/*
 * Checks birds, the hawk and chimney smoke by running a simulated world for a set number of
 * seconds and reading its state at chosen moments. Conditions such as night, density and scene
 * size are set on the stage before make builds the life; run then moves time on, and the camera or
 * the draws may change between runs. The waits are worked out from the timer and the flying speed,
 * so changing a speed, a width or a delay means working out the run lengths again. The drawn
 * shapes are compared separately as text, with no world.
 */
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Recipe = HalfAmbience::Recipe;

// The steady draws put the first flock 3.25 s out, later ones 15.5 s apart at density 0.6 (9.3 s at
// density 1), with three birds, no jitter, flying right (tails) at 37 pixels a second.
TEST(AmbienceBirds, FlocksComeOnTheirTimerAndFlyInFormation)
{
    test::AmbientWorld world;
    // The width keeps the first flock in flight while two more come due: 640 + 110 pixels at 37 a
    // second take about 20.3 s, and the third is due 18.6 s after the first.
    world.stage->scene->size.width = 640; // about 20 s to cross
    world.densityNow = 1;
    world.make({ Recipe::birds });
    world.run(3.2);
    EXPECT_TRUE(world.life->flocks().empty());
    world.run(0.1);
    ASSERT_EQ(world.life->flocks().size(), 1u);
    const HalfAmbience::Flock& flock = world.life->flocks()[0];
    ASSERT_EQ(flock.birds.size(), 3u);
    // Offsets are relative to the leader: flying right, the two others trail 8 pixels to its left,
    // 5 above and 5 below.
    const Point expected[] = { { 0, 0 }, { -8, -5 }, { -8, 5 } };
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(flock.birds[i].offset, expected[i]) << "bird " << i;
    EXPECT_GT(flock.v.x, 0);
    const Rect view = world.life->viewRect();
    // The flock has flown for about 0.05 s, from 3.25 to 3.3 s. The tolerance, 0.1 s of flight or
    // 3.7 pixels, leaves room for the step in which the timer fires.
    EXPECT_NEAR(flock.p.x, view.minX() - 30 + flock.v.x * 0.05, flock.v.x * 0.1) << "it sets out 30 pixels left of the view";
    EXPECT_EQ(flock.birds[0].shadow->alpha(), 0.16);
    EXPECT_EQ(flock.birds[0].node->xScale(), 1);

    // Heads: the next one starts on the right and flies left, trailing to the right.
    world.stage->steady.heads = true;
    // The clock reaches 12.65 s, just past the second start at 3.25 + 9.3 = 12.55 s.
    world.run(9.35);
    ASSERT_EQ(world.life->flocks().size(), 2u);
    EXPECT_EQ(world.life->flocks()[1].birds[1].offset, (Point { 8, -5 }));
    EXPECT_EQ(world.life->flocks()[1].birds[1].node->xScale(), -1);
    // The third start would fall at 21.85 s and the clock is now at 21.95 s. The first flock has
    // flown about 692 of its 750 pixels, so both earlier flocks are still there and the limit of
    // two is what holds the third back.
    world.run(9.3);
    EXPECT_EQ(world.life->flocks().size(), 2u) << "never a third at once";
}

TEST(AmbienceBirds, AFlockLeavesPastTheFarEdgeAndNightStopsNewOnes)
{
    test::AmbientWorld world;
    world.make({ Recipe::birds });
    world.run(3.3);
    ASSERT_EQ(world.life->flocks().size(), 1u);
    // The node is taken now because the flock has left the list by the time its parent is checked.
    const auto lead = world.life->flocks()[0].birds[0].node;
    // 37 px/s: about 11.6 s to cross 320 + 110 pixels.
    world.run(11);
    EXPECT_EQ(world.life->flocks().size(), 1u);
    // At 16.3 s the flock has flown about 13 s, or 483 of the 430 pixels it needs. The next one is
    // not due until 18.75 s, so an empty list can only mean that the first was removed.
    world.run(2);
    EXPECT_TRUE(world.life->flocks().empty());
    EXPECT_EQ(lead->parent(), nullptr);

    test::AmbientWorld night;
    night.stage->night = 0.6;
    night.make({ Recipe::birds });
    // By day 40 s would hold three starts at this density: at 3.25, 18.75 and 34.25 s.
    night.run(40);
    EXPECT_TRUE(night.life->flocks().empty()) << "the timer runs, no flock starts";
}

TEST(AmbienceBirds, SnowGustsMakeFlocksThreeTimesRarer)
{
    for (bool snowy : { false, true }) {
        test::AmbientWorld world;
        HalfAmbience::Recipes recipes { Recipe::birds };
        if (snowy)
            recipes.insert(Recipe::snowGusts);
        world.make(recipes);
        world.run(3.3);
        // The clock reaches 18.9 s, just past the second start at 18.75 s; with snow that start
        // moves to 3.25 + 46.5 = 49.75 s. A first wait tripled as well, to 9.75 s, would leave a
        // flock in view here, so the zero also shows that the first wait stays as it is.
        world.run(15.6);
        // The first has left by now; only without snow has the next set out.
        EXPECT_EQ(world.life->flocks().size(), snowy ? 0u : 1u) << snowy;
    }
}

TEST(AmbienceBirds, TheHawkFadesAtNightAndFollowsTheView)
{
    struct Case {
        double night;
        double alpha;
    };
    // The expected alpha is 1 - 1.5 * night, held at zero: night 0.5 gives 0.25, 2/3 gives 0 and
    // 0.9 would give -0.35.
    for (const Case& c : { Case { 0, 1 }, Case { 0.5, 0.25 }, Case { 2.0 / 3, 0 }, Case { 0.9, 0 } }) {
        test::AmbientWorld world;
        world.stage->night = c.night;
        world.make({ Recipe::hawk });
        world.run(0.05);
        EXPECT_NEAR(world.life->hawk()->node->alpha(), c.alpha, 1e-12) << c.night;
        EXPECT_NEAR(world.life->hawk()->shadow->alpha(), 0.14 * c.alpha, 1e-12) << c.night;
    }
    test::AmbientWorld world;
    world.make({ Recipe::hawk });
    // The camera jumps by a whole view width, so the hawk's old centre lies far outside the new
    // middle.
    world.stage->cam->setPosition({ world.stage->cam->position().x + 320, world.stage->cam->position().y });
    world.run(0.05);
    const Rect view = world.life->viewRect();
    EXPECT_NEAR(world.life->hawk()->centre.x, view.midX(), 1) << "re-centred at the view's middle";
    EXPECT_DOUBLE_EQ(world.life->hawk()->centre.y, view.minY() + 0.35 * view.height);
}

TEST(AmbienceBirds, ChimneysSmokeOnlyNearTheView)
{
    auto chimneyProp = [](int x, int y) {
        // The foot is at pixel (5, 19) of the art, so a smoke point at (2, 1) lies 3 pixels left
        // of the item's position and 18 above it. That is why 18 is added to y below and why the
        // first chimney is expected at corner.x + 97.
        PropArt art(std::make_shared<Canvas>(10, 20), 5, 19, {}, {});
        art.smoke = { { 2, 1 }, { 7, 1 } };
        return PlacedItem { art, double(x), double(y) };
    };
    test::AmbientWorld world;
    const Point corner = world.stage->viewCorner();
    // Smoke points 18 pixels above the foot: one chimney pair 70 above the view's top, one 50.
    world.make({ Recipe::smoke }, { chimneyProp(int(corner.x) + 100, int(corner.y) - 70 + 18), chimneyProp(int(corner.x) + 200, int(corner.y) - 50 + 18) });
    ASSERT_EQ(world.life->chimneys().size(), 4u);
    EXPECT_EQ(world.life->chimneys()[0].p, (Point { corner.x + 97, corner.y - 70 }));
    world.run(0.55);
    std::vector<std::shared_ptr<Node>> puffs;
    for (const auto& node : world.stage->scene->children()) {
        // Puffs are recognised by their depth alone, so this number has to change together with
        // the depth they are given.
        if (node->zPosition() == 16000) {
            puffs.push_back(node);
            // The camera is at the view's middle, 160 pixels right of the corner. The near pair is
            // therefore at camera + 37 and + 42, the far pair at - 63 and - 58, and 30 separates
            // them with some room for drift.
            EXPECT_GE(node->position().x, world.stage->cam->position().x + 30) << "only the nearer chimneys smoke";
            EXPECT_EQ(node->contentLayer(), "effects");
        }
    }
    EXPECT_EQ(puffs.size(), 2u);
    // Only the puffs collected above are checked afterwards, since the chimneys may have sent up
    // new ones by then.
    world.run(3.3);
    for (const auto& node : puffs)
        EXPECT_EQ(node->parent(), nullptr) << "a puff is gone after 3.2 s";
}

TEST(AmbienceBirds, DrawnArt)
{
    auto text = [](const Canvas& canvas) {
        std::string rows;
        for (int y = 0; y < canvas.height(); ++y) {
            // Any alpha above zero counts as drawn, so these pictures fix the outline and not the
            // colours.
            for (int x = 0; x < canvas.width(); ++x)
                rows += canvas.get(x, y).a ? '#' : '.';
            rows += '\n';
        }
        return rows;
    };
    EXPECT_EQ(text(HalfAmbience::shadowCanvas(7, 2)), "#######\n#######\n");
    // At width 7 both rows are full; from width 8 each row loses its first and last pixel.
    EXPECT_EQ(text(HalfAmbience::shadowCanvas(8, 2)), ".######.\n.######.\n");
    EXPECT_EQ(text(HalfAmbience::shadowCanvas(12, 2)), ".##########.\n.##########.\n");
    EXPECT_EQ(text(HalfAmbience::ringCanvas()), "....###....\n.##.....##.\n##.......##\n.##.....##.\n....###....\n");
    EXPECT_EQ(text(HalfAmbience::hawkCanvases()[1]), "##.......##\n..#######..\n....###....\n.....#.....\n");
    EXPECT_EQ(text(HalfAmbience::birdCanvases()[2]), ".....\n.###.\n#.#.#\n");
}

}
}
