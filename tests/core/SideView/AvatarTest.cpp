/*
 * Checks the avatar's physics and what it shows, on small grounds drawn in code. A test places the
 * avatar, writes its public fields directly, moves it with step in fixed ticks of 1/60 s, and
 * calls apply to bring the sprite, animation frame and shadow up to date. Passing 0 to apply
 * refreshes the picture without letting time pass, so one moment can be looked at repeatedly.
 * Random draws are scripted and log lines are collected, which makes the expected positions,
 * speeds and messages exact.
 */
#include "core/SideView/Avatar.h"

#include "AvatarFixtures.h"
#include "GroundImages.h"

#include "core/SideView/AvatarSource.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

using test::placeholderSet;
using test::tick;

// An avatar on a ground drawn in code, its speed factor 1 and its idle motion quiet.
struct AvatarOn {
    ScriptedRandom random;
    std::vector<std::string> lines;
    // Optional so that the constructor body can queue the scripted draws before the avatar is
    // built and takes them. Declared last, it is also destroyed first, while random and lines
    // still exist.
    std::optional<Avatar> avatar;

    explicit AvatarOn(const Image& ground, double minX = 0, double maxX = 1000)
    {
        random.uniformGives(1.0).uniformGives(5.9).uniformGives(19.9); // speed factor, look-back and fidget waits
        avatar.emplace(GroundProfile(ground), minX, maxX, placeholderSet(), MoodReaction::of(Mood::calm), random);
        // The callback holds this object's address, so an AvatarOn has to stay where it was built.
        // Lines logged while the avatar is being constructed are not collected.
        avatar->log = [this](std::string_view line) { lines.emplace_back(line); };
    }

    Avatar& operator*() { return *avatar; }
    Avatar* operator->() { return &*avatar; }

    // maxHeight selects the lower of two surfaces in a column: with a floor at 20 under a ledge at
    // 40, passing 30 puts the avatar on the floor.
    void standAt(double x, int maxHeight = 512) { test::standAt(*avatar, x, maxHeight); }

    // Runs physics only; a test that looks at the frame, texture or shadow calls apply afterwards.
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            avatar->step(tick);
    }
};

Image flatGround(int height = 20)
{
    return test::columnsImage(200, 100, [=](int) { return height; });
}

TEST(Avatar, ConstantsGiveTheJumpAndHopHeights)
{
    // Height is v²/2g and rise time is v/g. Together 36 px and 0.32 s fix the jump at 225 px/s and
    // the rise gravity at 703.125 px/s², so changing one constant alone breaks a check.
    EXPECT_DOUBLE_EQ(Avatar::jumpSpeed * Avatar::jumpSpeed / (2 * Avatar::riseGravity), 36);
    EXPECT_DOUBLE_EQ(Avatar::jumpSpeed / Avatar::riseGravity, 0.32);
    // A 12 px hop needs the square root of 16875, about 129.9 px/s, which is not a round number,
    // hence the tolerance.
    EXPECT_NEAR(Avatar::hopSpeed * Avatar::hopSpeed / (2 * Avatar::riseGravity), 12, 1e-9);
}

TEST(Avatar, StartsOnTheSpawnSurfaceFacingEast)
{
    AvatarOn a(flatGround(), 0, 80);
    EXPECT_EQ(a->x, 80); // the spawn column 100, held inside the walk bounds
    EXPECT_EQ(a->y, 20);
    // Surfaces are compared by address, so the expected one is taken from the avatar's own ground.
    EXPECT_EQ(a->surface, &a->ground().surfaces()[0]);
    EXPECT_EQ(a->speedScale, 1.0);
    EXPECT_EQ(a->node->position(), (Point { 80, 20 }));
    EXPECT_EQ(a->node->anchorPoint(), (Point { 0.5, 4.0 / 80 }));
    EXPECT_EQ(a->shadow->size(), (Size { 26, 1 }));
    EXPECT_FALSE(a->shadow->isHidden());
}

TEST(Avatar, WithoutGroundFallsInFromTheTopAndRespawns)
{
    AvatarOn a(Image::blank(200, 100));
    EXPECT_EQ(a->y, 512);
    EXPECT_EQ(a->surface, nullptr);
    EXPECT_TRUE(a->shadow->isHidden());
    int fallSteps = 0;
    // The step limit ends the loop if the respawn timer never starts; the checks below then fail
    // instead of the test hanging.
    while (a->respawnTimer <= 0 && fallSteps < 1000) {
        a->step(tick);
        ++fallSteps;
    }
    EXPECT_LT(a->y, 0);
    EXPECT_LE(a->vy, -Avatar::maxFallSpeed + 1e-9);
    a->apply(0);
    EXPECT_TRUE(a->node->isHidden());
    // 60 steps are one second. Finding y at exactly 512 means the respawn has only just happened,
    // as further steps would have carried the avatar down again.
    a.steps(60);
    EXPECT_EQ(a->y, 512); // respawned
    a->apply(0);
    EXPECT_FALSE(a->node->isHidden());
}

