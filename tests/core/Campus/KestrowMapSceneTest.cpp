/*
 * Drives the slow drift of the campus map and the scene that shows it, with time and background
 * work under the test's control. Drift feeds a KestrowMapMotion frame times by hand and reads back
 * the positions of the map sprite and of the ambience, which must move together. The scene tests
 * build a KestrowMapScene over a loaded map, call didMove to lay it out, and drain the queue to
 * let the sway mask arrive. Work holds the clock, queue, pool and loader that both groups share,
 * so it has to outlive whatever uses them.
 */
#include "core/Campus/KestrowMapScene.h"
#include "core/Campus/KestrowMap.h"
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "core/World/Sky/Sky.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/SeededRandom.h"
#include "tests/support/SmallCampus.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

namespace fs = std::filesystem;

// Background work without threads: jobs run when asked, results arrive when the queue drains.
struct Work {
    // The order of the members matters: the queue refers to the clock, the pool to the queue and
    // the loader to the pool. The loader's function returns no folder, so the ambience finds no
    // campus data here.
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    KestrowAmbienceLoader loader { pool, [] { return std::optional<fs::path>(); } };
};

KestrowAmbience::Services lifeDrawingFrom(RandomSource& draws)
{
    KestrowAmbience::Services life;
    // Keeps the address of the caller's random source, which must therefore outlive the ambience.
    life.random = &draws;
    return life;
}

// The motion of a map sprite drawn at `drawn` points, centred in a view of `view` points.
struct Drift {
    // The members that motion uses are declared before it, so they exist when it is built. Its two
    // callbacks capture this, so a Drift must stay where it was made; tests change allowed and
    // placed directly and the motion sees it through them.
    Work work;
    bool allowed = true;
    bool placed = false;
    test::SeededRandom draws { 7 };
    KestrowMapMotion motion { 2436, lifeDrawingFrom(draws), work.loader, { [this] { return allowed; }, [this] { return placed; } } };
    std::shared_ptr<Scene> scene;
    std::shared_ptr<SpriteNode> map = std::make_shared<SpriteNode>();
    double time = 0;

    Drift(Size drawn, Size view)
        : scene(std::make_shared<Scene>(view))
    {
        // Half the difference between view and map centres the sprite. It is negative where the
        // map overhangs: 1135.2 points in a view of 1080 start at -27.6.
        map->setSize(drawn);
        map->setPosition({ (view.width - drawn.width) / 2, (view.height - drawn.height) / 2 });
        scene->addChild(map);
        motion.layout(*scene, map, KestrowMap::defaultSize, drawn.width / KestrowMap::defaultSize.width, view);
    }

    // Frames of 0.1 s up to `until` seconds of clock.
    void runUntil(double until)
    {
        // The time is kept between calls, so a second call goes on with the next frame. The small
        // margin keeps the last frame from being lost to the rounding errors that add up in steps
        // of 0.1.
        for (; time <= until + 1e-9; time += 0.1)
            motion.update(time);
    }
};

TEST(KestrowMapMotionTest, TheDriftReachesHalfTheOverhangAtMost16Points)
{
    struct Case {
        Size drawn;
        Size view;
        Size reach;
    };
    // In the first row 55.2 points hang over; half is 27.6, which the limit cuts to 16. In the
    // third, 10 points of extra width give 5 on each side, below the limit.
    const Case cases[] = {
        { { 1920, 1135.2 }, { 1920, 1080 }, { 0, 16 } },
        { { 2060, 1218 }, { 2060, 1218 }, { 0, 0 } },
        { { 1930, 1080 }, { 1920, 1080 }, { 5, 0 } },
    };
    for (const Case& c : cases) {
        Drift drift(c.drawn, c.view);
        EXPECT_NEAR(drift.motion.reach().width, c.reach.width, 1e-9);
        EXPECT_NEAR(drift.motion.reach().height, c.reach.height, 1e-9);
        // The ambience hangs in the scene beside the map, not under it, so moving the map does not
        // carry it along. Its view rectangle stays in map pixels whatever size the map is drawn
        // at.
        EXPECT_EQ(drift.motion.ambience()->parent(), drift.scene.get());
        EXPECT_EQ(drift.motion.ambience()->viewRect, (Rect { 0, 0, 4120, 2436 }));
    }
}

