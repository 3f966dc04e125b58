/*
 * Builds whole side view scenes for given screens and checks how WorldScene ties its parts
 * together: the fit of the 896 by 512 art, the walk range, the spending of frame time, cursor
 * samples, errands, sway, the wanted frame rate and a rendered picture. Most tests go through
 * SceneRig, which supplies a fixed noon clock and a pointer the test can move. Time comes in as
 * absolute seconds through update or step, and the first call just sets the starting point. On the
 * laptop screen one art pixel is two points and four device pixels.
 */
#include "core/SideView/Scene/WorldScene.h"

#include "../AvatarFixtures.h"
#include "../GroundImages.h"
#include "PictureFixtures.h"
#include "core/SideView/Ambience/WorldAmbience.h"
#include "core/SideView/Scene/WorldMotion.h"
#include "core/SideView/WorldSource.h"
#include "core/World/Sky/Sky.h"
#include "platform/base/Log.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/ShapeNode.h"
#include "tests/support/EvenRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dioravel {
namespace {

const ScreenGeometry laptop { { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, 2 };

// Clear planes over flat ground, which gives a single surface. With the default front there is no
// plant for WorldMotion to cut. The 896 by 512 size is what the expected numbers in the tests
// count on.
WorldPlanes simpleWorld(Image front = Image::blank(896, 512))
{
    auto blank = std::make_shared<const Image>(Image::blank(896, 512));
    WorldPlanes world;
    world.sky = blank;
    world.far = blank;
    world.front = std::make_shared<const Image>(std::move(front));
    world.ground = std::make_shared<const Image>(test::columnsImage(896, 512, [](int) { return 40; }));
    world.skyTop = { 51, 102, 153, 255 };
    return world;
}

// Settings passed in keep their mood, log and sky switch, but random, clock, density and pointer
// are overwritten here; a test that needs another hour builds its scene directly. scene is
// declared last, so the rig lets go of it before the members it points into, and the pointer
// callback holds this, so the rig must stay in place.
struct SceneRig {
    explicit SceneRig(ScreenGeometry screen = laptop, WorldSceneSettings settings = {}, WorldPlanes world = simpleWorld())
    {
        settings.random = &random;
        // The clock takes the hour as it is now; pointer, in contrast, is read through its
        // callback whenever the scene asks.
        settings.clock = std::make_shared<FixedSkyClock>(hour);
        settings.ambienceDensity = [] { return 1.0; };
        settings.pointer = [this] { return pointer; };
        scene = WorldScene::make(screen, screen.frame.width > 0 ? Size { screen.frame.width, screen.frame.height } : Size {},
            std::move(world), test::placeholderSet(), std::move(settings));
    }

    test::EvenRandom random;
    double hour = 12;
    Point pointer { -5000, -5000 };
    std::shared_ptr<WorldScene> scene;
};

TEST(WorldScene, PixelScaleCoversTheScreenWithWholeDevicePixels)
{
    struct Case {
        double width, height, backing;
        int pixelScale;
    };
    // The scale is the larger of the two device-pixel ratios to the art, rounded up, and at least
    // 1. 1440 by 900 at backing 2 gives 2880 / 896 = 3.2 and 1800 / 512 = 3.5, so 4; 1280 by 800
    // gives 1.43 and 1.56, so 2.
    const Case cases[] = {
        { 1440, 900, 2, 4 },
        { 1920, 1080, 1, 3 },
        { 2560, 1440, 1, 3 },
        { 1280, 800, 1, 2 },
        { 3840, 2160, 1, 5 },
        { 896, 512, 1, 1 },
        { 100, 100, 1, 1 },
        { 0, 0, 1, 1 },
    };
    for (const auto& c : cases) {
        ScreenGeometry screen { { 0, 0, c.width, c.height }, { 0, 0, c.width, c.height }, c.backing };
        EXPECT_EQ(WorldScene::pixelScaleFor(screen), c.pixelScale) << c.width << "x" << c.height << "@" << c.backing;
    }
}

TEST(WorldScene, ArtStandsOnTheBottomEdgeCentred)
{
    SceneRig rig;
    auto& scene = *rig.scene;
    EXPECT_EQ(scene.zoom(), 4);
    EXPECT_DOUBLE_EQ(scene.artScale(), 2);
    EXPECT_EQ(scene.size, (Size { 720, 450 })); // art x 88...808, y 0...450
    EXPECT_EQ(scene.anchorPoint, (Point { 0.5, 0 }));
    EXPECT_EQ(scene.art().position(), (Point { -448, 0 }));
    EXPECT_EQ(scene.backgroundColor, (Color { 0.2, 0.4, 0.6, 1 }));
    EXPECT_EQ(scene.screenRect(), laptop.frame);
}

TEST(WorldScene, WalkRangeIsTheArtOverTheVisibleFrame)
{
    struct Case {
        ScreenGeometry screen;
        double minX, maxX;
    };
    // A margin of 32 art pixels is kept at both ends. On the laptop 88 + 32 = 120 and 808 - 32 =
    // 776; a visible frame starting at 200 points moves the left end by 100 to 220. A visible
    // frame wider than the screen is held to the art, 32...864.
    const Case cases[] = {
        { laptop, 120, 776 },
        { { { 0, 0, 1440, 900 }, { 200, 0, 1240, 875 }, 2 }, 220, 776 },
        { { { 0, 0, 896, 512 }, { 0, 0, 896, 512 }, 1 }, 32, 864 },
        { { { 0, 0, 896, 512 }, { -300, 0, 1500, 512 }, 1 }, 32, 864 },
    };
    for (const auto& c : cases) {
        SceneRig rig(c.screen);
        EXPECT_DOUBLE_EQ(rig.scene->walkMinX(), c.minX);
        EXPECT_DOUBLE_EQ(rig.scene->walkMaxX(), c.maxX);
        EXPECT_DOUBLE_EQ(rig.scene->avatar().minX, c.minX);
        EXPECT_DOUBLE_EQ(rig.scene->avatar().maxX, c.maxX);
    }
}

TEST(WorldScene, FrameTimeIsClampedAndSpentInFixedSteps)
{
    SceneRig rig;
    auto& scene = *rig.scene;
    scene.update(100);
    EXPECT_DOUBLE_EQ(scene.motion()->time(), 0);
    EXPECT_DOUBLE_EQ(scene.accumulator(), 0);

    scene.update(102); // 2 s later counts 0.25 s: fifteen steps, nothing left
    EXPECT_DOUBLE_EQ(scene.motion()->time(), 0.25);
    EXPECT_NEAR(scene.accumulator(), 0, 1e-12);

    scene.update(101); // backwards: nothing
    EXPECT_DOUBLE_EQ(scene.motion()->time(), 0.25);
    scene.update(std::nan("")); // a broken time counts nothing and is forgotten
    // Counted from 101, the time that went backwards: that became the new starting point, while
    // the broken one did not.
    scene.update(101.01);
    EXPECT_NEAR(scene.accumulator(), 0.01, 1e-9);
    // The ambience takes the 0.01 s at once, 0.25 + 0.01, while the motion waits until a full step
    // has gathered.
    EXPECT_NEAR(scene.ambience().time(), 0.26, 1e-9);

    auto& avatar = scene.avatar();
    double motionTime = scene.motion()->time();
    EXPECT_DOUBLE_EQ(avatar.wind, std::sin((avatar.y + test::placeholderSet().bodyHeight * 0.5) * 0.15 + motionTime * 1.2));
}

// The art stands on the screen's bottom edge, so a screen less tall than the art cuts off its top
// rows: a high cloud is drawn whole below the rows shown.
TEST(WorldScene, HighCloudsStayWholeBelowTheScreensTop)
{
    struct Case {
        ScreenGeometry screen;
        double rowsShown;
        bool someLowered; // clouds start 330 to 470 rows up
    };
    // 1080 / 3 = 360 rows show on the second screen, fewer than the height some clouds start at;
    // the laptop's 900 / 2 = 450 leave these clouds room.
    const Case cases[] = {
        { laptop, 450, false },
        { { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1080 }, 1 }, 360, true },
        { { { 0, 0, 896, 512 }, { 0, 0, 896, 512 }, 1 }, 512, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsShown);
        SceneRig rig(c.screen);
        rig.scene->update(100);
        rig.scene->update(100.1);
        int lowered = 0;
        for (const WorldMotion::Cloud& cloud : rig.scene->motion()->clouds()) {
            if (cloud.node->isHidden())
                continue;
            EXPECT_LE(cloud.node->position().y + cloud.node->size().height, c.rowsShown);
            lowered += cloud.node->position().y < cloud.y;
        }
        EXPECT_EQ(lowered > 0, c.someLowered);
    }
}

TEST(WorldScene, SharedSkyOnlyWhenEnabled)
{
    auto skies = [](const WorldScene& scene) {
        int count = 0;
        for (const auto& child : scene.art().children()) {
            if (child->zPosition() == 0.22) {
                ++count;
                EXPECT_EQ(child->contentLayer(), "effects");
            }
        }
        return count;
    };
    EXPECT_EQ(skies(*SceneRig().scene), 1);
    WorldSceneSettings off;
    off.skyEnabled = false;
    EXPECT_EQ(skies(*SceneRig(laptop, off).scene), 0);
}

TEST(WorldScene, PlaceholderWorldUsesTheDefaultAmbience)
{
    SceneRig rig;
    EXPECT_EQ(rig.scene->ambienceSpots().biome, "any");
    EXPECT_EQ(rig.scene->ambienceSpots().particles, std::vector<std::string> { "leaf" });
}

TEST(WorldScene, CursorSamples)
{
    SceneRig rig;
    auto& scene = *rig.scene;
    rig.pointer = { 720, 100 }; // mid screen, low
    CursorSample first = scene.pollCursor(0.1);
    EXPECT_TRUE(first.inside);
    EXPECT_TRUE(first.low);
    // x is 448 + (720 - 720) / 2 and y is 100 / 2; with no sample before it there is no speed.
    EXPECT_DOUBLE_EQ(first.x, 448);
    EXPECT_DOUBLE_EQ(first.y, 50);
    EXPECT_DOUBLE_EQ(first.speed, 0);

    rig.pointer = { 760, 500 }; // 20 art px right, 200 up
    CursorSample moved = scene.pollCursor(0.5);
    EXPECT_FALSE(moved.low);
    EXPECT_DOUBLE_EQ(moved.speed, std::hypot(20, 200) / 0.5);

    rig.pointer = { 2000, 500 }; // off this screen: still carries the last move's speed
    CursorSample left = scene.pollCursor(0.5);
    EXPECT_FALSE(left.inside);
    // (2000 - 720) / 2 = 640 art pixels right of the middle; the position is not held to the art.
    EXPECT_DOUBLE_EQ(left.x, 448 + 640);
    EXPECT_GT(left.speed, 0);
    EXPECT_DOUBLE_EQ(scene.pollCursor(0.5).speed, 0);

    rig.pointer = { 720, 100 };
    CursorSample back = scene.pollCursor(0.5);
    EXPECT_TRUE(back.inside);
    // Coming back counts as a first sample: the leap from outside gives no speed.
    EXPECT_DOUBLE_EQ(back.speed, 0);
    EXPECT_DOUBLE_EQ(scene.pollCursor(0).speed, 0); // no time passed: no speed
}

TEST(WorldScene, ErrandHidesTheAvatarWhileTheWorldMovesOn)
{
    SceneRig rig;
    auto& scene = *rig.scene;
    scene.update(0);
    scene.update(0.1);
    auto& avatar = scene.avatar();
    Point feet = scene.avatarScreenPoint();
    EXPECT_DOUBLE_EQ(feet.x, 720 + (std::round(avatar.x) - 448) * 2);
    EXPECT_DOUBLE_EQ(feet.y, std::round(avatar.y) * 2);

    scene.beginErrand();
    EXPECT_TRUE(scene.errandActive());
    EXPECT_DOUBLE_EQ(avatar.node->alpha(), 0);
    EXPECT_TRUE(avatar.shadow->isHidden());
    double x = avatar.x;
    double motionTime = scene.motion()->time();
    // A speed that would move the avatar if its steps still ran.
    avatar.targetVX = 80;
    // This gap and the next are 0.25 s, just within the limit on one frame, so the full half
    // second reaches the motion while the avatar stays put.
    scene.update(0.35);
    scene.update(0.6);
    EXPECT_DOUBLE_EQ(scene.motion()->time(), motionTime + 0.5);
    EXPECT_DOUBLE_EQ(scene.accumulator(), 0);
    EXPECT_DOUBLE_EQ(avatar.x, x);

    scene.endErrand();
    EXPECT_FALSE(scene.errandActive());
    EXPECT_DOUBLE_EQ(avatar.node->alpha(), 1);
    // The speed set during the errand is dropped, or the avatar would walk off on its return.
    EXPECT_DOUBLE_EQ(avatar.targetVX, 0);
    EXPECT_FALSE(avatar.shadow->isHidden());
    EXPECT_EQ(scene.behaviour().state(), Behaviour::State::idle);

    ErrandSnapshot snapshot = scene.snapshot({ 0, 0, 10, 10 });
    EXPECT_FALSE(snapshot.texture);
    EXPECT_EQ(snapshot.fallback, scene.backgroundColor);
}

// The sway of the planes moves ten times a second: between two frames of one tenth of a second
// it reports nothing changed, so those frames draw none of it.
TEST(WorldScene, FoliageSwayStepsTenTimesASecond)
{
    SceneRig rig(laptop, {}, WorldSource::placeholders());
    ASSERT_FALSE(rig.scene->swaySprites().empty());
    int changedFrames = 0;
    for (const auto& sprite : rig.scene->swaySprites()) {
        const Effect& effect = *sprite->effect();
        ASSERT_TRUE(effect.changes);
        for (int frame = 1; frame < 300; ++frame) {
            double since = (frame - 1) / 30.0;
            double time = frame / 30.0;
            std::vector<Rect> changed;
            effect.changes({ time, TextureSampler(sprite->texture().get(), {}), effect.uniforms, {} }, since, changed);
            // Frame 3 goes from 0.067 to 0.1 s, tenths 0 to 1, a new step; frame 4 ends at 0.133,
            // still tenth 1. Changes are allowed on new steps and not demanded, since a step may
            // leave the picture as it was.
            bool newStep = std::floor(time * 10) != std::floor(since * 10);
            EXPECT_TRUE(changed.empty() || newStep) << "frame " << frame;
            changedFrames += changed.empty() ? 0 : 1;
        }
    }
    // Without this the test would also pass if nothing ever changed.
    EXPECT_GT(changedFrames, 0);
}

// Calm, with the avatar standing, the scene asks its view for the calm rate; anything fast on
// screen takes the view's own rate back.
TEST(WorldScene, AsksForFewerFramesWhileOnlySlowThingsMove)
{
    // Starts the idle state afresh so that the avatar stands, then runs 40 frames at the calm
    // rate. time is a reference: it has to keep rising across calls, as time that goes backwards
    // counts nothing.
    auto settle = [](WorldScene& scene, double& time) {
        scene.behaviour().begin(Behaviour::State::idle, scene.avatar());
        for (int frame = 0; frame < 40; ++frame)
            scene.step(time += 1.0 / WorldScene::calmFramesPerSecond);
    };
    SceneRig rig;
    WorldScene& scene = *rig.scene;
    double time = 0;
    settle(scene, time);
    ASSERT_TRUE(scene.avatar().isStanding());
    EXPECT_EQ(scene.wantedFramesPerSecond, WorldScene::calmFramesPerSecond);

    scene.avatar().takeOff(Avatar::jumpSpeed);
    scene.step(time += 0.05);
    EXPECT_EQ(scene.wantedFramesPerSecond, 0) << "jumping";
    // The jump has to be over before the flock is tried, so that one cause is tested at a time.
    settle(scene, time);
    ASSERT_EQ(scene.wantedFramesPerSecond, WorldScene::calmFramesPerSecond);

    scene.motion()->launchFlock();
    scene.step(time += 0.05);
    EXPECT_EQ(scene.wantedFramesPerSecond, 0) << "bird flock";

    for (Mood mood : { Mood::happy, Mood::sad, Mood::icy }) {
        WorldSceneSettings weather;
        weather.mood = mood;
        SceneRig moody(laptop, weather);
        double at = 0;
        settle(*moody.scene, at);
        EXPECT_EQ(moody.scene->wantedFramesPerSecond, 0) << int(mood);
    }
}

// At the calm rate every slow thing still moves at most one art pixel a frame either way: the
// falling leaves, butterflies, fireflies, clouds, sway pieces and the far plane, by day and by
// night. Moves of many pixels at once are their jumps to a new start or home, at any rate.
TEST(WorldScene, SlowThingsMoveOnePixelAFrameAtTheCalmRate)
{
    // A move beyond this in either direction is taken as a jump to a new start and not measured.
    constexpr double jump = 16;
    for (double hour : { 12.0, 22.0 }) {
        // The ambience draws from the scene's even source too: a butterfly's new home is then where
        // it was, since moving to a new one is a jump at any rate.
        test::EvenRandom random;
        WorldSceneSettings settings;
        settings.random = &random;
        settings.clock = std::make_shared<FixedSkyClock>(hour);
        settings.ambienceDensity = [] { return 1.0; };
        auto made = WorldScene::make(laptop, { laptop.frame.width, laptop.frame.height }, WorldSource::placeholders(),
            test::placeholderSet(), settings);
        WorldScene& scene = *made;
        std::vector<std::pair<const Node*, Point>> last;
        // Shown children of the art by node address; the avatar and its shadow are not among the
        // slow things and are left out.
        auto places = [&] {
            std::vector<std::pair<const Node*, Point>> now;
            for (const auto& child : scene.art().children()) {
                if (child.get() != &*scene.avatar().node && child.get() != &*scene.avatar().shadow && !child->isHidden())
                    now.emplace_back(child.get(), child->position());
            }
            return now;
        };
        int moves = 0;
        for (int frame = 0; frame < 400; ++frame) {
            scene.step(frame / double(WorldScene::calmFramesPerSecond));
            auto now = places();
            for (const auto& [node, place] : now) {
                // A lambda cannot capture a structured binding in C++17, hence the copy.
                const Node* shown = node;
                auto was = std::find_if(last.begin(), last.end(), [shown](const auto& entry) { return entry.first == shown; });
                if (was == last.end())
                    continue;
                double dx = std::abs(place.x - was->second.x);
                double dy = std::abs(place.y - was->second.y);
                if (dx > jump || dy > jump)
                    continue;
                EXPECT_LE(dx, 1) << "hour " << hour << " frame " << frame << " z " << node->zPosition();
                EXPECT_LE(dy, 1) << "hour " << hour << " frame " << frame << " z " << node->zPosition();
                moves += dx > 0 || dy > 0;
            }
            last = std::move(now);
        }
        // More than one move a frame on average, so a still scene cannot pass.
        EXPECT_GT(moves, 400) << hour;
    }
}

TEST(WorldScene, FoliageSwayOnThePlanesThatWorldMotionLeft)
{
    SceneRig plain;
    // With a blank front WorldMotion cuts nothing, so the front plane gets the foliage effect as
    // well; below, its tall plant goes to WorldMotion and one plane is left.
    ASSERT_EQ(plain.scene->swaySprites().size(), 2u);
    for (const auto& sprite : plain.scene->swaySprites())
        EXPECT_TRUE(sprite->effect());

    Image front = Image::blank(896, 512);
    test::paint(front, 100, 400, 3, 40, test::leafGreen);
    std::vector<std::string> lines;
    WorldSceneSettings debug;
    debug.debugLog = [&lines](std::string_view line) { lines.emplace_back(line); };
    SceneRig swayed(laptop, debug, simpleWorld(front));
    ASSERT_EQ(swayed.scene->swaySprites().size(), 1u);
    EXPECT_EQ(swayed.scene->swaySprites().front()->zPosition(), 2);
    auto has = [&](std::string_view text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("foliage sway: front plane already swayed by WorldMotion"));
    EXPECT_TRUE(has("1 surfaces, spawn surface=0 x=" + std::to_string(swayed.scene->ground().spawnX())));
    int surfaceLines = 0;
    for (const auto& child : swayed.scene->art().children())
        surfaceLines += dynamic_cast<const ShapeNode*>(child.get()) && child->zPosition() == 6 ? 1 : 0;
    EXPECT_EQ(surfaceLines, 1);
}

TEST(WorldScene, AvatarTakesTheGroundTint)
{
    WorldSceneSettings settings;
    // SceneRig would replace this clock with its noon one, so the scene is made directly. At
    // midnight the factor is the ground's night value, 0.35.
    settings.clock = std::make_shared<FixedSkyClock>(0);
    test::EvenRandom random;
    settings.random = &random;
    settings.ambienceDensity = [] { return 1.0; };
    auto scene = WorldScene::make(laptop, { 1440, 900 }, simpleWorld(), test::placeholderSet(), settings);
    EXPECT_NEAR(scene->avatar().node->colorBlendFactor(), 0.35, 1e-9);
    EXPECT_EQ(scene->avatar().node->color(), scene->motion()->planes().ground->color());
}

TEST(WorldScene, MissingOrBrokenPlanesShowAsClearArt)
{
    WorldPlanes world = simpleWorld();
    world.front = nullptr;
    // The size is given but there are no pixels, so reading it as a full picture would run past
    // the end.
    world.ground = std::make_shared<const Image>(Image { 896, 512, {} });
    SceneRig rig(laptop, {}, world);
    EXPECT_TRUE(rig.scene->ground().surfaces().empty());
    rig.scene->update(0);
    rig.scene->update(0.1);
    // -1 stands for no surface: the scene runs on without ground to stand on.
    EXPECT_EQ(rig.scene->ground().index(rig.scene->ground().spawnSurface()), -1);
}

TEST(WorldScene, RendersTheSunWhereTheClockPutsIt)
{
    WorldSceneSettings settings;
    settings.clock = std::make_shared<FixedSkyClock>(12.5);
    test::EvenRandom random;
    settings.random = &random;
    // No ambience particles, which could cover the pixels read below.
    settings.ambienceDensity = [] { return 0.0; };
    auto scene = WorldScene::make(laptop, { 1440, 900 }, simpleWorld(), test::placeholderSet(), settings);
    scene->step(0);
    Renderer renderer;
    auto image = renderer.render(*scene, 2880, 1800, scene->zoom());
    ASSERT_TRUE(image.ok());
    // The small sun covers art (442...453, 434...445); art x 448 is the screen's middle and art
    // y 0 its bottom edge, four device pixels an art pixel.
    auto deviceX = [](double artX) { return int((artX - 448) * 4 + 1440); };
    // Art y rises while device rows count downwards, and the - 1 lands on the last device row of
    // the art pixel: y 440 gives 1800 - 1760 - 1 = 39.
    auto deviceY = [](double artY) { return int(1800 - artY * 4) - 1; };
    const std::uint8_t* centre = image->pixel(deviceX(448), deviceY(440));
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 229);
    EXPECT_EQ(centre[2], 138);
    const std::uint8_t* beside = image->pixel(deviceX(420), deviceY(440));
    EXPECT_EQ(beside[0], 51); // the clear sky plane shows the background colour
    EXPECT_EQ(beside[2], 153);
}

}
}
