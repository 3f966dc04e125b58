/*
 * Drives the half-world scene with made-up frame times and compares positions, poses, notes and
 * log lines with worked-out values. A typical test builds a small map and scene, calls didMove to
 * set it up, writes state straight into the avatar, autopilot or camera, then calls update or one
 * method under test. Preset heroes have to be in place before didMove, which builds the avatar
 * from them. Times passed to update are absolute seconds, so a step is the difference between two
 * calls. Map points count y downward and node positions count it upward, so many expectations flip
 * y through the map's height, 480 for 30 rows of 16.
 */
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Placement/ProceduralRun.h"
#include "core/HalfWorld/Scene/ArcticProps.h"
#include "core/HalfWorld/Scene/AvatarLight.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Scene/PlayerArt.h"
#include "core/World/AvatarSet.h"
#include "tests/core/HalfWorld/Scene/PlainTheme.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/DebugLogging.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace dioravel;
using namespace dioravel::test;

namespace {

// The spawn point is the middle of the map: a tile is 16 units, so half the width is 8 per column.
// A 40 by 30 map is 640 by 480 with its spawn at (320, 240).
std::shared_ptr<WorldMap> field(int cols, int rows)
{
    auto map = std::make_shared<WorldMap>(plainTheme(), 16, cols, rows);
    map->spawn = { 8.0 * cols, 8.0 * rows };
    return map;
}

// Leaves didMove to the test, so that a test can still swap the preset heroes or add to the map
// before the scene is built.
struct SceneFixture {
    explicit SceneFixture(std::shared_ptr<WorldMap> map, Size size = { 160, 120 })
    {
        HalfWorldSettings settings;
        // The settings hold only a pointer, so the random source has to outlive the scene's use of
        // it.
        settings.random = &random;
        scene = std::make_shared<HalfWorldScene>(size, plainTheme(), map, settings);
        scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    }

    // Declared before the scene: members are destroyed in reverse order, so the fixture lets go of
    // the scene while the random source it points to still exists.
    ScriptedRandom random;
    std::shared_ptr<HalfWorldScene> scene;
};

// Follows x through successive frames: walking covers 62 units a second and running 105. A step is
// capped at 0.05 s, so a late frame moves the avatar 3.1 units instead of 62 and cannot throw it
// across the map.
TEST(HalfWorldFrame, TimeStepRulesAndKeyboardSpeeds)
{
    SceneFixture fixture(field(40, 30));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.avatar().pos = { 320, 240 };
    scene.avatar().keys = { 124 }; // right arrow
    scene.update(10); // the first frame moves 1/60 s
    EXPECT_NEAR(scene.avatar().pos.x, 320 + 62.0 / 60, 1e-9);
    scene.update(11); // a second late moves 0.05 s
    EXPECT_NEAR(scene.avatar().pos.x, 320 + 62.0 / 60 + 62 * 0.05, 1e-9);
    scene.avatar().keys = { 2, 56 }; // D with Shift runs
    scene.update(11.05);
    EXPECT_NEAR(scene.avatar().pos.x, 320 + 62.0 / 60 + 62 * 0.05 + 105 * 0.05, 1e-9);
    EXPECT_EQ(scene.avatar().facing, Facing::right);
    // Opposite keys have to leave x exactly as it was, hence the plain equality here instead of a
    // tolerance.
    double x = scene.avatar().pos.x;
    scene.avatar().keys = { 123, 124 }; // left and right cancel
    scene.update(11.1);
    EXPECT_EQ(scene.avatar().pos.x, x);
    // The log is optional and empty until set; one update after that adds exactly one entry.
    scene.frameLog = std::vector<double> {};
    scene.avatar().keys = { 126, 13 }; // up arrow and W
    scene.update(11.125);
    EXPECT_EQ(scene.avatar().facing, Facing::up);
    EXPECT_EQ(scene.frameLog->size(), 1u);
}

// Runs the avatar from the middle of its walking area toward one side for five seconds. At 105
// units a second that is over 500 units, far more than the area holds, so the avatar has to be
// stopped by the edge and not by lack of time.
TEST(HalfWorldFrame, HeldKeysStopAtTheEdgeOfTheShownScreen)
{
    struct Case {
        const char* what;
        std::uint16_t key;
    };
    for (const Case& c : { Case { "up", 126 }, Case { "down", 125 }, Case { "left", 123 }, Case { "right", 124 } }) {
        SCOPED_TRACE(c.what);
        SceneFixture fixture(field(40, 30));
        HalfWorldScene& scene = *fixture.scene;
        scene.didMove();
        // As on the wallpaper: the autopilot on, a still camera showing part of the map.
        scene.autopilot().on = true;
        // A following camera gives no walking bounds, so it has to be still before walkBounds is
        // asked.
        scene.sceneCamera().follow = false;
        scene.sceneCamera().node->setPosition({ 200, 300 });
        std::optional<Rect> bounds = scene.autopilot().walkBounds(false);
        ASSERT_TRUE(bounds);
        scene.avatar().pos = { bounds->midX(), bounds->midY() };
        // Code 56 is Shift: running makes the largest step per frame, 5.25 units, and so the
        // hardest test of the edge.
        scene.avatar().keys = { c.key, 56 };
        for (double time = 1; time < 6; time += 0.05)
            scene.update(time);
        // The area is 140 by 93 here, so the avatar travels about 70 units sideways or 46.5 up or
        // down. The distance asked for below is 0.4 of the shorter side, 37.2, which both
        // directions pass.
        const Point at = scene.avatar().pos;
        EXPECT_GE(at.x, bounds->minX());
        EXPECT_LE(at.x, bounds->maxX());
        EXPECT_GE(at.y, bounds->minY());
        EXPECT_LE(at.y, bounds->maxY());
        // It walked up to the edge, not stopped short.
        EXPECT_GT(std::hypot(at.x - bounds->midX(), at.y - bounds->midY()), 0.4 * std::min(bounds->width, bounds->height));
    }
}

// Shift arrives as a change of flags and not as a key press; the scene keeps it in the same set as
// code 56, and drops it when the flag is gone. Key code 0 is an ordinary key, so it must not be
// read as "no key".
TEST(HalfWorldFrame, KeysFollowDownUpShiftAndFocus)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.keyDown({ 0, false, 0 });
    scene.flagsChanged({ 0, false, KeyEvent::shiftFlag });
    EXPECT_EQ(scene.avatar().keys, (std::set<std::uint16_t> { 0, 56 }));
    scene.keyUp({ 0, false, 0 });
    scene.flagsChanged({ 0, false, 0 });
    EXPECT_TRUE(scene.avatar().keys.empty());
    scene.keyDown({ 125, false, 0 });
    scene.keyDown({ 48, true, 0 }); // a repeated Tab is an ordinary key
    scene.focusLost(); // the key-ups of a window without focus never come
    EXPECT_TRUE(scene.avatar().keys.empty());
}