TEST(KestrowMapMotionTest, MapAndLifeDriftOnWholePointsWithinTheReach)
{
    Drift drift({ 1920, 1135.2 }, { 1920, 1080 });
    const Point base = drift.motion.base();
    drift.runUntil(10);
    EXPECT_NEAR(drift.motion.amount(), 1, 1e-9) << "eased in over 4 s";
    const Point at = drift.map->position();
    EXPECT_EQ(at.x, base.x);
    EXPECT_EQ(std::round(at.y), at.y) << "whole points: the pixels of the picture";
    // At a clock of about 10 s this is 16 * sin(0.25), about 3.96 points. The tolerance of 0.5 is
    // what rounding to whole points can cost.
    EXPECT_NEAR(at.y - base.y, 16 * std::sin(drift.motion.clock() / 40), 0.5);
    EXPECT_EQ(drift.motion.ambience()->position(), at);

    // An equal aspect leaves nothing to drift, though the drift eases in all the same.
    Drift still({ 2060, 1218 }, { 2060, 1218 });
    still.runUntil(10);
    EXPECT_NEAR(still.motion.amount(), 1, 1e-9);
    EXPECT_EQ(still.map->position(), still.motion.base());
}

TEST(KestrowMapMotionTest, PlacedFoldersStillTheMapUntilTheyAreGone)
{
    Drift drift({ 1920, 1135.2 }, { 1920, 1080 });
    drift.runUntil(30);
    ASSERT_NE(drift.map->position(), drift.motion.base());
    drift.placed = true;
    // The marker is set at 30 s, so the fade is over by 36 s at the latest.
    drift.runUntil(36.5); // the next check within 2 s, then a 4 s fade
    EXPECT_EQ(drift.motion.amount(), 0);
    EXPECT_EQ(drift.map->position(), drift.motion.base());
    EXPECT_EQ(drift.motion.ambience()->position(), drift.motion.base());
    drift.runUntil(50);
    EXPECT_EQ(drift.map->position(), drift.motion.base()) << "it stays while the marker stands";

    drift.placed = false;
    // The check falls at 52 s at the latest, which leaves at least 0.3 s of easing in. That is
    // enough for an amount above zero but far from the full 4 s.
    drift.runUntil(52.3);
    EXPECT_GT(drift.motion.amount(), 0) << "moving again within 2 s";
}

TEST(KestrowMapMotionTest, TheUserSettingHoldsTheMapStill)
{
    Drift drift({ 1920, 1135.2 }, { 1920, 1080 });
    drift.allowed = false;
    drift.runUntil(60);
    EXPECT_EQ(drift.motion.amount(), 0);
    EXPECT_EQ(drift.map->position(), drift.motion.base());
}

TEST(KestrowMapMotionTest, AJumpOfTheFrameClockCountsAsATenthOfASecond)
{
    Drift drift({ 1920, 1135.2 }, { 1920, 1080 });
    // The first frame only sets the starting time. The next one, 5 s later, adds no more than 0.1
    // s to the clock.
    drift.motion.update(100);
    drift.motion.update(105);
    EXPECT_NEAR(drift.motion.clock(), 0.1, 1e-12);
    drift.motion.update(104);
    EXPECT_NEAR(drift.motion.clock(), 0.1, 1e-12) << "a step back counts as none";
    drift.map.reset();
    drift.scene.reset();
    // The step back to 104 became the new reference, so this frame adds 0.05 s. Measured from 105
    // it would add nothing. The scene was released too because it holds the map as a child.
    drift.motion.update(104.05);
    EXPECT_NEAR(drift.motion.ambience()->clock(), 0.15, 1e-12) << "the life ticks on without the map";
}

