/*
 * Pins down the moving particles of a scene to exact numbers: the cloud shadow texture, drifting
 * clouds, snowflakes, falling leaves, and the shared stepping of particles under an emitter. The
 * scene tests build a small world whose random source is scripted, so values must be queued in the
 * order the scene draws them and before the call that takes them. They then present the scene or
 * spawn a leaf directly, advance it by given times, and compare nodes found by their z position.
 * Leaf positions are worked out in world pixels, where y runs down, and turned over with the
 * world's height, since y runs up in the scene.
 */
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Lighting/Lighting.h"
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "core/HalfWorld/Scene/CloudShadow.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "tests/core/HalfWorld/Scene/PlainTheme.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

using namespace dioravel;
using dioravel::test::plainTheme;

namespace {

// The tests pick out clouds, flakes and leaves by these z positions alone, so they must equal
// those the scene uses. With a stale value spritesAt finds nothing, and the checks that expect no
// particles would pass without testing anything.
constexpr double cloudZ = 20000;
constexpr double flakeZ = 25000;
constexpr double leafZ = 15000;

// A world of 40 x 30 tiles seen through a view of 160 x 120, not yet presented: a test queues its
// draws first and calls didMove itself. The scene is given a pointer to the member random, so an
// object of this type must not be copied or moved.
struct ParticleScene {
    explicit ParticleScene(Theme theme = plainTheme(), int tile = 16, bool sky = true)
    {
        auto map = std::make_shared<WorldMap>(theme, tile, 40, 30);
        // The middle of the world: (320, 240) with tiles of 16, (640, 480) with tiles of 32.
        // scriptPropGlows repeats the first of these, so the two must change together.
        map->spawn = { 20.0 * tile, 15.0 * tile };
        HalfWorldSettings settings;
        settings.random = &random;
        settings.skyEnabled = sky;
        scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, theme, map, settings);
        scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    }

    // Declared before the scene so that it is destroyed after it, as members go in reverse order.
    ScriptedRandom random;
    std::shared_ptr<HalfWorldScene> scene;
};

// Looks at direct children only and keeps their order, so comparing the result with another list
// of sprites checks both which nodes they are and their order.
std::vector<std::shared_ptr<SpriteNode>> spritesAt(const Node& parent, double z)
{
    std::vector<std::shared_ptr<SpriteNode>> found;
    for (const auto& child : parent.children()) {
        if (auto sprite = std::dynamic_pointer_cast<SpriteNode>(child); sprite && child->zPosition() == z)
            found.push_back(sprite);
    }
    return found;
}

bool isSet(const Canvas& canvas, int x, int y) { return canvas.get(x, y).a != 0; }

TEST(CloudShadow, SolidCoreInsideACheckerboardFringe)
{
    // The alpha is low on purpose: blending or premultiplying the ink would change its bytes, and
    // the exact comparison below would fail.
    constexpr RGBA ink { 16, 20, 10, 34 };
    const Canvas cloud = CloudShadow::canvas(ink);
    ASSERT_EQ(cloud.width(), 120);
    ASSERT_EQ(cloud.height(), 64);
    bool oddSet = false;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 120; ++x) {
            RGBA pixel = cloud.get(x, y);
            ASSERT_TRUE(pixel == RGBA {} || pixel == ink) << "the ink is written as it is, at " << x << ", " << y;
            // Squares with an odd x + y are the ones the checkerboard leaves out, so one that is
            // set can only come from the solid core. The centre pixel alone would not show that:
            // 60 + 32 is even.
            oddSet = oddSet || (isSet(cloud, x, y) && (x + y) % 2 == 1);
        }
    }
    EXPECT_TRUE(oddSet) << "the core is solid";
    EXPECT_TRUE(isSet(cloud, 60, 32));
    // The ellipse ends inside the canvas: its border rows and columns stay clear.
    for (int x = 0; x < 120; ++x)
        EXPECT_FALSE(isSet(cloud, x, 0) || isSet(cloud, x, 63)) << x;
    for (int y = 0; y < 64; ++y)
        EXPECT_FALSE(isSet(cloud, 0, y) || isSet(cloud, 119, y)) << y;
    // The field changes far less than a quarter from one pixel to the next, so the outermost
    // pixel of every row and column lies in the fringe and takes the checkerboard's even squares.
    auto expectEvenEnd = [&](int x, int y, int dx, int dy) {
        // Walks inward from one edge and judges only the first set pixel. A row or column with
        // none, such as the clear borders, runs out of the canvas and passes.
        for (; cloud.contains(x, y); x += dx, y += dy) {
            if (isSet(cloud, x, y)) {
                EXPECT_EQ((x + y) % 2, 0) << "first set pixel from the edge at " << x << ", " << y;
                return;
            }
        }
    };
    for (int y = 0; y < 64; ++y) {
        expectEvenEnd(0, y, 1, 0);
        expectEvenEnd(119, y, -1, 0);
    }
    for (int x = 0; x < 120; ++x) {
        expectEvenEnd(x, 0, 0, 1);
        expectEvenEnd(x, 63, 0, -1);
    }
    EXPECT_EQ(CloudShadow::canvas({ 16, 20, 10, 0 }), Canvas(120, 64)) << "a clear ink draws nothing";
}