// Both codes used here, 48 and 8, ask for the next avatar. With a single hero the index stays 0;
// with two it moves to 1 and the name label is shown at full alpha.
TEST(HalfWorldFrame, SwitchingAvatarsNeedsTwo)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.keyDown({ 48, false, 0 });
    EXPECT_EQ(scene.avatar().current, 0u);
    Hero second = Hero::wanderer();
    second.name = "Second";
    // The scene is already set up, so the second hero goes straight into the live list and not
    // into the presets.
    scene.avatar().characters.push_back(second);
    scene.keyDown({ 8, false, 0 });
    EXPECT_EQ(scene.avatar().current, 1u);
    EXPECT_EQ(scene.avatar().nameLabel->text(), "Second");
    EXPECT_EQ(scene.avatar().nameLabel->alpha(), 1);
}

// A hero switched to after the scene was set up stands on the world's own shadow, as the first
// did: in a snowy world, the cold one.
TEST(HalfWorldFrame, SwitchedAvatarsKeepTheWorldsShadow)
{
    Theme snowy = plainTheme();
    snowy.spec.snow = true;
    auto map = std::make_shared<WorldMap>(snowy, 16, 20, 20);
    map->spawn = { 160, 160 };
    SeededRandom random(7);
    HalfWorldSettings settings;
    settings.random = &random;
    auto scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, snowy, map, settings);
    // Two identical heroes, so a difference between the shadows could not come from the hero
    // itself.
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer(), Hero::wanderer() };
    scene->didMove();
    // A copy of the picture taken before the switch. Comparing pictures and not textures lets the
    // switch make a new texture, as long as it looks the same.
    const Image first = scene->avatar().playerShadow->texture()->image();
    scene->avatar().switchCharacter();
    EXPECT_EQ(scene->avatar().playerShadow->texture()->image(), first);
}

// In errand mode with nowhere to go, the held right arrow is ignored, and both the avatar and its
// shadow are out of sight.
TEST(HalfWorldFrame, ErrandWithoutAGoalStandsStill)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.autopilot().on = true;
    scene.setErrand(true);
    scene.avatar().keys = { 124 };
    Point before = scene.avatar().pos;
    scene.update(1);
    EXPECT_EQ(scene.avatar().pos, before);
    EXPECT_EQ(scene.avatar().player->alpha(), 0);
    EXPECT_TRUE(scene.avatar().playerShadow->isHidden());
}