TEST(Avatar, WallsAndSteps)
{
    struct Case {
        int rise;
        bool wall;
    };
    for (auto c : { Case { 8, false }, Case { 9, true }, Case { 30, true } }) {
        AvatarOn a(test::columnsImage(200, 100, [&](int x) { return x < 50 ? 20 : 20 + c.rise; }));
        // At 60 px/s a tick moves 1 px, so two steps lead from 48.5 to 50.5, just inside the
        // raised column. A rise of 8 is stepped onto, giving y 28; from 9 on it stops the avatar
        // before column 50.
        a.standAt(48.5);
        a->vx = 60;
        a->targetVX = 60;
        a.steps(2);
        if (c.wall) {
            EXPECT_EQ(a->blocked, 1) << c.rise;
            EXPECT_EQ(a->wallHeight, c.rise) << c.rise;
            EXPECT_EQ(a->vx, 0) << c.rise;
            EXPECT_LT(a->x, 50) << c.rise;
        } else {
            EXPECT_GE(a->x, 50) << c.rise;
            EXPECT_EQ(a->y, 28) << c.rise;
        }
    }
}

TEST(Avatar, DropsAndEndsOfSurfaces)
{
    struct Case {
        const char* name;
        std::function<int(int)> ground;
        double speed;
        int steps;
        bool airborne;
        std::vector<std::string> lines;
    };
    // In the steep case one step covers 4 px, from 49.5 to 53.5, where the ground is 40 - 6 * 4 =
    // 16. Neighbouring columns differ by only 6, but the step as a whole drops 24, so the avatar
    // falls. In the last case it lands at 51.5, in the gap, and the surface starting at column 52
    // still catches it.
    const std::vector<Case> cases {
        { "a drop of 8 is followed", [](int x) { return x < 50 ? 40 : 32; }, 60, 2, false, {} },
        { "a steep slope skipped in one step falls away", [](int x) { return x < 50 ? 40 : std::max(10, 40 - 6 * (x - 49)); },
            240, 1, true, { "drop x=53: ground fell away on surface 0" } },
        { "walking off the end", [](int x) { return x < 50 ? 40 : 0; }, 60, 2, true, { "drop x=50: walked off the end of surface 0" } },
        { "a neighbour one column ahead", [](int x) { return x < 50 ? 40 : x < 52 ? 0
                                                                                  : 44; }, 120, 1, false,
            { "fork x=51: surface 0 ended, took 1 (nearest height)" } },
    };
    for (const auto& c : cases) {
        AvatarOn a(test::columnsImage(200, 100, c.ground));
        a.standAt(49.5);
        a->vx = c.speed;
        a->targetVX = c.speed;
        a.steps(c.steps);
        EXPECT_EQ(a->isAirborne(), c.airborne) << c.name;
        if (c.airborne) {
            EXPECT_LT(a->vy, 0) << c.name; // vy was set to 0, then one step of gravity
        }
        // The whole log is compared, so an empty list also proves that following a small drop logs
        // nothing.
        EXPECT_EQ(a.lines, c.lines) << c.name;
    }
}

// A floor of height 40 and a ledge of height 46 hanging from column 100: the floor's first run
// ends at 99 and both the ledge and a new floor start at 100.
Image floorWithLedge()
{
    // The ledge is 6 above the floor, less than the 8 the avatar can step up, so both surfaces
    // starting at column 100 can be walked onto. In the log 0 is the first floor, 1 the ledge and
    // 2 the floor below it.
    return test::groundImage(200, 100, [](int x, int y) { return y < 40 || (x >= 100 && y >= 43 && y < 46); });
}

TEST(Avatar, PreferredSurfaceWinsAtAFork)
{
    for (bool preferLedge : { false, true }) {
        AvatarOn a(floorWithLedge());
        a.standAt(99.5);
        const auto* ledge = a->ground().surfaceAt(120, 46, 0)->surface;
        // Without a preference the floor wins at the fork, since its height differs by 0 and the
        // ledge's by 6.
        if (preferLedge)
            a->preferredSurface = ledge;
        a->vx = 60;
        a->targetVX = 60;
        a.steps(1);
        EXPECT_EQ(a->surface == ledge, preferLedge);
        EXPECT_EQ(a->y, preferLedge ? 46 : 40);
        EXPECT_EQ(a.lines, (std::vector<std::string> { preferLedge ? "fork x=100: left surface 0 for 1 (next on route)" : "fork x=100: surface 0 ended, took 2 (nearest height)" }));
    }
}