TEST(SceneClouds, FiveOwnCloudsOnlyWithoutTheSky)
{
    ParticleScene withSky;
    withSky.scene->didMove();
    EXPECT_TRUE(withSky.scene->particles().clouds.empty());
    EXPECT_TRUE(spritesAt(*withSky.scene, cloudZ).empty());

    struct Case {
        int tile;
        double s;
    };
    // Lengths grow with the tile: s is the tile size over 16, so tiles of 32 give 2.
    for (Case c : { Case { 16, 1 }, Case { 32, 2 } }) {
        SCOPED_TRACE(c.tile);
        ParticleScene world(plainTheme(), c.tile, false);
        HalfWorldScene& scene = *world.scene;
        scene.didMove();
        const double H = 30.0 * c.tile;
        ASSERT_EQ(scene.particles().clouds.size(), 5u);
        // The same nodes in the same order, so the scene has no cloud at this height that the list
        // lacks.
        EXPECT_EQ(spritesAt(scene, cloudZ), scene.particles().clouds);
        for (std::size_t g = 0; g < 5; ++g) {
            const SpriteNode& cloud = *scene.particles().clouds[g];
            EXPECT_EQ(cloud.texture(), scene.particles().clouds[0]->texture()) << "one texture for all";
            EXPECT_EQ(cloud.texture()->size(), (Size { 120, 64 }));
            EXPECT_EQ(cloud.xScale(), (g % 2 == 0 ? 2.0 : 1.5) * c.s) << g;
            EXPECT_EQ(cloud.yScale(), cloud.xScale());
            // Only x is scaled by s; y is wrapped into the world's height instead. Cloud 3 is at
            // 591 mod 480 = 111 with tiles of 16, but stays at 591 with tiles of 32, where the
            // height is 960.
            EXPECT_EQ(cloud.position(), (Point { g * 170 * c.s, std::fmod(g * 197.0, H) })) << g;
            EXPECT_EQ(cloud.contentLayer(), "effects");
        }
    }
}

TEST(SceneClouds, DriftRightAndUpAndWrapAroundTheWorld)
{
    ParticleScene world(plainTheme(), 32, false);
    HalfWorldScene& scene = *world.scene;
    scene.didMove();
    // World width and height in pixels, 1280 x 960, and the scale k for tiles of 32.
    const double W = 40 * 32, H = 30 * 32, k = 2;
    auto& clouds = scene.particles().clouds;
    clouds[0]->setPosition({ W + 120 * clouds[0]->xScale(), clouds[0]->position().y }); // its left edge at the right border
    clouds[1]->setPosition({ clouds[1]->position().x, -64 * clouds[1]->yScale() }); // its top edge at the bottom border
    Point third = clouds[2]->position();
    scene.update(5); // the first frame: 1/60 s
    const double dt = 1.0 / 60;
    // Cloud 0 has a scale of 2 * 2 = 4, so it was put at 1280 + 480 = 1760 and one frame's drift
    // takes it over the limit. It lands on -480 exactly, with none of the drift carried over.
    // Cloud 1, of scale 3, likewise goes from -192 to 192 + 960 = 1152.
    EXPECT_EQ(clouds[0]->position().x, -120 * clouds[0]->xScale());
    EXPECT_EQ(clouds[1]->position().y, 64 * clouds[1]->yScale() + H);
    // Clouds differ in speed: cloud 1 moves 7 a second and cloud 2 moves 8, both times k. Cloud 1
    // wraps in y alone, so its x drifts as usual.
    EXPECT_DOUBLE_EQ(clouds[1]->position().x, 170 * k + 7 * dt * k);
    EXPECT_DOUBLE_EQ(clouds[2]->position().x, third.x + 8 * dt * k);
    EXPECT_DOUBLE_EQ(clouds[2]->position().y, third.y - 2 * dt * k);
}

