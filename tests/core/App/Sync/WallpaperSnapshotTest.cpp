#include "core/App/Sync/WallpaperSnapshot.h"
#include "core/App/Sync/DesktopPictureKeeper.h"
#include "core/App/Sync/SpacesStore.h"
#include "platform/base/Log.h"
#include "platform/runloop/SerialQueue.h"
#include "tests/core/App/Run/WallpaperFixture.h"
#include "tests/core/App/Sync/FakePictureStore.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include <sys/resource.h>

namespace dioravel::testing {
namespace {

using Lines = std::vector<std::string>;

// The delegate's two headless screens with the sync wired in: its jobs run at once, on the
// virtual clock, against a store in memory.
class WallpaperSnapshotTest : public WallpaperTest {
protected:
    void SetUp() override
    {
        Log::setDebug(true);
        DesktopPictureKeeper::Stores stores;
        stores.push_back(std::make_unique<FakePictureStore>(store));
        keeper = std::make_shared<DesktopPictureKeeper>(snapshots, std::move(stores));
        sync = std::make_shared<WallpaperSnapshot>(
            queue, keeper, [](std::function<void()> job) { job(); }, [] {});
        services.sync = sync.get();
        options.flags.syncWallpaperMode = true;
    }

    // The sync's lines since the last call.
    Lines syncLines()
    {
        Lines lines;
        for (std::size_t at = seen; at < log.lines.size(); ++at) {
            if (log.lines[at].starts_with("[havrelle] wallpaper sync"))
                lines.push_back(log.lines[at].substr(std::string_view("[havrelle] wallpaper sync").size()));
        }
        seen = log.lines.size();
        return lines;
    }

