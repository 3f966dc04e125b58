/*
 * Drives KestrowAmbience, the node that puts walkers, flags, a fountain, lights and leaves on the
 * campus, without a real clock or real chance. bandCampus() builds the data, and a Life puts the
 * node in a scene with services that read the Life's own fields. A typical test sets those fields,
 * calls deliver(), lets run() tick the node and step the scene, then looks at walkers, children or
 * light layers. Others call single steps such as nextCell() or spawnWalker(), to reach one rule
 * without the rest of a frame.
 */
#include "core/HalfWorld/Kestrow/KestrowAmbience.h"
#include "platform/stage/Scene.h"
#include "tests/support/EvenRandom.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

// A 400 x 200 campus whose footpath is a band of cells along the bottom (rows 45...49).
std::shared_ptr<const KestrowAmbienceData> bandCampus(std::map<std::string, Rect> buildings = {})
{
    // Cells are 4 by 4, so 100 columns and 50 rows cover 400 by 200, and row 45 begins at y 180. A
    // cell's index is row x cols + column. path marks the footpath and pathCells lists the same
    // cells, so keep the two in step.
    KestrowAmbienceData data;
    data.cols = 100;
    data.rows = 50;
    data.path.assign(100 * 50, 0);
    for (int r = 45; r < 50; ++r) {
        for (int c = 0; c < 100; ++c) {
            data.path[std::size_t(r * 100 + c)] = 1;
            data.pathCells.push_back(r * 100 + c);
        }
    }
    data.lamps = { { 50, 190 } };
    data.windows = { { { 20, 20 }, 0 }, { { 30, 20 }, 1 }, { { 40, 20 }, 2 } };
    data.crowns = { { 100, 100 } };
    data.buildings = std::move(buildings);
    return std::make_shared<const KestrowAmbienceData>(std::move(data));
}

// The life node in a scene of its own, on the campus map, every draw halfway through its range.
struct Life {
    test::EvenRandom random { 0.5 };
    double density = 0.6;
    double night = 0;
    double hour = 13;
    int month = 9;
    std::function<std::optional<AmbienceDial::Frames>(std::string_view)> asset;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(Size { 400, 200 });
    std::shared_ptr<KestrowAmbience> node;
    double time = 0;

    explicit Life(bool sorted = false)
    {
        // Each service reads its field when called, so a test may change density or night between
        // two runs. The lambdas capture this, so a Life must not be copied or moved.
        KestrowAmbience::Services services;
        services.density = [this] { return density; };
        services.night = [this] { return night; };
        services.hour = [this] { return hour; };
        services.month = [this] { return month; };
        services.asset = [this](std::string_view id) { return asset ? asset(id) : std::nullopt; };
        services.random = &random;
        node = std::make_shared<KestrowAmbience>(200, sorted, std::move(services));
        node->viewRect = { 0, 0, 400, 200 };
        scene->addChild(node);
    }

    // Frames of 0.05 s for `seconds`.
    void run(double seconds)
    {
        // The first frame falls on the current time and the end is left out: on a new Life,
        // run(0.05) is one frame at 0 and run(30) ticks from 0 to 29.95. time carries on into the
        // next run.
        for (double end = time + seconds; time < end; time += 0.05) {
            node->tick(time);
            scene->step(time);
        }
    }
};

std::size_t sprites(const Node& node, Size size)
{
    return std::size_t(std::count_if(node.children().begin(), node.children().end(), [&](const auto& child) {
        auto sprite = std::dynamic_pointer_cast<SpriteNode>(child);
        return sprite && sprite->size() == size;
    }));
}

TEST(KestrowAmbienceTest, WantedWalkersFollowTheDensity)
{
    struct Case {
        double density;
        int onMap;
        int inWorld;
    };
    // The count is no plain multiple of the density: 0.25 and 0.6 both want 6, and 0.01 wants
    // nobody. The sorted node of the world wants half as many in each case.
    const Case cases[] = { { 0, 0, 0 }, { 0.01, 0, 0 }, { 0.25, 6, 3 }, { 0.6, 6, 3 }, { 1, 8, 4 } };
    Life map(false), world(true);
    for (const Case& c : cases) {
        EXPECT_EQ(map.node->wantedWalkers(c.density), c.onMap) << c.density;
        EXPECT_EQ(world.node->wantedWalkers(c.density), c.inWorld) << c.density;
    }
}