// The draws of one flake: position, speed, sway, phase.
// A snowy world gets a snowman whose warm nose lights up: the flickers of its glows draw before
// the flakes do.
void scriptPropGlows(ScriptedRandom& random, const Theme& theme)
{
    // Must match the theme, tile size, map size and spawn of a ParticleScene with tiles of 16.
    // Placement is run again here only to count light points, and a world that differs could give
    // another count and shift the draws that follow.
    WorldMap placed(theme, 16, 40, 30);
    placed.spawn = { 320, 240 };
    const WorldPaintContext drawing = WorldPaintContext::of(theme.spec);
    for (const PlacedItem& item : PropPlacer::place(placed, drawing)) {
        // One draw for each light point. They get the same value, so the order of the props does
        // not matter, only the total.
        for (std::size_t i = 0; i < Lighting::lightPoints(item.art).size(); ++i)
            random.uniformGives(1.2);
    }
}

void scriptFlake(ScriptedRandom& random, int i, Point at, double speed, double sway, double phase)
{
    // The scene asks for x, y, speed, sway and phase in this order. Flakes 0, 4, 8 and so on are
    // the big ones, whose speed is drawn from a range 10 higher: a speed of 8 is scripted as 18
    // and kept as 18.
    random.uniformGives(at.x).uniformGives(at.y).uniformGives(i % 4 == 0 ? speed + 10 : speed).uniformGives(sway).uniformGives(phase);
}

TEST(SceneSnow, NinetyFlakesOnTheCameraEveryFourthBig)
{
    ParticleScene dry;
    dry.scene->didMove();
    EXPECT_TRUE(dry.scene->particles().flakes.empty());
    EXPECT_TRUE(spritesAt(*dry.scene->sceneCamera().node, flakeZ).empty());

    Theme snowy = plainTheme();
    snowy.spec.snow = true;
    ParticleScene world(snowy);
    scriptPropGlows(world.random, snowy);
    // The scripted draws sit at the ends of their ranges: the scripted source refuses a draw
    // outside the range the scene asks for.
    for (int i = 0; i < 90; ++i) {
        // Even flakes take the low ends and odd ones the high ends. The big flakes have even
        // numbers, so they meet only the low ends.
        bool low = i % 2 == 0;
        scriptFlake(world.random, i, { low ? -80 : 79.9, low ? -60 : 59.9 }, low ? 8 : 13.9, low ? 3 : 7.9, low ? 0 : 5.9);
    }
    HalfWorldScene& scene = *world.scene;
    scene.didMove();
    // Nothing left over means that the glows and the 90 flakes took exactly the draws scripted,
    // five for a flake.
    EXPECT_EQ(world.random.remaining(), 0u);
    ASSERT_EQ(scene.particles().flakes.size(), 90u);
    EXPECT_EQ(spritesAt(*scene.sceneCamera().node, flakeZ).size(), 90u);
    struct Case {
        std::size_t i;
        Size size;
        double alpha;
        double speed;
        Point at;
    };
    // Flakes 0 and 4 are big; 1, 2 and 89 are small, as 89 % 4 is 1.
    for (Case c : { Case { 0, { 2, 2 }, 0.95, 18, { -80, -60 } }, Case { 1, { 1, 1 }, 0.75, 13.9, { 79.9, 59.9 } },
             Case { 2, { 1, 1 }, 0.75, 8, { -80, -60 } }, Case { 4, { 2, 2 }, 0.95, 18, { -80, -60 } },
             Case { 89, { 1, 1 }, 0.75, 13.9, { 79.9, 59.9 } } }) {
        SCOPED_TRACE(c.i);
        const SceneParticles::Flake& flake = scene.particles().flakes[c.i];
        EXPECT_EQ(flake.node->size(), c.size);
        EXPECT_EQ(flake.node->alpha(), c.alpha);
        EXPECT_EQ(flake.node->color(), Color::white());
        EXPECT_EQ(flake.node->position(), c.at);
        EXPECT_EQ(flake.speed, c.speed);
        EXPECT_EQ(flake.node->contentLayer(), "effects");
        // As children of the camera, flakes have positions relative to the view, not to the world.
        EXPECT_EQ(flake.node->parent(), scene.sceneCamera().node.get());
    }
}