TEST(Avatar, JumpRisesThroughALedgeAndLandsOnIt)
{
    AvatarOn a(test::groundImage(200, 100, [](int x, int y) { return y < 20 || (x >= 30 && x < 80 && y >= 37 && y < 40); }));
    a.standAt(50.5, 30);
    ASSERT_EQ(a->y, 20);
    a->takeOff(Avatar::jumpSpeed);
    a->apply(0);
    EXPECT_EQ(a->shownAnim, AvatarAnim::jump);
    EXPECT_EQ(a->shownFrame, 0); // crouched
    // Five ticks cover the crouch, the launch and exactly one step of gravity: 225 - 703.125 / 60
    // = 213.28125 px/s.
    a.steps(5);
    EXPECT_TRUE(a->isAirborne());
    EXPECT_EQ(a->vy, Avatar::jumpSpeed - Avatar::riseGravity * tick);
    EXPECT_GT(a->motion.stretchTimer, 0);
    a->apply(0);
    EXPECT_EQ(a->shownFrame, 1); // rising
    while (a->vy > 0)
        a.steps(1);
    a->apply(0);
    EXPECT_EQ(a->shownFrame, 2); // the top of the arc
    // The ledge did not stop the avatar on the way up; it catches it only when falling, so the
    // jump ends at 40 and not back on the floor at 20.
    while (a->isAirborne())
        a.steps(1);
    EXPECT_EQ(a->y, 40);
    EXPECT_EQ(a->landTimer, Avatar::landTime);
    a->apply(0);
    EXPECT_EQ(a->shownFrame, 3); // landed
    EXPECT_EQ(a->landTimer, Avatar::landTime); // dt 0 changes no timer
    // The landing time is run down by apply, not by step: no physics step happens between the
    // landed frame and the idle one.
    a->apply(0.1);
    EXPECT_EQ(a->shownAnim, AvatarAnim::idle);
}

TEST(Avatar, BoundsBlockOnlyAMovingAvatar)
{
    AvatarOn a(flatGround(), 40, 160);
    a.standAt(40);
    a.steps(1);
    EXPECT_EQ(a->blocked, 0);
    // Standing exactly on the bound does not count as blocked; it takes a speed directed outwards.
    a->vx = -60;
    a->targetVX = -60;
    a.steps(1);
    EXPECT_EQ(a->blocked, -1);
    EXPECT_EQ(a->x, 40);
    EXPECT_EQ(a->vx, 0);
}

TEST(Avatar, SpeedChangesByAccelerationAndBraking)
{
    AvatarOn a(flatGround());
    a->targetVX = 80;
    a.steps(1);
    EXPECT_DOUBLE_EQ(a->vx, 10); // 600 px/s^2
    a->targetVX = -80;
    // Braking takes 900 / 60 = 15 px/s off in one tick, so 10 becomes -5 and the speed passes
    // through zero without stopping there.
    a.steps(1);
    EXPECT_DOUBLE_EQ(a->vx, -5); // 900 px/s^2 against the motion
    EXPECT_EQ(a->facing, -1);
    a->vx = 0;
    a->targetVX = 0;
    // At rest there is no motion to face along, so the requested facing decides.
    a->desiredFacing = 1;
    a.steps(1);
    EXPECT_EQ(a->facing, 1);
}

TEST(Avatar, FrameRatesFollowTheSpeedAndAreCapped)
{
    struct Case {
        double speed;
        AvatarAnim anim;
        int frame; // after 0.1 s
    };
    for (auto c : { Case { 1, AvatarAnim::idle, 0 }, Case { 80, AvatarAnim::walk, 1 }, Case { 110, AvatarAnim::walk, 1 },
             Case { 220, AvatarAnim::run, 1 }, Case { 1000, AvatarAnim::run, 3 } }) {
        AvatarOn a(flatGround());
        // The speed is written directly and a single apply follows, so the frame depends only on
        // speed and elapsed time, not on acceleration.
        a->vx = c.speed;
        a->apply(0.1);
        EXPECT_EQ(a->shownAnim, c.anim) << c.speed;
        EXPECT_EQ(a->shownFrame, c.frame) << c.speed;
    }
}

