#include "core/App/DesktopPictureKeeper.h"
#include "core/App/SpacesStore.h"
#include "core/App/WallpaperSnapshot.h"
#include "platform/base/Log.h"
#include "tests/core/App/FakePictureStore.h"
#include "tests/core/App/WallpaperFixture.h"

#include <algorithm>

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
        sync = std::make_shared<WallpaperSnapshot>(queue, keeper, [](std::function<void()> job) { job(); }, [] { });
        WallpaperSnapshot::install(services, sync);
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
    EXPECT_EQ(syncLines(), (Lines { ": saved the fake store", " (start): screen0-a.png 32x20", " (start): screen1-a.png 32x20" }));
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