TEST(SceneSnow, FlakesFallSwayRestartAtTheTopAndWrap)
{
    Theme snowy = plainTheme();
    snowy.spec.snow = true;
    snowy.spec.trees = WorldSpec::Trees::leafy; // snow takes the place of leaves
    ParticleScene world(snowy);
    scriptPropGlows(world.random, snowy);
    for (int i = 0; i < 90; ++i)
        scriptFlake(world.random, i, { 0, 0 }, 10, 4, 1);
    HalfWorldScene& scene = *world.scene;
    scene.didMove();
    // With a leafy theme and a crown to fall from, a leaf would be possible; only the snow holds
    // it back.
    scene.props().treeCrowns = { { { 100, 100 }, false } };
    auto& flakes = scene.particles().flakes;
    // The view's half sizes, 80 and 60, with a margin of 2, so flakes turn over just outside the
    // view.
    const double hw = 82, hh = 62, dt = 1.0 / 60;
    // Flakes 1 to 3 are small ones of speed 10, so they fall 10 / 60, about 0.17, in this frame.
    // Flake 2 goes from -61.9 to about -62.07, past -62. Flake 3 drifts about 0.06 to the right,
    // from 81.99 past 82.
    flakes[1].node->setPosition({ 10, 20 });
    flakes[2].node->setPosition({ 30, -hh + 0.1 }); // falls out of the view: restarts at the top
    flakes[3].node->setPosition({ hw - 0.01, 0 }); // drifts out on the right: wraps to the left
    // Queued after didMove, since a restart draws only a new x; the flake keeps its speed, sway
    // and phase.
    world.random.uniformGives(-50); // flake 2's new x
    scene.update(10);
    EXPECT_EQ(world.random.remaining(), 0u) << "one draw, for the restart, and no leaf";
    // The sway follows the time given to update, here 10, while the movement uses the frame's
    // length of 1/60 s.
    const double sway = std::sin(0.8 * 10 + 1) * 4;
    EXPECT_DOUBLE_EQ(flakes[1].node->position().x, 10 + (0.4 * sway + 3) * dt);
    EXPECT_DOUBLE_EQ(flakes[1].node->position().y, 20 - 10 * dt);
    // A restarted flake sits exactly at its new place, without this frame's drift added.
    EXPECT_EQ(flakes[2].node->position(), (Point { -50, hh }));
    EXPECT_EQ(flakes[3].node->position().x, -hw);
    EXPECT_EQ(flakes[1].node->alpha(), 1) << "the weather before any mood shows the world's snow whole";
    EXPECT_TRUE(spritesAt(scene, leafZ).empty());
}

// The height of the leaves' scene, 30 tiles of 32.
constexpr double leafSceneHeight = 30 * 32;

// A scene of s = 2 with one leaf fallen from the crown: shade 1, started (4, -2) times s from it.
std::shared_ptr<SpriteNode> dropLeaf(ParticleScene& world, Point crown)
{
    HalfWorldScene& scene = *world.scene;
    scene.didMove();
    // Set after didMove to replace the crowns the world's own trees gave, so that index 0 below
    // can only mean this one.
    scene.props().treeCrowns = { { crown, false } };
    // The draws of one leaf in order: which crown, which shade, then the x and y offsets from the
    // crown.
    world.random.uniformIntGives(0).uniformIntGives(1).uniformGives(4).uniformGives(-2);
    scene.particles().spawnLeaf();
    auto leaves = spritesAt(scene, leafZ);
    EXPECT_EQ(leaves.size(), 1u);
    // ASSERT macros need a function returning void, so an absent leaf is handed back as null and
    // the caller must assert on it.
    return leaves.empty() ? nullptr : leaves.front();
}

TEST(SceneLeaves, ALeafFallsDriftsFadesAndGoes)
{
    ParticleScene world(plainTheme(), 32);
    HalfWorldScene& scene = *world.scene;
    // Near the view, where leaves are moved.
    const auto leaf = dropLeaf(world, { 600, 440 });
    ASSERT_NE(leaf, nullptr);
    const double H = leafSceneHeight;
    // The crown at (600, 440) plus (4, -2) times 2 is (608, 436) in world pixels.
    EXPECT_EQ(leaf->position(), (Point { 608, H - 436 }));
    EXPECT_EQ(leaf->contentLayer(), "effects");
    struct Case {
        double t;
        Point at; // world pixels, y down
        double alpha;
    };
    // 5 sin 3t + 10t to the right and 9t down, both times s, rounded; the last second fades.
    for (Case c : { Case { 0, { 608, 436 }, 1 }, Case { 1, { 629, 454 }, 1 }, Case { 2.5, { 667, 481 }, 1 },
             Case { 3.5, { 669, 499 }, 0.5 }, Case { 3.9, { 678, 506 }, 0.1 } }) {
        SCOPED_TRACE(c.t);
        // The times must rise from 0, as the leaf's age is then the time of the step.
        scene.step(c.t);
        EXPECT_EQ(leaf->position(), (Point { c.at.x, H - c.at.y }));
        EXPECT_NEAR(leaf->alpha(), c.alpha, 1e-9);
    }
    scene.step(4.01);
    // The local pointer keeps the node alive after the scene drops it, so its missing parent can
    // still be checked.
    EXPECT_EQ(leaf->parent(), nullptr) << "gone after four seconds";
}

