/*
 * Checks how KestrowAmbienceLoader turns a campus folder into KestrowAmbienceData and hands it to
 * the callers waiting for it. Small campuses are written to a temporary folder, and a Loading
 * holds the loader with its queue and pool. With no worker threads the work is done inside load(),
 * but callbacks wait until the test drains the main queue. The tests therefore load, drain and
 * then check; only data already kept are handed out without a drain.
 */
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SmallCampus.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

namespace fs = std::filesystem;

// A 64 x 32 campus with a path two cells wide, one crown and one building.
fs::path writeCampus(const test::TempFolder& temp)
{
    test::SmallCampus campus(64, 32);
    campus.pathCells(0, 3, 16, 5);
    campus.crowns = { { 40, 6 } };
    campus.buildings = R"({"buildings": [{"name": "Hall", "x": 20, "y": 4, "w": 8, "h": 6}]})";
    fs::path folder = temp / "kestrow-campus";
    campus.write(folder);
    return folder;
}

// No worker threads: each job runs at once and posts its result to the queue.
struct Loading {
    // The order matters: queue is built from clock, pool from queue and loader from pool, and
    // members are destroyed in reverse. The loader's lambda captures this, so a Loading must stay
    // where it was built. A test may set folder later, and the next lookup sees it.
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    int located = 0;
    std::optional<fs::path> folder;
    KestrowAmbienceLoader loader { pool, [this] {
                                      ++located;
                                      return folder;
                                  } };
};

TEST(KestrowAmbienceLoaderTest, CallersWhoAskDuringALoadAreServedByItInTurn)
{
    test::TempFolder temp;
    Loading loading;
    loading.folder = writeCampus(temp);
    std::vector<int> order;
    loading.loader.load(nullptr, [&](const auto&) { order.push_back(1); });
    loading.loader.load(nullptr, [&](const auto&) { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "called back on the main queue only";
    loading.queue.drain();
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    ASSERT_TRUE(loading.loader.data());
    const KestrowAmbienceData& data = *loading.loader.data();
    // The campus is 64 wide and a cell 4, so a row holds 16 cells.
    EXPECT_EQ(data.cols, 16);
    EXPECT_FALSE(data.pathCells.empty());
    EXPECT_EQ(data.crowns, (std::vector<Point> { { 40, 6 } }));
    EXPECT_EQ(data.buildings.count("Hall"), 1u);

    // Three requests make two lookups: the second joined the load under way, while this one looks
    // again although the data are kept.
    loading.loader.load(nullptr, [&](const auto&) { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 })) << "kept data are handed out at once";
    EXPECT_EQ(loading.located, 2) << "each load looks the folder up";
}

TEST(KestrowAmbienceLoaderTest, AFailedLoadDropsItsCallersAndTheNextRequestTriesAgain)
{
    // An empty spoil means that no folder is given at all. The others damage one file of a
    // complete campus, so each failure has a single cause.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        { "no folder", nullptr },
        { "walk layer missing", [](const fs::path& f) { fs::remove(f / "walk.bin"); } },
        { "depth layer of another size", [](const fs::path& f) { fs::copy_file(f / "walk.bin", f / "depth.bin", fs::copy_options::overwrite_existing); } },
        { "picture missing", [](const fs::path& f) { fs::remove(f / "world.png"); } },
        { "manifest without a width", [](const fs::path& f) { dioravel::testing::writeFile(f / "manifest.json", R"({"height": 32})"); } },
    };
    for (const Case& c : cases) {
        test::TempFolder temp;
        Loading loading;
        if (c.spoil) {
            loading.folder = writeCampus(temp);
            c.spoil(*loading.folder);
        }
        test::CapturedLog log;
        bool called = false;
        loading.loader.load(nullptr, [&](const auto&) { called = true; });
        loading.queue.drain();
        EXPECT_FALSE(called) << c.what;
        EXPECT_FALSE(loading.loader.data()) << c.what;
        // Only the last line is compared, so other lines may come before it.
        EXPECT_EQ(log.lines.back(), "Kestrow ambience: no campus data; staying still.") << c.what;

        // Writing the campus again restores the spoiled file. The loader is the same one, which
        // shows that a failure does not block later loads.
        loading.folder = writeCampus(temp);
        loading.loader.load(nullptr, [&](const auto&) { called = true; });
        loading.queue.drain();
        EXPECT_TRUE(called) << c.what << ": a later request loads anew";
    }
}

TEST(KestrowAmbienceLoaderTest, ALoadedWorldIsAnalysedWithTheBuildingsOfItsFolder)
{
    test::TempFolder temp;
    Loading loading;
    auto world = LoadedBakedWorld::load(writeCampus(temp));
    ASSERT_TRUE(world);
    std::shared_ptr<const KestrowAmbienceData> got;
    test::CapturedLog log;
    loading.loader.load(world, [&](const auto& data) { got = data; });
    loading.queue.drain();
    ASSERT_TRUE(got);
    EXPECT_EQ(loading.located, 0) << "the world's own folder is used";
    EXPECT_EQ(got->buildings.count("Hall"), 1u);
    EXPECT_TRUE(log.lines.empty()) << "nothing printed without HAVRELLE_TIMING";
}

TEST(KestrowAmbienceLoaderTest, TimingIsPrintedWhenAsked)
{
    test::ScopedEnv timing("HAVRELLE_TIMING", "");
    Loading loading;
    test::CapturedLog log;
    // No folder is set, so this load comes to nothing, and the timing is still printed, as the
    // first of two lines.
    loading.loader.load(nullptr, [](const auto&) {});
    loading.queue.drain();
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("kestrow ambience data: ", 0), 0u) << log.lines[0];
    EXPECT_EQ(log.lines[0].substr(log.lines[0].size() - 3), " ms");
}

}
}