// turnGate takes the wanted move and the frame time and returns the part let through: nothing
// while a turn is showing, the whole move once it ends. The call that starts a turn does not use
// up its own frame time, so 0.1 s is left after it, then 0.05 s, then none, and that last call
// already returns the move.
TEST(HalfWorldTurn, QuickAndAnimatedTurns)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.avatar().facing = Facing::left;
    scene.avatar().lastSide = Facing::left;
    EXPECT_EQ(scene.avatar().turnGate(1, 0, 0.01), (Point { 0, 0 })); // reversing: the front view for 0.1 s
    EXPECT_EQ(scene.avatar().turnShow, Facing::down);
    EXPECT_DOUBLE_EQ(scene.avatar().turnLeft, 0.1);
    scene.avatar().updatePose(true, false);
    EXPECT_DOUBLE_EQ(scene.avatar().player->yScale(), 0.94); // drawn shorter during a quick turn
    scene.avatar().turnGate(1, 0, 0.05);
    EXPECT_EQ(scene.avatar().turnGate(1, 0, 0.05), (Point { 1, 0 })); // moves in the frame the turn ends
    EXPECT_EQ(scene.avatar().facing, Facing::right);
    EXPECT_EQ(scene.avatar().lastSide, Facing::right);

    // From right to up is a quarter turn, so there is no front view in between: the new facing
    // shows at once, and for a shorter time than a reversal.
    scene.avatar().turnGate(0, -1, 0.01); // a quarter turn shows the new facing for 0.06 s
    EXPECT_EQ(scene.avatar().turnShow, Facing::up);
    EXPECT_DOUBLE_EQ(scene.avatar().turnLeft, 0.06);
}

// Each move leans slightly toward the other axis, yet neither starts a turn, so the move passes
// through unchanged. Facing right, 1.2 is within 1.25 times 1; facing down, 1.2 sideways would
// have to exceed 1.25. Without this margin a nearly diagonal walk would flip between two facings.
TEST(HalfWorldTurn, FacingHysteresisKeepsTheCurrentAxis)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.avatar().facing = Facing::right;
    EXPECT_EQ(scene.avatar().turnGate(1, 1.2, 0.01), (Point { 1, 1.2 })); // |dy| <= 1.25 |dx| stays horizontal
    scene.avatar().facing = Facing::down;
    EXPECT_EQ(scene.avatar().turnGate(1.2, 1, 0.01), (Point { 1.2, 1 })); // 1.25 |dy| is not below |dx|
}

// A hero with turn frames holds the turn for frame count over frame rate: 4 frames at 12 a second
// is a third of a second, in place of the 0.06 s of a plain quarter turn. One pixel used four
// times is enough, as the time depends on the count and not on the pictures.
TEST(HalfWorldTurn, AnimatedTurnHoldsForItsFrames)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    Hero hero = Hero::wanderer();
    std::vector<std::uint8_t> pixel { 1, 2, 3, 255 };
    auto frame = Texture::fromStraight(1, 1, pixel);
    hero.turn = Hero::Anim { { frame, frame, frame, frame }, 12, std::nullopt, std::nullopt };
    scene.avatar().presetCharacters = std::vector<Hero> { hero };
    scene.didMove();
    scene.avatar().facing = Facing::down;
    scene.avatar().turnGate(-1, 0, 0.01);
    EXPECT_TRUE(scene.avatar().turnAnimated);
    EXPECT_DOUBLE_EQ(scene.avatar().turnLeft, 4.0 / 12);
}

// Checks the area the autopilot may walk in: there is none while it is off or while the camera
// follows. For a still camera it is the shown view drawn in by 10 at each side, 24 at the top and
// 3 at the bottom, giving x 130 to 270 and y 144 to 237.
TEST(HalfWorldCamera, WalkBoundsInsetsForAWandererOnA16PixelMap)
{
    SceneFixture fixture(field(40, 30));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    EXPECT_EQ(scene.autopilot().walkBounds(false), std::nullopt); // the autopilot is off
    scene.autopilot().on = true;
    scene.sceneCamera().follow = false;
    scene.sceneCamera().node->setPosition({ 200, 300 });
    // View x 120 ... 280, scene y 240 ... 360, so world y 120 ... 240.
    EXPECT_EQ(scene.autopilot().walkBounds(false), (Rect { 130, 144, 140, 93 }));
    // An errand may go nearer the edge than a wander: 2 units from the left instead of 10, and
    // 13.2 from the top instead of 24.
    auto errand = scene.autopilot().walkBounds(true);
    ASSERT_TRUE(errand);
    EXPECT_DOUBLE_EQ(errand->x, 122);
    EXPECT_DOUBLE_EQ(errand->y, 120 + 13.2);
    scene.sceneCamera().follow = true;
    EXPECT_EQ(scene.autopilot().walkBounds(false), std::nullopt);
}

// Map point (20, 460) is scene point (20, 20), near a corner. A camera centred there would show
// space outside the map, so it stops at half the view, (80, 60). The avatar's depth is its map y,
// so whoever stands lower on the map is drawn in front.
TEST(HalfWorldCamera, SnapClampsAndCentresSmallMaps)
{
    SceneFixture wide(field(40, 30));
    wide.scene->didMove();
    wide.scene->avatar().pos = { 20, 460 };
    wide.scene->syncNodes(true);
    EXPECT_EQ(wide.scene->sceneCamera().node->position(), (Point { 80, 60 }));
    EXPECT_EQ(wide.scene->avatar().player->position(), (Point { 20, 20 }));
    EXPECT_EQ(wide.scene->avatar().player->zPosition(), 460);

    // The view is larger than this map both ways, so no camera position can keep it inside; the
    // camera takes the map's middle instead.
    SceneFixture narrow(field(8, 6)); // 128 x 96 under a 160 x 120 view
    narrow.scene->didMove();
    EXPECT_EQ(narrow.scene->sceneCamera().node->position(), (Point { 64, 48 }));
}