TEST(KestrowAmbienceTest, LightLevelsFollowTheNightAndTheSmallHours)
{
    struct Case {
        double night;
        double hour;
        std::array<double, 4> levels;
    };
    // The last two layers are dimmed in the small hours, 0.9 x 0.35 = 0.315; hour 1 is already
    // inside that span and 5.5 is outside again. The layers do not rise together: at half night
    // the second is at its full 0.9, the third at 0.6 and the fourth still dark.
    const Case cases[] = {
        { 1, 2, { 1, 0.9, 0.315, 0.315 } },
        { 1, 22, { 1, 0.9, 0.9, 0.9 } },
        { 1, 1, { 1, 0.9, 0.315, 0.315 } },
        { 1, 5.5, { 1, 0.9, 0.9, 0.9 } },
        { 0.5, 22, { 0.5, 0.9, 0.6, 0 } },
        { 0, 22, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        std::array<double, 4> levels = KestrowAmbience::lightLevels(c.night, c.hour);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(levels[i], c.levels[i], 1e-9) << c.night << " at " << c.hour << ", layer " << i;
    }
}

TEST(KestrowAmbienceTest, NothingMovesBeforeTheDataArrive)
{
    Life life;
    life.run(30);
    EXPECT_TRUE(life.node->children().empty());
    EXPECT_TRUE(life.node->walkers().empty());
    EXPECT_NEAR(life.node->clock(), 29.95, 1e-6) << "the clock runs on";
}

TEST(KestrowAmbienceTest, WalkersSettleAtTheWantedCountAndLeaveAtDensityZero)
{
    Life life;
    // Only student-walk has an asset here. Its walkers are 8 by 16 and the others 3 by 7, so the
    // size shows which drawing a walker got.
    AmbienceDial::Frames student { { Texture::make(Image::blank(8, 16)) }, 4, { 8, 16 } };
    life.asset = [&](std::string_view id) { return id == "student-walk" ? std::optional(student) : std::nullopt; };
    life.node->deliver(bandCampus());
    life.run(40);
    ASSERT_EQ(life.node->walkers().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const KestrowAmbience::Walker& walker = life.node->walkers()[i];
        EXPECT_EQ(walker.node->size(), i % 2 ? (Size { 3, 7 }) : (Size { 8, 16 })) << "walker " << i << " drawn when the count was odd";
        EXPECT_GE(walker.p.y, 180) << "on the footpath";
    }
    // Takes in all direct children, whatever they are, so the check after the last run is an upper
    // bound, not an exact count.
    const std::size_t birdsAndLeaves = life.node->children().size();

    life.density = 0;
    life.run(1.2);
    for (const auto& walker : life.node->walkers())
        EXPECT_TRUE(walker.leaving);
    life.run(1);
    EXPECT_TRUE(life.node->walkers().empty());
    life.run(60);
    EXPECT_LE(life.node->children().size(), birdsAndLeaves) << "no new birds or leaves";
    EXPECT_TRUE(life.node->walkers().empty());
}

TEST(KestrowAmbienceTest, AWalkerAtADeadEndTurnsBack)
{
    Life life;
    KestrowAmbienceData data;
    data.cols = 20, data.rows = 20;
    data.path.assign(400, 0);
    // Five cells in a row, columns 10 to 14 of row 10. A centre lies at 4 x index + 2, so column
    // 14 is at x 58 and row 10 at y 42.
    for (int c = 10; c <= 14; ++c)
        data.path[std::size_t(10 * 20 + c)] = 1;
    life.node->deliver(std::make_shared<const KestrowAmbienceData>(data));
    KestrowAmbience::Walker walker;
    walker.p = { 4 * 14 + 2, 42 };
    walker.dirX = 1;
    EXPECT_EQ(life.node->nextCell(walker), (Point { 4 * 13 + 2, 42 }));
    EXPECT_EQ(walker.dirX, -1);
    // nextCell() changes the walker's direction but not p, so this call starts from column 14
    // again and now goes straight on to 13.
    EXPECT_EQ(life.node->nextCell(walker), (Point { 4 * 13 + 2, 42 })) << "then walks the way it came";

    // Keeping away from the avatar: no next cell near it, but a dead end still turns back.
    life.node->avoid = Point { 4 * 12 + 2, 42 };
    walker.p = { 4 * 11 + 2, 42 };
    walker.dirX = 1;
    EXPECT_EQ(life.node->nextCell(walker), (Point { 4 * 10 + 2, 42 }));
}

TEST(KestrowAmbienceTest, WalkersKeepAwayFromTheAvatar)
{
    Life life(true);
    life.node->deliver(bandCampus());
    // Every draw lands on the bottom edge's middle: cell (50, 46), centre (202, 186).
    life.node->avoid = Point { 202, 186 + 119 };
    // Distances of 119 and 121 lie on either side of the limit for placing a walker.
    EXPECT_FALSE(life.node->spawnWalker());
    life.node->avoid = Point { 202, 186 + 121 };
    ASSERT_TRUE(life.node->spawnWalker());

    life.node->avoid = Point { 202, 186 + 29 };
    // The step is called without a tick, so nothing else of a frame runs. The ASSERT above makes
    // index 0 valid.
    life.node->stepWalkers(0.05, 4);
    EXPECT_TRUE(life.node->walkers()[0].leaving);
}

TEST(KestrowAmbienceTest, FlagsAndTheFountainStandOnTheirBuildings)
{
    Life life;
    life.node->deliver(bandCampus({ { std::string(KestrowAmbience::chapel), Rect { 100, 900, 60, 40 } },
        { std::string(KestrowAmbience::arena), Rect { 300, 400, 80, 60 } }, { std::string(KestrowAmbience::statue), Rect { 0, 0, 5, 5 } } }));
    std::vector<Point> poles;
    // Poles are known by their size of 1 by 10. No frame has run, so deliver() alone must have
    // built them. The arena's pole stands at the middle, 300 + 80 / 2 = 340, and the chapel's 32
    // in from the left edge, at 132.
    for (const auto& child : life.node->children()) {
        if (auto sprite = std::dynamic_pointer_cast<SpriteNode>(child); sprite && sprite->size() == Size { 1, 10 })
            poles.push_back(sprite->position());
    }
    // Map y down, node y up: the chapel's flag at its fixed map y, the arena's 22 below its top edge.
    EXPECT_EQ(poles, (std::vector<Point> { { 132, 200 - KestrowAmbience::chapelFlagY }, { 340, 200 - 422 } }));
    EXPECT_EQ(sprites(*life.node, { 9, 4 }), 1u) << "the fountain's basin";

    Life bare;
    // These data still hold lamps, windows and a crown, yet deliver() adds no child for them; the
    // lights wait for the first frame.
    bare.node->deliver(bandCampus({ { "Kestrow chapel", Rect { 100, 900, 60, 40 } } }));
    EXPECT_TRUE(bare.node->children().empty()) << "names are matched exactly";
}

TEST(KestrowAmbienceTest, LightsAreBuiltOnTheFirstCheckAndFollowTheNight)
{
    Life life;
    life.night = 1;
    life.hour = 2;
    life.node->deliver(bandCampus());
    // One frame is enough here: new layers start at their level, while the change to day below
    // gets 4 s to fade.
    life.run(0.05);
    const auto& layers = life.node->lightLayers();
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(life.node->lightRect(), (Rect { 0, 0, 400, 200 }));
    const double expected[4] = { 1, 0.9, 0.315, 0.315 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(layers[i]->alpha(), expected[i], 1e-9) << i;

    life.night = 0; // the sky switched off reads as day
    life.run(4);
    for (const auto& layer : layers)
        EXPECT_EQ(layer->alpha(), 0);
    EXPECT_EQ(life.node->lightLayers(), layers) << "the same layers, only faded";
}

TEST(KestrowAmbienceTest, LeavesFallFasterInAutumn)
{
    // Each month gets a new Life because the timer is read right after the first frame, as the
    // full wait: about 0.56 s for month 9 and 1.59 s for month 3.
    auto firstTimer = [](int month) {
        Life life;
        life.month = month;
        life.node->deliver(bandCampus());
        life.run(0.05);
        return life.node->leafTimer();
    };
    // A draw of 1 over density 0.6 times 3 on the map; at 35 % of that rate outside autumn.
    EXPECT_NEAR(firstTimer(9), 1 / 1.8, 1e-9);
    EXPECT_NEAR(firstTimer(3), 1 / (1.8 * 0.35), 1e-9);
}

}
}
