/*
 * Drives the moving parts of the side view against a clock and a random source the tests control:
 * sun, moon and stars, plane tints, clouds, bird flocks and swaying plants. WorldMotionRig builds
 * a WorldMotion from one-pixel planes, and the tests then call update with seconds and read back
 * the nodes. The constructor already places the sun and moon and tints the planes for the clock's
 * hour, so several tests go without update.
 */
#include "core/SideView/Scene/WorldMotion.h"

#include "core/SideView/Scene/SkyBodies.h"

#include "../GroundImages.h"
#include "PictureFixtures.h"
#include "tests/support/EvenRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dioravel {
namespace {

constexpr SunTimes motionEquinox { 6.5, 18.5 };

// Lets a test change the hour after WorldMotion has been built on it. The hour is passed on as it
// is, without wrapping, so a test can hand over -3.
class SettableClock final : public SkyClock {
public:
    double hour = 12;
    double hourNow() const override { return hour; }
    SunTimes sunTimesToday() const override { return motionEquinox; }
    double secondsSince1970() const override { return 0; }
};

// Only the plane's tint matters here, so a one-pixel picture stands in for the plane.
std::shared_ptr<SpriteNode> plane(double z)
{
    auto sprite = std::make_shared<SpriteNode>(Texture::make(Image::blank(1, 1)), Size { 896, 512 });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setZPosition(z);
    return sprite;
}

// The members' order matters: motion comes last, so it is built after and destroyed before the
// clock, ground, random source and lines it was given. Its log callback holds this, so the rig has
// to stay where it was built.
struct WorldMotionRig {
    explicit WorldMotionRig(Mood mood, double hour = 12, Image front = Image::blank(896, 512))
        : ground(test::columnsImage(896, 512, [](int) { return 40; }))
    {
        // Set before WorldMotion is made, whose constructor reads the clock.
        clock->hour = hour;
        motion = std::make_unique<WorldMotion>(*art, WorldMotion::Planes { plane(0), plane(1), plane(2), plane(5) }, front,
            ground, std::nullopt, mood, clock, random, [this](std::string_view line) { lines.emplace_back(line); });
    }