TEST(HalfWorldCamera, FollowDeadZoneRoundsToDevicePixels)
{
    SceneFixture fixture(field(40, 30));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.autopilot().on = true;
    scene.sceneCamera().follow = true;
    scene.sceneCamera().pointsPerPixel = 1.5;
    scene.sceneCamera().backingScale = 2; // a device pixel is a third of a scene unit
    scene.sceneCamera().node->setPosition({ 300, 200 });
    scene.avatar().pos = { 200.25, 250 };
    scene.syncNodes(false);
    // x held 16 units from the avatar (0.1 of the width), y 12 (0.1 of the height), on thirds:
    // 216.25 rounds to 216 1/3.
    EXPECT_NEAR(scene.sceneCamera().node->position().x, 216.0 + 1.0 / 3, 1e-9);
    EXPECT_NEAR(scene.sceneCamera().node->position().y, 480 - 250 - 12, 1e-9);
}

// Follows the arctic props from their list into the scene: one sprite and one shadow per item,
// sprites in rising depth, and blockers taken over into the walking grid.
TEST(HalfWorldProps, ArcticListDepthOrderShadowsAndSway)
{
    {
        const WorldPaintContext drawing = WorldPaintContext::of(Theme::arctic().spec);
        auto items = ArcticProps::items(16, drawing);
        ASSERT_EQ(items.size(), 24u);
        EXPECT_EQ(items[0].x, 714);
        EXPECT_EQ(items[0].y, 160);
    }
    HalfWorldScene scene({ 320, 200 }, Theme::arctic());
    scene.avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene.didMove();
    const auto& sprites = scene.props().sprites();
    ASSERT_EQ(sprites.size(), 24u);
    for (std::size_t i = 1; i < sprites.size(); ++i)
        EXPECT_LE(sprites[i - 1]->zPosition(), sprites[i]->zPosition());
    // The crates at 13T + 14 come after the barrel in the list and keep that order at equal depth.
    auto barrel = std::ranges::find_if(sprites, [](const auto& s) { return s->position().x == 23 * 16 + 6; });
    // Sprites are found by x, as they carry no name here. Both iterators point into the same list,
    // so the smaller one is drawn earlier.
    auto crate = std::ranges::find_if(sprites, [](const auto& s) { return s->position().x == 29 * 16 + 8; });
    EXPECT_LT(barrel, crate);
    std::vector<float> phases;
    for (const auto& sprite : sprites) {
        // A phase of zero is passed over. The others step by 1.37 in sprite order, so neighbouring
        // props do not sway together.
        if (sprite->value("a_phase") != 0)
            phases.push_back(sprite->value("a_phase"));
    }
    ASSERT_GE(phases.size(), 2u);
    EXPECT_FLOAT_EQ(phases[0], 1.37f);
    EXPECT_FLOAT_EQ(phases[1], 2.74f);
    int shadows = 0;
    // Shadows are direct children of the scene at depth -5000, below the sprites whatever their
    // row. The comparison counts as 0 or 1 in the sum.
    for (const auto& child : scene.children())
        shadows += child->zPosition() == -5000 && child->contentLayer() == "props";
    EXPECT_EQ(shadows, 24);
    const WorldPaintContext drawing = WorldPaintContext::of(Theme::arctic().spec);
    // An item whose blocker has no width can be walked through and adds nothing to the grid.
    auto blocking = std::ranges::count_if(ArcticProps::items(16, drawing), [](const PlacedItem& item) { return item.art.blocker.w > 0; });
    EXPECT_EQ(scene.grid().blockers.size(), std::size_t(blocking));
}

// didMove can be called again when the scene is presented again. The second call must add no
// nodes, or the ground, props and sky would be there twice.
TEST(HalfWorldScene, PresentingTwiceBuildsOnce)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    std::size_t children = scene.children().size();
    std::size_t cameraChildren = scene.sceneCamera().node->children().size();
    scene.didMove();
    EXPECT_EQ(scene.children().size(), children);
    EXPECT_EQ(scene.sceneCamera().node->children().size(), cameraChildren);
    EXPECT_TRUE(scene.sky);
}

