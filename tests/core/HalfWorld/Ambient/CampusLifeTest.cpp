/*
 * Takes a pre-rendered campus from disk to a running scene and checks that its life is installed,
 * analysed and fed on each frame. The campus is written, loaded and handed to the map, then the
 * plugin adds a life node when the scene is set up. That node has no data until the main queue
 * delivers the analysis, so the queue must be drained before frames can bring out walkers. The
 * last checks compare what the node was given with the scene's own camera and hero.
 */
#include "core/HalfWorld/Ambient/CampusLife.h"
#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Kestrow/KestrowAmbience.h"
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/core/HalfWorld/Ambient/AmbientStage.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SmallCampus.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// The pre-rendered campus world shown by a real top-down scene with the campus life installed: a
// paved 512 x 384 campus (every cell a footpath) seen 320 x 200 at a time.
TEST(CampusLife, TheCampusWorldHasItsLifeSortedAmongItsPropsAndFedEveryFrame)
{
    test::ScopedEnv density(AmbienceSettings::densityVariable, "1");
    test::TempFolder temp;
    test::SmallCampus campus(512, 384);
    // 128 x 96 cells over 512 x 384 pixels makes each cell 4 pixels wide and high.
    campus.pathCells(0, 0, 128, 96);
    campus.write(temp / "kestrow-campus");
    std::shared_ptr<const LoadedBakedWorld> world = LoadedBakedWorld::load(temp / "kestrow-campus");
    ASSERT_TRUE(world);

    VirtualClock clock;
    MainQueue queue { clock };
    // No worker threads: the analysis runs at once and posts its result to the queue.
    WorkerPool pool { queue, 0 };
    KestrowAmbienceLoader loader { pool, [] { return std::nullopt; } };
    // The map picks up its baked world while it is being built, so the source is needed just for
    // that. It is global and is cleared straight after, so that other tests don't get this campus.
    BakedWorld::setSource([world](const WorldSpec&) -> std::shared_ptr<const BakedWorld> { return world; });
    Theme theme { WorldSpec::kestrow() };
    auto map = std::make_shared<WorldMap>(theme);
    BakedWorld::setSource(nullptr);
    ASSERT_TRUE(map->baked);

    std::vector<std::string> debugLines;
    test::SteadyRandom draws;
    HalfWorldSettings settings;
    settings.random = &draws;
    settings.skyEnabled = false;
    // The plugin holds a bare pointer to the loader, which is declared earlier and so outlives the
    // scene.
    settings.plugins = { CampusLife::plugin(&loader) };
    settings.debugLog = [&](std::string_view line) { debugLines.emplace_back(line); };
    auto scene = std::make_shared<HalfWorldScene>(Size { 320, 200 }, theme, map, settings);
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene->didMove();
    for (const std::string& line : debugLines)
        EXPECT_EQ(line.find("campus life"), std::string::npos) << line;

    auto found = std::ranges::find_if(scene->children(), [](const auto& node) { return node->name == KestrowAmbience::nodeName; });
    ASSERT_NE(found, scene->children().end());
    auto* life = dynamic_cast<KestrowAmbience*>(found->get());
    ASSERT_TRUE(life);
    EXPECT_TRUE(life->sorted());
    EXPECT_EQ(life->flipHeight(), 384);
    EXPECT_FALSE(life->data()) << "the campus is analysed beside the main queue";
    // The finished analysis sits in the queue until this call hands it to the node.
    queue.drain();
    ASSERT_TRUE(life->data());

    // Frame times run from 1 to about 20.97, nearly 20 seconds, which leaves the clock check below
    // some room.
    for (int frame = 0; frame < 600; ++frame)
        scene->step(1 + frame / 30.0);
    const Point camera = scene->sceneCamera().node->position();
    // The camera's y grows upwards and the map's downwards. For a camera at (256, 192) the view's
    // top is 292 up, so the rectangle starts at map point (96, 92).
    EXPECT_EQ(life->viewRect, (Rect { camera.x - 160, 384 - (camera.y + 100), 320, 200 }));
    EXPECT_EQ(life->avoid, scene->avatar().pos);
    EXPECT_GT(life->clock(), 19.0) << "ticked with the scene's frame times";
    ASSERT_FALSE(life->walkers().empty());
    for (const KestrowAmbience::Walker& walker : life->walkers())
        EXPECT_EQ(walker.node->zPosition(), walker.p.y) << "depth-sorted by the feet's map row";
}

}
}