    test::EvenRandom random;
    GroundProfile ground;
    std::shared_ptr<Node> art = std::make_shared<Node>();
    std::shared_ptr<SettableClock> clock = std::make_shared<SettableClock>();
    std::vector<std::string> lines;
    std::unique_ptr<WorldMotion> motion;
};

TEST(SkyBodies, SunAndMoonFollowTheClock)
{
    struct Case {
        double hour;
        bool sunShown;
        Point sun;
        bool moonShown;
        Point moon;
    };
    // The sun's middle crosses the 896 px art until 18.5: its position plus half its 12 px is 448
    // at 12.5 and 896 at 18.5. The moon, 10 px wide, starts then with its middle at 0. One minute
    // later it is 896 / 720 = 1.24 px on, rounded to 1, and the sun is hidden.
    const Case cases[] = {
        { 12.5, true, { 442, 434 }, false, {} },
        { 18.5, true, { 890, 54 }, true, { -5, 55 } },
        { 18.5 + 1.0 / 60, false, {}, true, { -4, 57 } },
        { 0.5, false, {}, true, { 443, 435 } },
    };
    for (const auto& c : cases) {
        WorldMotionRig world(Mood::calm, c.hour);
        const auto& motion = *world.motion;
        EXPECT_EQ(!motion.sun().isHidden(), c.sunShown) << c.hour;
        if (c.sunShown) {
            EXPECT_EQ(motion.sun().position(), c.sun) << c.hour;
        }
        EXPECT_EQ(!motion.moon().isHidden(), c.moonShown) << c.hour;
        if (c.moonShown) {
            EXPECT_EQ(motion.moon().position(), c.moon) << c.hour;
        }
    }
}

TEST(SkyBodies, MoodChangesTheSunAndTheStars)
{
    WorldMotionRig happy(Mood::happy, 12.5);
    EXPECT_EQ(happy.motion->sun().size(), (Size { 16, 16 }));
    // Four pixels larger than the calm sun, so the corner moves by two to keep the middle at (448,
    // 440).
    EXPECT_EQ(happy.motion->sun().position(), (Point { 440, 432 }));

    WorldMotionRig sad(Mood::sad, 0);
    // At midnight a calm sun is hidden as well; the alpha is what shows the mood.
    EXPECT_DOUBLE_EQ(sad.motion->sun().alpha(), 0);
    EXPECT_TRUE(sad.motion->stars().isHidden());

    WorldMotionRig calm(Mood::calm, 0);
    EXPECT_FALSE(calm.motion->stars().isHidden());
    EXPECT_DOUBLE_EQ(calm.motion->stars().alpha(), 1);
}

TEST(SkyBodies, TheSameEightyStarsEveryTime)
{
    Image stars = SkyBodies::stars();
    EXPECT_EQ(stars, SkyBodies::stars());
    int lit = 0;
    for (int row = 0; row < 512; ++row) {
        for (int x = 0; x < 896; ++x) {
            if (stars.pixel(x, row)[3] == 0)
                continue;
            ++lit;
            EXPECT_LT(row, 332);
        }
    }
    // Stars that fall on the same pixel count once, hence a range instead of exactly eighty.
    EXPECT_GT(lit, 75);
    EXPECT_LE(lit, 80);
}

TEST(SkyBodies, DiscHasARimAndSpots)
{
    Image moon = SkyBodies::disc(10, SkyBodies::moonFill, SkyBodies::moonRim, SkyBodies::moonSpots);
    EXPECT_EQ(moon.pixel(0, 0)[3], 0); // corner
    EXPECT_EQ(moon.pixel(5, 5)[0], SkyBodies::moonFill.r); // centre
    EXPECT_EQ(moon.pixel(0, 5)[0], SkyBodies::moonRim.r); // edge
    // The disc's ten rows run 0...9 from the top, so height 6 is row 9 - 6 = 3.
    EXPECT_EQ(moon.pixel(3, 9 - 6)[0], SkyBodies::moonRim.r); // spot (3, 6) from the bottom
}

TEST(WorldMotion, TintsAtFullNight)
{
    WorldMotionRig world(Mood::calm, 0);
    const auto& planes = world.motion->planes();
    EXPECT_NEAR(planes.sky->colorBlendFactor(), 0.55, 1e-9);
    EXPECT_NEAR(planes.sky->color().red, 0.10, 1e-9);
    EXPECT_NEAR(planes.sky->color().green, 0.14, 1e-9);
    EXPECT_NEAR(planes.sky->color().blue, 0.40, 1e-9);
    EXPECT_NEAR(planes.ground->colorBlendFactor(), 0.35, 1e-9);
    EXPECT_EQ(world.motion->groundTint(), (Tint { planes.ground->color().red, planes.ground->color().green, planes.ground->color().blue, 0.35 }));
    // The far plane's factor lies midway between the sky's 0.55 and the ground's 0.35.
    EXPECT_NEAR(planes.far->colorBlendFactor(), 0.45, 1e-9);
    for (const auto& sprite : world.motion->moodLayer().groundTinted())
        EXPECT_NEAR(sprite->colorBlendFactor(), 0.35, 1e-9);

    // At 12.5 the daylight tint is neutral, so what colours the front plane comes from the mood.
    WorldMotionRig icy(Mood::icy, 12.5);
    EXPECT_NEAR(icy.motion->planes().front->colorBlendFactor(), 0.35, 1e-9);
    EXPECT_NEAR(icy.motion->planes().front->color().blue, 1, 1e-9);
}

TEST(WorldMotion, ReadsTheClockEverySixtySeconds)
{
    WorldMotionRig world(Mood::calm, 12);
    world.clock->hour = 0;
    world.motion->update(59.9);
    EXPECT_DOUBLE_EQ(world.motion->clockMinutes(), 720);
    EXPECT_DOUBLE_EQ(world.motion->nightAmount(), 0);
    // 59.9 + 0.2 passes sixty seconds, and the clock is read again.
    world.motion->update(0.2);
    EXPECT_DOUBLE_EQ(world.motion->clockMinutes(), 0);
    EXPECT_DOUBLE_EQ(world.motion->nightAmount(), 1);
    // The shared clock keeps the sign of a pinned hour; the side view's day runs 0 to 1440 minutes.
    world.clock->hour = -3;
    world.motion->update(60);
    EXPECT_DOUBLE_EQ(world.motion->clockMinutes(), 21 * 60);
}

TEST(WorldMotion, ExtraCloudsShowOnlyWhenSad)
{
    WorldMotionRig world(Mood::calm);
    const auto& clouds = world.motion->clouds();
    ASSERT_EQ(clouds.size(), 8u); // 3 + the middle of 0...3, twice
    std::vector<Point> start;
    for (const auto& cloud : clouds)
        start.push_back(cloud.node->position());
    world.motion->update(2);
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        EXPECT_EQ(clouds[i].node->isHidden(), clouds[i].extra);
        if (clouds[i].extra)
            EXPECT_EQ(clouds[i].node->position(), start[i]);
        else
            EXPECT_EQ(clouds[i].node->position().x, start[i].x - 8); // 4 px/s
    }

    // The third amount brings in the extra clouds, with their alpha equal to it.
    world.motion->setMoodAmounts({ 0, 0, 0.5, 0 });
    world.motion->update(2);
    for (std::size_t i = 4; i < clouds.size(); ++i) {
        EXPECT_FALSE(clouds[i].node->isHidden());
        EXPECT_DOUBLE_EQ(clouds[i].node->alpha(), 0.5);
        // The extra clouds stood still through the first update, so they have moved for two
        // seconds and not four.
        EXPECT_EQ(clouds[i].node->position().x, start[i].x - 8);
    }
}