TEST(HalfWorldScene, WithoutPresetOrFolderTheWandererAloneAndOneLine)
{
    // Captures from before the scene exists, so that the whole setup is covered and the single
    // expected line is also proof that no other was written.
    CapturedLog log;
    HalfWorldScene scene({ 160, 120 }, plainTheme(), field(20, 20));
    scene.didMove();
    ASSERT_EQ(scene.avatar().characters.size(), 1u);
    EXPECT_EQ(scene.avatar().characters[0].name, "Wanderer");
    EXPECT_EQ(log.lines, (std::vector<std::string> { "No avatar found (pass --avatar <folder>); playing as the wanderer only." }));
    EXPECT_EQ(scene.ground()->contentLayer(), "ground");
    EXPECT_EQ(scene.avatar().player->contentLayer(), "avatar");
}

// The first two waypoints lie exactly at the avatar, where a direction would be zero divided by
// zero; they have to be skipped before it is worked out. The goal is 3 units off and the step a
// long 0.3 s, so the move is cut to what remains.
TEST(HalfWorldAutopilot, SteerSkipsWaypointsAtTheFeetAndLandsOnTheGoal)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.avatar().pos = { 100, 100 };
    scene.autopilot().path = { { 100, 100 }, { 100, 100 }, { 103, 100 } };
    Point move = scene.autopilot().steer(0.3);
    EXPECT_TRUE(std::isfinite(move.x) && std::isfinite(move.y));
    EXPECT_EQ(move, (Point { 3, 0 })); // the whole remaining distance, no overshoot
    // steer hands back a move, so the test puts the avatar on the goal itself. The next call finds
    // the path finished, clears it and draws the rest time, scripted as 3.
    scene.avatar().pos = { 103, 100 };
    fixture.random.uniformGives(3);
    EXPECT_EQ(scene.autopilot().steer(0.02), (Point { 0, 0 }));
    EXPECT_TRUE(scene.autopilot().path.empty());
    EXPECT_EQ(scene.autopilot().restTime, 3);
}

// The waypoint is straight up, so the wanted velocity is -46.5 in y. Starting from rest, 0.03 s
// closes a quarter of the gap: velocity -11.625, and a move of about -0.349. The second waypoint
// keeps the first from being the goal.
TEST(HalfWorldAutopilot, SteerEasesTowardItsVelocity)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.avatar().pos = { 100, 100 };
    scene.autopilot().path = { { 100, 50 }, { 200, 50 } };
    Point move = scene.autopilot().steer(0.03);
    EXPECT_NEAR(move.y, -46.5 * 0.25 * 0.03, 1e-9); // a quarter of the gap in 0.03 s
    EXPECT_NEAR(scene.autopilot().velocity.y, -46.5 * 0.25, 1e-9);
}

// The rest of 0.01 s runs out within the step of 0.02 s, so this one call plans a new path. The
// scripted values are one whole number and one fraction; 0.5 leaves the avatar walking, and an
// empty script afterwards shows that planning drew exactly these two.
TEST(HalfWorldAutopilot, WanderPlansAPathAndRestsWhenItCannot)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.autopilot().on = true;
    scene.sceneCamera().follow = true;
    scene.avatar().pos = { 40, 40 };
    scene.autopilot().restTime = 0.01;
    fixture.random.uniformIntGives(0).uniformGives(0.5);
    scene.autopilot().steer(0.02);
    EXPECT_FALSE(scene.autopilot().path.empty());
    EXPECT_FALSE(scene.autopilot().run);
    EXPECT_EQ(fixture.random.remaining(), 0u);
}

// Sends errands to open ground, water, a hidden tile and points out of bounds, and checks the goal
// and the note explaining a change. Open ground keeps the exact point asked for; a replaced tile
// gives the centre of the tile used instead.
TEST(HalfWorldErrands, TargetsWithNotes)
{
    auto map = field(20, 20);
    for (int r = 6; r < 9; ++r) {
        for (int c = 10; c < 13; ++c)
            map->tiles[std::size_t(r)][std::size_t(c)] = Tile::water;
    }
    SceneFixture fixture(map);
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    auto open = scene.autopilot().errandTarget({ 40, 40 });
    EXPECT_EQ(open.goal, (Point { 40, 40 }));
    EXPECT_FALSE(open.note);
    // The point lies in tile (11, 7), the middle of the water. The centre of tile (13, 7) is 13
    // times 16 plus 8, or 216, which is 31 units away; tile (9, 7) on the other side would be 33.
    auto wet = scene.autopilot().errandTarget({ 185, 120 });
    EXPECT_EQ(wet.goal, (Point { 216, 120 }));
    EXPECT_EQ(*wet.note, "tile (11, 7) is not walkable (building, water, wall); using (13, 7) beside it");
    // The grid is indexed by row and then column, while the notes print column first, so this is
    // tile (3, 2).
    scene.grid().hiddenTiles[2][3] = true;
    auto hidden = scene.autopilot().errandTarget({ 56, 40 });
    EXPECT_EQ(*hidden.note, "tile (3, 2) is hidden behind something; using (3, 1) beside it");
    auto outside = scene.autopilot().errandTarget({ -30, 40 });
    EXPECT_TRUE(outside.clamped);
    EXPECT_EQ(outside.goal, (Point { 0, 40 }));

    // With the autopilot on and a still camera, the limit is the shown area and no longer the
    // whole map. Its edge still counts as inside; one unit beyond is clamped.
    scene.autopilot().on = true;
    scene.sceneCamera().follow = false;
    auto bounds = *scene.autopilot().walkBounds(true);
    EXPECT_FALSE(scene.autopilot().errandTarget({ bounds.maxX(), bounds.midY() }).clamped);
    EXPECT_TRUE(scene.autopilot().errandTarget({ bounds.maxX() + 1, bounds.midY() }).clamped);
}