// A leaf falling far from the view is left where it was, and shows where it has fallen to once
// the view comes to it.
TEST(SceneLeaves, ALeafFarFromTheViewMovesOnlyWhenTheViewComes)
{
    ParticleScene world(plainTheme(), 32);
    HalfWorldScene& scene = *world.scene;
    // Starts at (108, 196), far from the wanderer at (640, 480).
    const auto leaf = dropLeaf(world, { 100, 200 });
    ASSERT_NE(leaf, nullptr);
    const double H = leafSceneHeight;
    scene.step(0);
    scene.step(1);
    EXPECT_EQ(leaf->position(), (Point { 108, H - 196 })) << "as it left its crown";
    // Moves the wanderer next to the leaf, and syncNodes brings the view along before the next
    // step.
    scene.avatar().pos = { 140, 230 };
    scene.syncNodes(true);
    scene.step(2.5);
    // The place for an age of 2.5 s: 108 + 59 and 196 + 45. The leaf's age ran on while it was
    // left alone, so its place comes from its age and not from adding up steps.
    EXPECT_EQ(leaf->position(), (Point { 167, H - 241 }));
    EXPECT_EQ(leaf->alpha(), 1);
}

TEST(SceneLeaves, ColoursAndSizesByLayout)
{
    Theme generated = plainTheme();
    // The second colour is half clear on purpose: leaves take the palette's colour but are
    // expected opaque.
    generated.spec.palette.fallingLeaf = { { { { 10, 20, 30, 255 }, { 40, 50, 60, 128 } } } };
    Theme village = Theme::village();
    struct Case {
        // A reference, so both themes must be locals that outlive the cases.
        const Theme& theme;
        bool blossom;
        std::int64_t shade;
        Color colour;
        Size size;
    };
    // The village has fixed colours that depend on the crown's blossom, and leaves of 3 x 2. The
    // generated theme takes its palette's pair whether or not the crown blossoms, and its leaves
    // are 2 x 1.
    for (const Case& c : {
             Case { village, true, 0, { 0.97, 0.72, 0.83, 1 }, { 3, 2 } },
             Case { village, true, 1, { 0.99, 0.85, 0.9, 1 }, { 3, 2 } },
             Case { village, false, 0, { 0.6, 0.72, 0.27, 1 }, { 3, 2 } },
             Case { village, false, 1, { 0.82, 0.78, 0.36, 1 }, { 3, 2 } },
             Case { generated, false, 0, { 10 / 255.0, 20 / 255.0, 30 / 255.0, 1 }, { 2, 1 } },
             Case { generated, true, 1, { 40 / 255.0, 50 / 255.0, 60 / 255.0, 1 }, { 2, 1 } }, // opaque
         }) {
        SCOPED_TRACE(::testing::Message() << int(c.theme.spec.layout) << " " << c.blossom << " " << c.shade);
        ParticleScene world(c.theme);
        // The first crown has the opposite blossom and the draw picks the second, so in the
        // village a leaf from the wrong crown would show in its colour.
        world.scene->props().treeCrowns = { { { 50, 50 }, !c.blossom }, { { 80, 80 }, c.blossom } };
        world.random.uniformIntGives(1).uniformIntGives(c.shade).uniformGives(0).uniformGives(0);
        world.scene->particles().spawnLeaf();
        auto leaves = spritesAt(*world.scene, leafZ);
        ASSERT_EQ(leaves.size(), 1u);
        EXPECT_EQ(leaves[0]->color(), c.colour);
        EXPECT_EQ(leaves[0]->size(), c.size);
        EXPECT_EQ(leaves[0]->texture(), nullptr);
    }
}