    std::filesystem::path snapshots = folder / "snapshots";
    std::shared_ptr<FakeStoreState> store = std::make_shared<FakeStoreState>(PictureEntries {
        place("headless-0", "0", PictureChoice { "/pics/mine.png", "5" }),
        place("headless-1", "0", PictureChoice { "/pics/mine.png", "5" }) });
    std::shared_ptr<DesktopPictureKeeper> keeper;
    std::shared_ptr<WallpaperSnapshot> sync;
    std::size_t seen = 0;
};

TEST_F(WallpaperSnapshotTest, WritesEveryTenthTickAndSyncsEveryWorkspaceOnceTheRequestsSettle)
{
    launch();
    // The start's write copies what the views' first frames drew.
    EXPECT_EQ(syncLines(), (Lines { ": saved the fake store" }));
    queue.advance(1.0 / View::maxFramesPerSecond);
    EXPECT_EQ(syncLines(), (Lines { " (start): screen0-a.png 32x20", " (start): screen1-a.png 32x20" }));
    EXPECT_EQ(store->entries.at("headless-0/0").choice->file, (snapshots / "screen0-a.png").string());
    EXPECT_EQ(store->entries.at("headless-1/0").choice->file, (snapshots / "screen1-a.png").string());

    queue.advance(WallpaperSnapshot::spacesSyncDelay);
    EXPECT_EQ(syncLines(), (Lines { ": every workspace (forced), 1 workspaces" }));

    // The tenth tick after the start writes the other file of each screen; a workspace change
    // between starts the count again.
    queue.advance(10 - WallpaperSnapshot::spacesSyncDelay);
    EXPECT_EQ(syncLines(), (Lines { " (timer): screen0-b.png 32x20", " (timer): screen1-b.png 32x20" }));
    queue.advance(5);
    sync->writeAll("space change");
    EXPECT_EQ(syncLines(), (Lines { " (space change): screen0-a.png 32x20", " (space change): screen1-a.png 32x20" }));
    queue.advance(9);
    EXPECT_EQ(syncLines(), Lines {}); // unforced, 15.5 s after the last workspace sync
    queue.advance(1);
    EXPECT_EQ(syncLines().size(), 2u);
    // Its workspace sync, unforced, writes nothing.
    queue.advance(WallpaperSnapshot::spacesSyncDelay);
    EXPECT_EQ(syncLines(), Lines {});

    // Three requests within 1.5 s, one of them forcing: one forced sync 1.5 s after the first.
    sync->writeAll("timer");
    queue.advance(0.5);
    sync->writeAll("screens changed");
    queue.advance(0.5);
    sync->writeAll("timer");
    syncLines();
    queue.advance(0.49);
    EXPECT_EQ(syncLines(), Lines {});
    queue.advance(0.01);
    EXPECT_EQ(syncLines(), (Lines { ": every workspace (forced), 1 workspaces" }));

    // Unforced syncs wait for the minute, unless a workspace appeared.
    queue.advance(30);
    EXPECT_EQ(std::ranges::count(syncLines(), std::string(": every workspace (timer), 1 workspaces")), 0);
    queue.advance(40);
    EXPECT_EQ(std::ranges::count(syncLines(), std::string(": every workspace (timer), 1 workspaces")), 1);
    store->entries.insert(place("headless-0", "1", PictureChoice { "/pics/mine.png", "5" }));
    queue.advance(10 + WallpaperSnapshot::spacesSyncDelay);
    EXPECT_EQ(std::ranges::count(syncLines(), std::string(": every workspace (new workspace), 2 workspaces")), 1);
    EXPECT_TRUE(SpacesStore::isOurs(store->entries.at("headless-0/1").choice, snapshots));

    delegate->interrupt();
    EXPECT_EQ(store->entries.at("headless-0/0").choice, (PictureChoice { "/pics/mine.png", "5" }));
    EXPECT_EQ(store->entries.at("headless-0/1").choice, (PictureChoice { "/pics/mine.png", "5" }));
    EXPECT_FALSE(std::filesystem::exists(keeper->backupFile(FakePictureStore(store))));
    // A sync that comes due after the stop does nothing.
    int writes = store->writes;
    queue.advance(60);
    EXPECT_EQ(store->writes, writes);
}

// A monitor is known by its EDID, so it keeps its key wherever it is plugged; without one, by its
// place. The key is pinned: a changed key would orphan the pictures remembered under the old one.
TEST(WallpaperSnapshotKey, AMonitorIsKnownByItsEdidElseByItsPlace)
{
    const std::vector<std::uint8_t> edid { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x10, 0xac, 0x42 };
    std::vector<std::uint8_t> other = edid;
    other.back() = 0x43;
    EXPECT_EQ(WallpaperSnapshot::key({}, 0), "screen0");
    EXPECT_EQ(WallpaperSnapshot::key({}, 3), "screen3");
    const std::string known = WallpaperSnapshot::key(edid, 0);
    EXPECT_TRUE(std::regex_match(known, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << known;
    EXPECT_EQ(known, "8546F855-4B0F-F0DA-31EF-88347F3D98FB");
    EXPECT_EQ(WallpaperSnapshot::key(edid, 2), known);
    EXPECT_NE(WallpaperSnapshot::key(other, 0), known);
}

// Upgrading from a version that keyed monitors by place, after a run of it that never put the
// pictures back: the picture it remembered for "screen0" now belongs to that monitor's EDID key
// (not orphaned under a key no monitor has), and the run ends with none of our snapshots shown.
TEST_F(WallpaperSnapshotTest, PicturesRememberedByPlaceMoveToTheMonitorsEdidKey)
{
    std::filesystem::create_directories(snapshots);
    std::ofstream(snapshots / "originals.json") << R"({"screen0": "/pics/left.png", "screen1": "/pics/right.png"})";
    store->entries = PictureEntries { place("headless-0", "0", PictureChoice { (snapshots / "screen0-b.png").string(), "3" }),
        place("headless-1", "0", PictureChoice { "/pics/right.png", "5" }) };
    const std::vector<std::uint8_t> edid { 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x10, 0xac, 0x42 };
    sync->edidOf = [&](const Screen& screen) { return screen.name == "headless-0" ? edid : std::vector<std::uint8_t> {}; };
    launch();
    queue.advance(1.0 / View::maxFramesPerSecond);
    const std::string known = WallpaperSnapshot::key(edid, 0);
    EXPECT_EQ(store->entries.at("headless-0/0").choice->file, (snapshots / (known + "-a.png")).string());
    EXPECT_EQ(store->entries.at("headless-1/0").choice->file, (snapshots / "screen1-a.png").string());
    EXPECT_EQ(keeper->originals(), (std::map<std::string, std::filesystem::path> { { known, "/pics/left.png" }, { "screen1", "/pics/right.png" } }));
    delegate->interrupt();
    for (const auto& [path, entry] : store->entries)
        EXPECT_FALSE(SpacesStore::isOurs(entry.choice, snapshots)) << path;
    EXPECT_EQ(keeper->originals().at(known), "/pics/left.png");
}

long mainThreadPageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// A sync started while a large screen's view is drawing, with its files made on a thread of
// their own, as in the program. Rendering the view's picture on the main thread, as the first
// write once did, faulted in a fresh screen-sized picture and composed the whole scene there,
// twice over (the next frame redrew everything): a stall of several frames. Now the main thread
// copies the last frame's art into a buffer the sync's thread made, and the picture is the same.
TEST(WallpaperSnapshotFirstWrite, TheMainThreadCopiesTheLastFrameAndTheFileHoldsItsPicture)
{
    test::CapturedLog log;
    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    HeadlessDisplay display { queue, headlessScreens("1920x1080@1") };
    SerialQueue thread(queue, "wallpaper sync test");
    auto keeper = std::make_shared<DesktopPictureKeeper>(folder / "snapshots", DesktopPictureKeeper::Stores());
    WallpaperSnapshot sync(
        queue, keeper, [&](std::function<void()> job) { thread.submit(std::move(job)); },
        [&] { thread.waitIdle(); });
    SceneContent content = [](Scene& scene) {
        scene.addChild(column({ 1, 0, 0, 1 }, 100, 300, 700));
        scene.addChild(column({ 0, 1, 0, 0.5 }, 1500, 200, 1080));
    };
    AppDelegate delegate(display, queue, defaults, LaunchOptions {}, DelegateServices {}, plainScenes(content));
    delegate.applicationDidFinishLaunching();
    View& view = delegate.windows().front()->skView();
    constexpr double frame = 1.0 / View::maxFramesPerSecond;
    queue.advance(2 * frame);
    ASSERT_GT(view.frameCount(), 0u);

    long faultsBefore = mainThreadPageFaults();
    std::uint64_t framesBefore = view.frameCount();
    sync.start(true, delegate.windowsHandle());
    // The buffer comes from the sync's thread; the write waits for it a frame at a time.
    thread.waitIdle();
    queue.advance(frame);
    thread.waitIdle();
    long faults = mainThreadPageFaults() - faultsBefore;
    EXPECT_EQ(view.frameCount(), framesBefore + 1);
    const long picturePages = 1920 * 1080 * 4 / 4096;
    EXPECT_LT(faults, picturePages / 10) << "a picture has " << picturePages << " pages";

    Result<Image> written = ImageIO::read(folder / "snapshots" / "screen0-a.png");
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written == view.render().value());
    sync.stop();
}

TEST_F(WallpaperSnapshotTest, WithoutTheFlagNothingIsWrittenNorAsked)
{
    options.flags.syncWallpaperMode = false;
    launch();
    sync->writeAll("scene swap");
    queue.advance(30);
    delegate->interrupt();
    EXPECT_EQ(store->reads, 0);
    EXPECT_EQ(store->writes, 0);
    EXPECT_FALSE(std::filesystem::exists(snapshots));
}

}
}