TEST(WorldMotion, CloudsReenterAtTheRightEdge)
{
    WorldMotionRig world(Mood::calm);
    const auto& cloud = world.motion->clouds().front();
    ASSERT_EQ(cloud.x, 112);
    ASSERT_EQ(cloud.width, 36);
    world.motion->update(37); // x 112 - 148 = -36: not yet below -width
    EXPECT_EQ(cloud.x, -36);
    world.motion->update(0.25); // -37 wraps to -37 + 36 + 896
    EXPECT_EQ(cloud.x, 895);
}

TEST(WorldMotion, NoFlockAtNight)
{
    WorldMotionRig world(Mood::calm, 0);
    ASSERT_EQ(world.motion->nextFlock(), 30);
    world.motion->update(30);
    EXPECT_FALSE(world.motion->flockActive());
    // The wait counts down and is set anew even though the dark kept the flock away; a happy mood
    // halves it below.
    EXPECT_EQ(world.motion->nextFlock(), 135);

    WorldMotionRig happy(Mood::happy, 0);
    happy.motion->update(30);
    EXPECT_EQ(happy.motion->nextFlock(), 67.5);
}

TEST(WorldMotion, AFlockEndsWhenItsLastBirdHasLeft)
{
    WorldMotionRig world(Mood::calm, 12);
    world.motion->update(30);
    ASSERT_TRUE(world.motion->flockActive());
    EXPECT_EQ(world.motion->flockCount(), 5);
    EXPECT_EQ(world.motion->flockDir(), -1); // the coin came up tails: from the right
    // Ten pixels beyond the right edge of the 896 px art.
    EXPECT_EQ(world.motion->flockX(), 906);
    int shown = 0;
    for (const auto& bird : world.motion->birds())
        shown += bird.node->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 5);

    // The trail is 17.5 px (rank 2 and the middle of 0...3): the leader leaves at x -10, the flock at -27.5.
    while (world.motion->flockActive() && world.motion->flockX() > -27)
        world.motion->update(0.05);
    // The leader is now between -27.5 and -27, so the last bird is not yet out; the next step
    // takes it past.
    EXPECT_TRUE(world.motion->flockActive());
    world.motion->update(0.05);
    EXPECT_FALSE(world.motion->flockActive());
    for (const auto& bird : world.motion->birds())
        EXPECT_TRUE(bird.node->isHidden());
    EXPECT_EQ(world.motion->nextFlock(), 135);
}

TEST(WorldMotion, SwayPiecesMoveByWholePixelsAroundTheirRest)
{
    Image front = Image::blank(896, 512);
    test::paint(front, 100, 400, 3, 40, test::leafGreen);
    WorldMotionRig world(Mood::calm, 12, front);
    ASSERT_FALSE(world.motion->sway().empty());
    // Six bands of four rows from row 400 on, the last being 420...423; the rows below are the
    // stem.
    EXPECT_EQ(world.lines.back(), "sway: 1 blobs, 6 nodes, 4 px bands");
    // The strips were cut out of the plane's own texture, or the plant would show twice.
    EXPECT_EQ(world.motion->planes().front->texture()->row(400)[100 * 4 + 3], 0);
    for (int frame = 0; frame < 40; ++frame) {
        world.motion->update(frame == 0 ? 0 : 0.1);
        for (const auto& piece : world.motion->sway()) {
            // Weights do not exceed 1, so a piece strays at most 2 px either way, and rounding
            // keeps the art on whole pixels.
            int expected = int(std::round(2 * piece.weight * std::sin(1.2 * world.motion->time() + 0.15 * piece.waveY + piece.phase)));
            EXPECT_EQ(piece.offset, expected);
            EXPECT_EQ(piece.node->position(), (Point { piece.baseX + expected, piece.baseY }));
            EXPECT_LE(std::abs(piece.offset), 2);
        }
    }

    WorldMotionRig bare(Mood::calm);
    EXPECT_TRUE(bare.motion->sway().empty());
    EXPECT_EQ(bare.lines, std::vector<std::string> { "sway: no plants tall enough in the foreground" });
}

TEST(CloudPicture, ShadedUndersideAndTransparentCorners)
{
    Image cloud = WorldMotion::cloudImage(36);
    ASSERT_EQ(cloud.width, 36);
    ASSERT_EQ(cloud.height, 18);
    EXPECT_EQ(cloud.pixel(0, 0)[3], 0);
    EXPECT_EQ(cloud.pixel(18, 17)[0], 200); // bottom row: shade
    EXPECT_EQ(cloud.pixel(18, 5)[0], 244);
    // Half the width would give 6 rows; a small cloud keeps ten.
    EXPECT_EQ(WorldMotion::cloudImage(12).height, 10);
}

}
}
