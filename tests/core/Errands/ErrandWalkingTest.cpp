/*
 * Tests the runner's single movements without a whole errand around them: the straight walk over
 * the layers, the walk in the world, the way home and the shrinking into a folder. Each test
 * detaches a task on the fixture's queue and moves the clock, then compares the avatar's place or
 * the task's result with what speed and time give. Walks have time limits, and gaps over 40 points
 * between the world's avatar and the layer's are bridged in a straight line; the tests set values
 * on either side of these bounds.
 */
#include "platform/desktop/QuotedPath.h"
#include "tests/core/Errands/ErrandFixture.h"
#include "tests/support/DebugLogging.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace dioravel {
namespace {

using test::ErrandFixture;
using test::FakeWalkerScene;
using test::screenAt;

// Runs the task on the fixture's queue for `seconds`; its result when it ended.
// The task must end within the time: its result is not looked at later.
template<typename T>
std::optional<T> runFor(ErrandFixture& f, Task<T> task, double seconds)
{
    // Shared with the callback, which can then still write to it if it is called after this
    // function has returned. Empty means that the task has not ended in time.
    auto result = std::make_shared<std::optional<T>>();
    std::move(task).detach(f.queue, [result](std::optional<T> value) { *result = value; });
    f.queue.advance(seconds);
    return *result;
}

// A task without a value has nothing to hand back, so this one tells only whether it ended.
bool runFor(ErrandFixture& f, Task<> task, double seconds)
{
    auto ended = std::make_shared<bool>(false);
    std::move(task).detach(f.queue, [ended](bool done) { *ended = done; });
    f.queue.advance(seconds);
    return *ended;
}

TEST(ErrandWalking, AStraightWalkGoesAtItsGaitTimesTheArtScale)
{
    struct Case {
        bool carryClip;
        bool carrying;
        double pointsPerSecond;
    };
    // Art scale 2: running 220 x 2; carrying with a carry clip 80 x 2; without one it runs.
    for (const Case& c : { Case { false, false, 440 }, Case { true, true, 160 }, Case { false, true, 440 } }) {
        ErrandFixture f;
        if (c.carryClip)
            f.avatar.actions[AvatarAction::carry] = test::clip(4, 0, 8);
        f.layers({ screenAt(0, 100000) });
        // 0.496 s is 31 steps of 16 ms.
        auto end = runFor(f, f.runner->bridge({ 0, 100 }, Point { 5000, 100 }, c.carrying, f.runner->overlays, false), 0.496);
        // 5000 points at 440 a second take over 11 s, so the walk must still be under way.
        EXPECT_FALSE(end);
        auto shown = f.shownAvatar();
        ASSERT_TRUE(shown);
        // Drawn one art pixel ahead (running) and on whole art pixels: within 3 points.
        // Give or take one step, and the art pixel ahead.
        EXPECT_NEAR(shown->x, 0.496 * c.pointsPerSecond, 0.016 * c.pointsPerSecond + 3) << c.pointsPerSecond;
    }
}

TEST(ErrandWalking, AStallMovesTheAvatarAtMostATenthOfASecondsWorth)
{
    ErrandFixture f;
    f.layers({ screenAt(0, 100000) });
    std::move(f.runner->bridge({ 0, 100 }, Point { 5000, 100 }, false, f.runner->overlays, false)).detach(f.queue);
    f.queue.advance(0.016);
    double before = f.shownAvatar()->x;
    // Moves the clock without running the steps in between, as a stall would. The late step then
    // counts as 0.1 s, which is 44 points and not the 220 that half a second would give.
    f.clock.set(f.clock.now() + 0.5);
    f.queue.drain();
    EXPECT_NEAR(f.shownAvatar()->x - before, 0.1 * 440, 2.5);
}

TEST(ErrandWalking, ANearlyVerticalWalkKeepsItsFirstFacing)
{
    for (int facing : { 1, -1 }) {
        ErrandFixture f;
        f.layers({ screenAt(0) });
        // Start and goal share the same x, so the walk gives no direction of its own and the
        // facing passed in must last. The sign of the scale is the facing, its size the art scale
        // of 2.
        EXPECT_TRUE(runFor(f, f.runner->goHome(nullptr, { 100, 100 }, { 100, 400 }, facing, f.runner->overlays), 5));
        EXPECT_EQ(f.runner->overlays->overlays()[0]->avatar().xScale(), 2.0 * facing);
    }
}

TEST(ErrandWalking, AWalkThatCannotArriveEndsWithinItsLimit)
{
    // A walk across a huge distance, or one whose start is not a number: snapped to the goal at
    // the limit with one line, so the runner is free again.
    struct Case {
        Point from;
        Point to;
    };
    // A billion points would take weeks even at 440 a second. With NaN the distance is NaN too,
    // and no comparison with it ever says that the goal is near.
    for (const Case& c : { Case { { 0, 0 }, { 1e9, 0 } }, Case { { 0, 0 }, { std::nan(""), 0 } } }) {
        ErrandFixture f;
        f.layers({ screenAt(0) }, 0);
        // The extra second leaves room for the step that notices the limit.
        EXPECT_TRUE(runFor(f, f.runner->goHome(nullptr, c.from, c.to, 1, f.runner->overlays), ErrandRunner::straightWalkLimit + 1));
        EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: the walk over the Desktop took over 60 s; putting the avatar where it was going" }));
    }
}

TEST(ErrandWalking, AnErrandWithArtScaleZeroAndAStartThatIsNoNumberStillEnds)
{
    ErrandFixture f;
    f.layers({ screenAt(0) }, 0);
    auto scene = std::make_shared<test::FakeScene>(Rect { 0, 0, 1000, 800 });
    scene->scale = 0;
    scene->avatar = { std::nan(""), 100 };
    f.runner->scenes = { scene };
    f.host.place("a.txt", { 500, 400 });
    f.runner->start({ "a.txt", { 468, 368, 64, 64 }, f.desktop / "a.txt" }, { 600, 400 });
    // Room for the walks to the item, to the target and home, even if each runs into its limit.
    f.queue.advance(3 * ErrandRunner::straightWalkLimit);
    EXPECT_FALSE(f.runner->busy());
    // Searched for, not compared with the whole list, since walks that reach their limit add lines
    // of their own.
    EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), "moved the icon of " + quotedPath(f.desktop / "a.txt") + " to (600, 400)"),
        f.lines.end());
    EXPECT_EQ(scene->calls, (std::vector<std::string> { "begin", "end" }));
}