// An errand's callback has three ends here: a new walk calls the old one at once, leaving errand
// mode drops it uncalled, and arriving calls it during an update.
TEST(HalfWorldErrands, CallbacksRunOnceAndNotAfterErrandModeEnds)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    // At 2 points per unit this frame matches the 160 by 120 view exactly.
    scene.sceneCamera().screenFrame = { 0, 0, 320, 240 };
    scene.sceneCamera().pointsPerPixel = 2;
    scene.autopilot().on = true;
    fixture.random.uniformGives(2); // the rest after arriving home
    CapturedLog log;
    // Each walk's line is told in a debug run.
    DebugLogging debug;
    scene.beginErrand();
    int first = 0;
    int second = 0;
    scene.errandWalk({ 100, 100 }, true, false, [&] { ++first; });
    EXPECT_TRUE(scene.avatar().carrying);
    scene.errandWalk({ 120, 100 }, false, true, [&] { ++second; });
    EXPECT_EQ(first, 1); // the first walk completes before the second starts
    EXPECT_EQ(second, 0);
    scene.setErrand(false);
    EXPECT_EQ(second, 0); // ending errand mode drops the callback
    EXPECT_EQ(scene.avatar().player->alpha(), 1);
    EXPECT_FALSE(scene.avatar().playerShadow->isHidden());
    EXPECT_EQ(scene.autopilot().restTime, 1);

    int home = 0;
    scene.walkErrandHome(false, [&] { ++home; });
    EXPECT_EQ(scene.autopilot().errandGoal, scene.avatar().pos); // no home stored: where it stands
    // The goal is where the avatar already stands, but the callback comes only from an update, so
    // frames have to run. The limit, just under four seconds, keeps a lost callback from looping
    // forever.
    for (int frame = 1; frame < 120 && home == 0; ++frame)
        scene.update(frame / 30.0);
    EXPECT_EQ(home, 1);
    EXPECT_EQ(log.lines.size(), 2u);
}

// Sets up a half-finished turn first: facing a side has to drop the view being shown, or the
// avatar would go on showing its back. Side 0 gives a pose with side 1, and a picture of zero
// width has no texture.
TEST(HalfWorldErrands, FacingASideAndThePose)
{
    SceneFixture fixture(field(20, 20));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.avatar().turnLeft = 0.05;
    scene.avatar().turnShow = Facing::up;
    scene.faceErrandSide(-1);
    EXPECT_EQ(scene.avatar().facing, Facing::left);
    EXPECT_EQ(scene.avatar().turnShow, std::nullopt);
    EXPECT_EQ(scene.errandPose().side, -1);
    scene.faceErrandSide(0);
    EXPECT_EQ(scene.errandPose().side, 1);
    EXPECT_EQ(scene.snapshot({ 0, 0, 0, 10 }).texture, nullptr);
}

// Halves round away from zero, also below it: 355.5 gives 356, -2.5 gives -3 and 100.5 gives 101.
// Rounding halves to even would print -2 and 100.
TEST(HalfWorldErrands, WalkLineRoundsEveryPoint)
{
    Autopilot::ErrandTarget target { { 100.5, 60 }, 6, 3, true, std::nullopt };
    EXPECT_EQ(Autopilot::errandWalkLine({ 812.4, 355.5 }, { -2.5, 4 }, target, { 1, 2 }),
        "[havrelle] errand: screen (812, 356) map (-3, 4) tile (6, 3) goal map (101, 60) screen (1, 2) clamped into the frame");
}