TEST(SceneLeaves, NoCrownsNoLeafAndTheTimerRestartsInItsRange)
{
    ParticleScene bare;
    bare.scene->particles().spawnLeaf(); // the scripted source would stop the test at any draw
    EXPECT_TRUE(spritesAt(*bare.scene, leafZ).empty());

    Theme leafy = plainTheme();
    leafy.spec.trees = WorldSpec::Trees::leafy;
    ParticleScene world(leafy);
    HalfWorldScene& scene = *world.scene;
    scene.didMove();
    scene.props().treeCrowns = { { { 100, 100 }, false } };
    // Four draws for the leaf, then one for the wait until the next. The first update drops a leaf
    // at once and only then sets the timer.
    world.random.uniformIntGives(0).uniformIntGives(0).uniformGives(0).uniformGives(0).uniformGives(1.59);
    scene.update(1);
    EXPECT_EQ(spritesAt(scene, leafZ).size(), 1u);
    EXPECT_EQ(scene.particles().leafTimer, 1.59);
    // Only 0.05 s after the last update, well short of 1.59, so no second leaf is due and nothing
    // is drawn.
    scene.update(1.05);
    EXPECT_EQ(spritesAt(scene, leafZ).size(), 1u) << "the timer runs";
    EXPECT_EQ(world.random.remaining(), 0u);
}

// Particles stepped by one action on their emitter: one taken from under it between frames, by
// whatever way, is dropped without a step, while the others, and one put back, step on.
TEST(SceneParticleSteps, OneTakenFromTheEmitterIsDroppedUnstepped)
{
    // The least a particle needs for stepParticles here: its node, the birth flag and a step.
    // Returning false keeps it, so a dot can go only by leaving the emitter.
    struct Dot {
        std::shared_ptr<Node> node;
        int steps = 0;
        bool bornThisFrame = false;
        bool step(double)
        {
            ++steps;
            return false;
        }
    };
    using Way = std::function<void(Node & emitter, Node & elsewhere, const std::shared_ptr<Node>& dot, Node& other)>;
    // Each case has a way to disturb the emitter between frames and the numbers of the dots that
    // must remain, in their old order.
    const std::vector<std::tuple<const char*, Way, std::vector<int>>> cases {
        { "left alone", [](Node&, Node&, const std::shared_ptr<Node>&, Node&) {}, { 0, 1, 2 } },
        { "taken out", [](Node&, Node&, const std::shared_ptr<Node>& dot, Node&) { dot->removeFromParent(); }, { 0, 2 } },
        { "moved elsewhere", [](Node&, Node& elsewhere, const std::shared_ptr<Node>& dot, Node&) { elsewhere.addChild(dot); }, { 0, 2 } },
        { "taken out, put back",
            [](Node& emitter, Node&, const std::shared_ptr<Node>& dot, Node&) {
                // The dot ends under the same parent but is added anew as a child, so having left
                // for a moment must not count as being gone.
                dot->removeFromParent();
                emitter.addChild(dot);
            },
            { 0, 1, 2 } },
        { "another child leaves", [](Node&, Node&, const std::shared_ptr<Node>&, Node& other) { other.removeFromParent(); }, { 0, 1, 2 } },
    };
    for (const auto& [name, way, kept] : cases) {
        SCOPED_TRACE(name);
        auto emitter = std::make_shared<Node>();
        auto elsewhere = std::make_shared<Node>();
        auto other = std::make_shared<Node>();
        // A child that is no particle: when it leaves, the emitter's children change though no dot
        // is lost.
        emitter->addChild(other);
        std::vector<Dot> dots;
        std::vector<std::shared_ptr<Node>> nodes;
        for (int k = 0; k < 3; ++k) {
            nodes.push_back(std::make_shared<Node>());
            emitter->addChild(nodes.back());
            dots.push_back({ nodes.back() });
        }
        // One watch serves all three calls, so what it learns in one frame is there for the next.
        EmitterWatch watch;
        stepParticles(dots, watch, *emitter, 0.1);
        way(*emitter, *elsewhere, nodes[1], *other);
        stepParticles(dots, watch, *emitter, 0.1);
        stepParticles(dots, watch, *emitter, 0.1);
        ASSERT_EQ(dots.size(), kept.size());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(dots[k].node, nodes[std::size_t(kept[k])]) << k;
            // Three calls, three steps: a dot that stays, or is put back, misses none and gets
            // none twice.
            EXPECT_EQ(dots[k].steps, 3) << k;
        }
    }
}

}