TEST(ErrandWalking, TheOverlayCatchesUpOnlyWhenItIsOver40PointsFromTheWorldsAvatar)
{
    struct Case {
        double from;
        bool worldWalks;
    };
    // The world's avatar stands at x = 100. From 140 the gap is exactly 40 and the world walks;
    // from 140.5 it is over 40 and the layer covers the way alone. Both end at the same point, so
    // only the list of walks tells them apart.
    for (const Case& c : { Case { 140, true }, Case { 140.5, false } }) {
        ErrandFixture f;
        f.layers({ screenAt(0) });
        FakeWalkerScene walker({ 0, 0, 1000, 800 }, f.queue);
        auto end = runFor(f, f.runner->walk(walker, Point { 500, 100 }, Point { c.from, 100 }, false, true, f.runner->overlays, false), 10);
        ASSERT_TRUE(end);
        EXPECT_EQ(*end, (Point { 500, 100 }));
        EXPECT_EQ(!walker.walks.empty(), c.worldWalks) << c.from;
    }
}

TEST(ErrandWalking, AnInWorldWalkThatStopsShortBridgesOnlyBeyond40Points)
{
    struct Case {
        Point goal;
        Point stops;
        Point ends;
        std::vector<std::string> lines;
    };
    // Stopping 12 points short is accepted, and the result is where the avatar stopped, not the
    // goal. In the second case 500.9 - 400.2 = 100.7 points are left, so the rest is run straight
    // to the goal; the line cuts the numbers to whole points.
    const Case cases[] {
        { { 500, 300 }, { 488, 300 }, { 488, 300 }, {} },
        { { 500.9, 300.2 }, { 400.2, 300.2 }, { 500.9, 300.2 },
            { "errand: no path on screen reaches (500, 300); running the last 100 pt straight" } },
    };
    // Where a walk falls short is told in a debug run.
    test::DebugLogging debug;
    for (const Case& c : cases) {
        ErrandFixture f;
        f.layers({ screenAt(0) });
        FakeWalkerScene walker({ 0, 0, 1000, 800 }, f.queue);
        walker.arrivesAt = c.stops;
        auto end = runFor(f, f.runner->walk(walker, c.goal, std::nullopt, false, true, f.runner->overlays, false), 10);
        ASSERT_TRUE(end);
        EXPECT_EQ(*end, c.ends);
        EXPECT_EQ(f.lines, c.lines);
    }
}

TEST(ErrandWalking, AnInWorldWalkIsStoppedAfter30Seconds)
{
    ErrandFixture f;
    f.layers({ screenAt(0) });
    FakeWalkerScene walker({ 0, 0, 1000, 800 }, f.queue);
    // The fake world's walk never ends by itself, so only the time limit can stop it.
    walker.arrives = false;
    auto end = std::make_shared<std::optional<Point>>();
    std::move(f.runner->walk(walker, Point { 120, 100 }, std::nullopt, false, true, f.runner->overlays, true))
        .detach(f.queue, [end](std::optional<Point> value) { *end = value; });
    // 29.9 s and then 0.2 s more put the limit of 30 s between the two checks.
    f.queue.advance(29.9);
    EXPECT_FALSE(*end);
    f.queue.advance(0.2);
    EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: the walk took over 30 s; stopping where it is" }));
    EXPECT_EQ(walker.walks.back(), "finish");
    // The world's avatar stood still 20 points away: close enough, nothing bridged.
    EXPECT_EQ(*end, (Point { 100, 100 }));
}

TEST(ErrandWalking, TheGhostShrinksIntoTheFolderIn025Seconds)
{
    ErrandFixture f;
    f.layers({ screenAt(0) }, 1);
    ErrandOverlay& layer = *f.runner->overlays->overlays()[0];
    std::move(f.runner->shrink({ 100, 100 }, { 200, 300 }, f.runner->overlays)).detach(f.queue);
    // 0.128 s is the eighth step: a little past halfway.
    f.queue.advance(0.128);
    // The share of the 0.25 s that has passed: 0.128 / 0.25 = 0.512. Smoothed, it gives e = 0.518,
    // so the ghost is near (151.8, 203.6) with scale 0.586 and alpha 0.482.
    double u = 4 * 0.128;
    double e = u * u * (3 - 2 * u);
    EXPECT_NEAR(layer.ghost().position().x, 100 + 100 * e, 1);
    EXPECT_NEAR(layer.ghost().position().y, 100 + 200 * e, 1);
    EXPECT_NEAR(layer.ghost().xScale(), 1 - 0.8 * e, 1e-9);
    EXPECT_NEAR(layer.ghost().alpha(), 1 - e, 1e-9);
    f.queue.advance(0.2);
    EXPECT_TRUE(layer.ghost().isHidden());
    // Once hidden, the ghost gets its full size and alpha back, so the next use doesn't begin
    // small and invisible.
    EXPECT_EQ(layer.ghost().xScale(), 1);
    EXPECT_EQ(layer.ghost().alpha(), 1);
}

}
}