// The frame's middle is 1440 + 960 by -200 + 540, or (2400, 340), so that screen point has to land
// on the camera's centre, with y flipped. The other points, some outside the frame, go to the map
// and back.
TEST(HalfWorldErrands, ScreenAndMapConvertBothWays)
{
    SceneFixture fixture(field(40, 30));
    HalfWorldScene& scene = *fixture.scene;
    scene.didMove();
    scene.sceneCamera().screenFrame = { 1440, -200, 1920, 1080 };
    scene.sceneCamera().pointsPerPixel = 3;
    EXPECT_EQ(scene.screenToMap({ 2400, 340 }), (Point { scene.sceneCamera().node->position().x, 480 - scene.sceneCamera().node->position().y }));
    std::optional<ScreenGeometry> moved;
    // Reads the variable by reference. While it is empty the stored frame applies; once it is
    // filled below, the new screen's frame and scale replace it without another call to the scene.
    scene.currentScreen = [&] { return moved; };
    for (Point p : { Point { 0, 0 }, Point { 2000.25, 17.5 }, Point { -300, 900 } }) {
        Point back = scene.mapToScreen(scene.screenToMap(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    moved = ScreenGeometry { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 }, 2 };
    Point back = scene.mapToScreen(scene.screenToMap({ 10, 20 }));
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_EQ(scene.screenRect(), (Rect { 0, 0, 1440, 900 }));
}

// The zoom is the larger of two needs. To cover the view, 2560 over 768 is 3.33 and rounds up to
// 4; to keep tiles readable, a tile takes at least 32 points, so 24-pixel tiles need 32/24. When
// the map fits exactly, 3072 over 768 being 4, a following camera gets 5, as at 4 it would have no
// room to move.
TEST(HalfWorldWallpaper, MagnificationExamples)
{
    struct Case {
        Size view;
        Size map;
        int tile;
        bool baked;
        bool follow;
        double zoom;
    };
    const Case cases[] = {
        { { 2560, 1440 }, { 768, 432 }, 16, false, false, 4 },
        { { 2560, 1440 }, { 768, 432 }, 16, false, true, 4 },
        { { 3072, 1728 }, { 768, 432 }, 16, false, false, 4 },
        { { 3072, 1728 }, { 768, 432 }, 16, false, true, 5 },
        { { 100, 100 }, { 1000, 1000 }, 24, false, false, 32.0 / 24 },
        { { 100, 100 }, { 1000, 1000 }, 16, true, false, 2 },
        { { 1440, 900 }, { 2112, 1344 }, 32, false, false, 1 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(HalfWorldWallpaper::magnification(c.view, c.map, c.tile, c.baked, c.follow), c.zoom);
}

// Checks what the factory sets before didMove runs. At 2 points per unit the 1440 by 900 view
// becomes a scene of 720 by 450, and the avatar set arrives as a preset hero named after its id.
TEST(HalfWorldWallpaper, FactorySizesAndConfiguresTheScene)
{
    AvatarSet set;
    set.id = "fox";
    set.cellSize = { 32, 32 };
    std::vector<std::uint8_t> pixel { 1, 2, 3, 255 };
    set.anims[0] = { Texture::fromStraight(1, 1, pixel) };
    ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 }, 2 };
    auto scene = HalfWorldWallpaper::make(screen, { 1440, 900 }, set, Theme::arctic(), {});
    EXPECT_EQ(scene->sceneCamera().pointsPerPixel, 2); // 736 x 512 pixels: at least 2 for 16-pixel tiles
    EXPECT_EQ(scene->size, (Size { 720, 450 }));
    EXPECT_TRUE(scene->autopilot().on);
    EXPECT_FALSE(scene->sceneCamera().follow);
    EXPECT_EQ(scene->sceneCamera().visibleFrame, screen.visibleFrame);
    ASSERT_TRUE(scene->avatar().presetCharacters);
    EXPECT_EQ(scene->avatar().presetCharacters->front().name, "fox");
}

}

namespace {

// Plays 600 frames, 20 seconds, of free wandering. The route is not scripted, so the test asks
// only for what should hold on whatever route is taken: finite positions, some distance covered,
// and an end within a tile of the walking area.
TEST(HalfWorldWallpaper, TheAvatarWandersInsideTheVisibleScreen)
{
    AvatarSet set;
    set.id = "fox";
    set.cellSize = { 16, 24 };
    set.feet = { 8, 22 };
    set.bodyHeight = 22;
    set.bodyWidth = 10;
    std::vector<std::uint8_t> pixels(16 * 24 * 4, 255);
    set.anims[0] = { Texture::fromStraight(16, 24, pixels) };
    ScreenGeometry screen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 }, 2 };
    auto scene = HalfWorldWallpaper::make(screen, { 1440, 900 }, set, Theme::arctic(), {});
    scene->didMove();
    Point start = scene->avatar().pos;
    auto bounds = scene->autopilot().walkBounds(false);
    ASSERT_TRUE(bounds);
    // The largest distance seen in the whole run, as the avatar may be back near its start when
    // the run ends.
    double furthest = 0;
    for (int frame = 1; frame <= 30 * 20; ++frame) {
        scene->step(frame / 30.0);
        furthest = std::max(furthest, std::hypot(scene->avatar().pos.x - start.x, scene->avatar().pos.y - start.y));
        ASSERT_TRUE(std::isfinite(scene->avatar().pos.x) && std::isfinite(scene->avatar().pos.y));
    }
    EXPECT_GT(furthest, 16); // it left its spot at least once in 20 s
    EXPECT_GE(scene->avatar().pos.x, bounds->minX() - 16);
    EXPECT_LE(scene->avatar().pos.x, bounds->maxX() + 16);
    EXPECT_EQ(scene->sceneCamera().node->position(), scene->sceneCamera().floatPosition); // the still camera never moved
}

}