// A 400 x 300 campus with a picture (and so a mask found in it) and a statue.
fs::path writeCampus(const test::TempFolder& temp)
{
    test::SmallCampus campus(400, 300);
    campus.buildings = R"({"image": [400, 300], "buildings": [{"name": "Founders Statue", "x": 20, "y": 20, "w": 4, "h": 4}]})";
    fs::path folder = temp / "kestrow-campus";
    campus.write(folder);
    return folder;
}

std::shared_ptr<KestrowMapScene> makeScene(Work& work, const KestrowMap* map, Size size, bool sky = true)
{
    // The settings hold plain pointers to the map, the pool and the loader. The tests declare
    // those before the scene, so the scene is destroyed first.
    KestrowMapSceneSettings settings;
    settings.map = map;
    settings.skyEnabled = sky;
    settings.pool = &work.pool;
    settings.loader = &work.loader;
    return std::make_shared<KestrowMapScene>(size, std::move(settings));
}

bool hasSky(const Scene& scene)
{
    // Looks at direct children only; a sky nested deeper would not be found.
    for (const auto& child : scene.children()) {
        if (std::dynamic_pointer_cast<Sky>(child))
            return true;
    }
    return false;
}

TEST(KestrowMapSceneTest, ThePictureFillsTheSceneCentredAndSways)
{
    test::TempFolder temp;
    test::CapturedLog log;
    KestrowMap map = KestrowMap::load(writeCampus(temp));
    Work work;
    auto scene = makeScene(work, &map, { 800, 450 });
    scene->didMove();
    // Twice the map's size covers 800 x 450; the 150 points left over are cut evenly.
    EXPECT_EQ(scene->map().size(), (Size { 800, 600 }));
    // The width needs a scale of 2 and the height 1.5; the larger wins, so that no edge stays
    // bare. The map becomes 800 x 600 and starts 75 points below the scene.
    EXPECT_EQ(scene->map().position(), (Point { 0, -75 }));
    ASSERT_TRUE(scene->map().texture());
    // The 400-pixel picture has been scaled to the drawn width rather than left for the sprite to
    // stretch.
    EXPECT_EQ(scene->map().texture()->width(), 800);
    EXPECT_FALSE(scene->map().effect()) << "no sway before the mask is built";
    work.queue.drain();
    EXPECT_TRUE(scene->map().effect());
    EXPECT_TRUE(hasSky(*scene));

    const Texture* drawn = scene->map().texture().get();
    scene->didMove();
    // Comparing addresses shows that the texture was kept, not drawn again with the same content.
    EXPECT_EQ(scene->map().texture().get(), drawn) << "a second layout for the same size does nothing";
    EXPECT_EQ(scene->motion().reach(), (Size { 0, 16 }));
}

TEST(KestrowMapSceneTest, WithoutAPictureTheBackgroundShowsAtTheDefaultMapSize)
{
    test::CapturedLog log;
    KestrowMap map = KestrowMap::load(std::nullopt);
    Work work;
    auto scene = makeScene(work, &map, { 1920, 1080 }, false);
    scene->didMove();
    work.queue.drain();
    EXPECT_FALSE(scene->map().texture());
    EXPECT_FALSE(scene->map().effect());
    EXPECT_EQ(scene->map().color(), KestrowMapScene::background);
    EXPECT_NEAR(scene->map().size().width, 1920, 1e-9);
    EXPECT_NEAR(scene->map().size().height, 2436 * 1920 / 4120.0, 1e-6);
    EXPECT_FALSE(hasSky(*scene)) << "the sky switched off makes no sky";
    // The log was opened before the map was loaded, so this also shows that loading without a
    // folder reports nothing.
    EXPECT_EQ(log.lines, (std::vector<std::string> { "Kestrow ambience: no campus data; staying still." }));
}

}
}