TEST(Avatar, SitsOnlyWhileStanding)
{
    AvatarOn a(flatGround());
    a->pose = AvatarPose::sit;
    a->apply(5);
    EXPECT_EQ(a->shownAnim, AvatarAnim::sit);
    EXPECT_EQ(a->shownFrame, 0);
    // The pose is still sit here; motion overrides it, so the avatar does not slide along seated.
    a->vx = 50;
    a->apply(0);
    EXPECT_EQ(a->shownAnim, AvatarAnim::walk);
}

TEST(Avatar, ClimbsThinSteepConnectors)
{
    // A thin ramp rising one pixel a column.
    AvatarOn a(test::groundImage(200, 250, [](int x, int y) { int top = 20 + x; return y < top && y >= top - 4; }));
    // On flat ground a speed of this order shows the walk. The climb is chosen because the column
    // belongs to a connector, which is asserted first so that a change in the ground analysis is
    // not mistaken for an animation error.
    a.standAt(100.5);
    ASSERT_TRUE(a->surface->isConnector(100));
    a->vx = 40;
    a->apply(0);
    EXPECT_EQ(a->shownAnim, AvatarAnim::climb);
}

TEST(Avatar, ShadowShrinksAndFadesWithHeight)
{
    AvatarOn a(flatGround());
    // Clearing the surface by hand makes the avatar airborne without a jump; the shadow then has
    // to find the ground below x by itself.
    a->surface = nullptr;
    a->y = 44; // 24 above the ground: k = 0.5
    a->vy = -1;
    a->apply(0);
    EXPECT_FALSE(a->shadow->isHidden());
    // The expected widths equal twice the rounded 13k, which keeps them even: 6.5 rounds to 7 and
    // gives 14, and at k = 0.2 2.6 rounds to 3 and gives 6.
    EXPECT_EQ(a->shadow->size(), (Size { 14, 1 }));
    EXPECT_DOUBLE_EQ(a->shadow->alpha(), 0.15);
    EXPECT_EQ(a->shadow->position(), (Point { 100, 20 }));
    a->y = 500; // far above: k stays at 0.2
    a->apply(0);
    EXPECT_EQ(a->shadow->size(), (Size { 6, 1 }));
    EXPECT_DOUBLE_EQ(a->shadow->alpha(), 0.3 * 0.2);
}

TEST(Avatar, FidgetHopOnlyOnFlatGroundWhileStanding)
{
    for (bool moving : { false, true }) {
        AvatarOn a(flatGround());
        a->motion.hopRequested = true;
        a->vx = moving ? 5 : 0;
        a->apply(0);
        // The request is used up in both cases. A hop asked for while moving is dropped, not kept
        // until the avatar stands.
        EXPECT_FALSE(a->motion.hopRequested);
        EXPECT_EQ(a->crouchTimer > 0, !moving);
        if (!moving) {
            EXPECT_EQ(a->launchSpeed, Avatar::hopSpeed);
        }
    }
}

// Facing west, the avatar shows a mirrored copy of its frame drawn as it is, which covers the
// pixels of the frame drawn mirrored with the same colours.
TEST(Avatar, FacingWestShowsItsFrameMirrored)
{
    AvatarOn a(flatGround());
    a->apply(0);
    TexturePtr east = a->node->texture();
    Point eastAnchor = a->node->anchorPoint();
    a->facing = -1;
    a->apply(0);
    EXPECT_NE(a->node->texture(), east);
    EXPECT_EQ(a->node->xScale(), 1);

    auto draw = [](std::shared_ptr<SpriteNode> sprite) {
        Scene scene({ 200, 100 });
        scene.anchorPoint = { 0, 0 };
        scene.addChild(std::move(sprite));
        scene.step(0);
        Renderer renderer;
        auto image = renderer.render(scene, 200, 100, 1);
        EXPECT_TRUE(image.ok());
        // The empty image only lets the lambda return; the expectation above has already failed
        // the test, even if both pictures come back empty and compare equal.
        return image.ok() ? *image : Image {};
    };
    // The reference picture flips the east texture about its own anchor with a scale of -1, at the
    // same position as the avatar's node.
    auto mirrored = std::make_shared<SpriteNode>(east, a->node->size());
    mirrored->setAnchorPoint(eastAnchor);
    mirrored->setXScale(-1);
    mirrored->setPosition(a->node->position());
    Image expected = draw(mirrored);
    EXPECT_EQ(draw(a->node), expected);
    // Guards against two blank pictures passing as equal.
    EXPECT_NE(expected, Image::blank(200, 100));

    // Facing east again, it shows the frame itself.
    a->facing = 1;
    a->apply(0);
    EXPECT_EQ(a->node->texture(), east);
    EXPECT_EQ(a->node->anchorPoint(), eastAnchor);
}

}
}