namespace {

// The README's lava isle: two cottages and three street lamps asked for.
WorldSpec lavaIsle()
{
    WorldSpec spec;
    spec.id = "my-lava-isle";
    spec.prompt = "a village by a lava lake";
    // A fixed seed lets the plan worked out in the test and the one made for the wallpaper put the
    // cottages in the same places.
    spec.seed = 7;
    spec.liquid = "lava";
    spec.sea = WorldSpec::SeaSide::west;
    spec.terraces = 1;
    spec.terraceDepth = 8;
    spec.paving = 0.5;
    spec.plaza = true;
    spec.treeCount = 14;
    spec.clutter = 6;
    spec.rocks = 4;
    spec.flowers = 0.3;
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::cottage, 2 }, { WorldSpec::Feature::Kind::streetlamp, 3 } };
    return spec;
}

// Two cottages the world description asks for stand on the upper terrace; the lava strip makes a lower start
// view score higher, but the start view holds the asked cottages when one window can.
TEST(HalfWorldWallpaper, TheStartViewHoldsTheAskedFeatures)
{
    const auto libraryBefore = AssetLibrary::shared();
    AssetLibrary::replaceShared(std::make_shared<AssetLibrary>(std::filesystem::path(DIORAVEL_SOURCE_DIR) / "library"));
    const Theme theme { lavaIsle() };
    std::vector<PlanRun::Claim> cottages;
    double H = 0;
    {
        WorldMap map { theme };
        H = double(map.tile) * map.rows;
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        ProceduralRun run(map, drawing);
        // Replays the planning steps in order up to the features, which add the cottages'
        // footprints. The first two are copied out, as the run and its map end with this block.
        run.reserve();
        run.candidates();
        run.cragLine();
        run.features();
        ASSERT_GE(run.footprints.size(), 2U);
        cottages.assign(run.footprints.begin(), run.footprints.begin() + 2); // the widest come first
    }
    AvatarSet set;
    set.id = "fox";
    set.cellSize = { 16, 24 };
    set.feet = { 8, 22 };
    std::vector<std::uint8_t> pixels(16 * 24 * 4, 255);
    set.anims[0] = { Texture::fromStraight(16, 24, pixels) };
    // Two screen sizes, since the zoom, and with it the part of the map shown, depends on the
    // size.
    for (Size screenSize : { Size { 1920, 1080 }, Size { 3840, 2160 } }) {
        ScreenGeometry screen { { 0, 0, screenSize.width, screenSize.height }, { 0, 0, screenSize.width, screenSize.height }, 1 };
        auto scene = HalfWorldWallpaper::make(screen, screenSize, set, theme, {});
        scene->didMove();
        // This rectangle counts y upward, while footprints are in tiles counted from the top. The
        // checks below therefore multiply by 16 and compare with the map's height minus the view's
        // upper and lower edges.
        const Rect shown = scene->sceneCamera().shownView(scene->size);
        for (const PlanRun::Claim& cottage : cottages) {
            const double tile = 16;
            EXPECT_GE(cottage.x * tile, shown.minX()) << screenSize.width;
            EXPECT_LE((cottage.x + cottage.w) * tile, shown.maxX()) << screenSize.width;
            EXPECT_GE(cottage.y * tile, H - shown.maxY()) << screenSize.width;
            EXPECT_LE((cottage.y + cottage.d) * tile, H - shown.minY()) << screenSize.width;
        }
    }
    AssetLibrary::replaceShared(libraryBefore);
}

}

namespace {

// A night world darkens its avatar; the errand overlay, drawing the avatar above the world,
// gets the very tint the scene's own avatar carries.
TEST(HalfWorldErrands, ThePoseCarriesTheWorldsLightOnTheAvatar)
{
    struct Case {
        const char* prompt;
        LightKind light;
    };
    // The two specs differ only in their prompt, so the words alone decide between night and day
    // light.
    for (const Case& c : { Case { "a moonlit harbour at night", LightKind::night }, Case { "a sunny meadow", LightKind::day } }) {
        WorldSpec spec;
        spec.layout = WorldSpec::Layout::generated;
        spec.seed = 5;
        spec.prompt = c.prompt;
        auto map = std::make_shared<WorldMap>(Theme { spec }, 16, 20, 20);
        map->spawn = { 160, 160 };
        auto scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, Theme { spec }, map, HalfWorldSettings {});
        scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        scene->didMove();
        // The tint in the pose has to equal the one worked out from the light, and its strength
        // the blend factor on the scene's own avatar; otherwise the avatar would change colour on
        // passing to the overlay.
        const Tint tint = scene->errandPose().tint;
        EXPECT_EQ(tint, avatarLight(c.light)) << c.prompt;
        EXPECT_EQ(scene->avatar().player->colorBlendFactor(), tint.f) << c.prompt;
    }
}

}
