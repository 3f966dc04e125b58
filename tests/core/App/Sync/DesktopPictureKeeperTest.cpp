/*
 * Checks that the desktop pictures a user had come back after the program has shown its own
 * snapshots in their place, through orderly ends, killed runs, two copies at once, unreadable
 * records and failing stores. A run goes start, show, restore: start leaves a backup on disk, show
 * writes to the workspaces of one monitor, and restore puts the pictures back and drops the backup
 * once that has held. All keepers of a test share one in-memory store state and one snapshots
 * folder, so a later keeper meets whatever an earlier one left behind.
 */
#include "core/App/Sync/DesktopPictureKeeper.h"
#include "core/App/Sync/SpacesStore.h"
#include "tests/core/App/Sync/FakePictureStore.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;

// The two differ in file and in style, so comparing whole choices also catches a restore that
// brings back the file but loses the style.
const PictureChoice lake { "/home/u/Pictures/lake.jpg", "5" };
const PictureChoice hills { "/home/u/Pictures/hills.png", "3" };

// A user's store of two monitors, one of them with two workspaces, and keepers over it as the
// runs of the program would make them.
class DesktopPictureKeeperTest : public ::testing::Test {
protected:
    // Each keeper owns a new store object, but all of these point at the same state, so the test
    // can still read and change the entries after handing the store over.
    std::unique_ptr<DesktopPictureKeeper> keeper()
    {
        DesktopPictureKeeper::Stores stores;
        stores.push_back(std::make_unique<FakePictureStore>(state));
        return std::make_unique<DesktopPictureKeeper>(snapshots, std::move(stores));
    }

    std::optional<PictureChoice> at(const std::string& path) const { return state->entries.at(path).choice; }
    fs::path ours(const std::string& name) const { return snapshots / name; }
    bool showsOurs() const { return SpacesStore::holdsOurs(state->entries, snapshots); }
    // The first part of the file name is the fake store's default name.
    fs::path backup() const { return snapshots / "fake.backup.json"; }

    test::TempFolder temp;
    fs::path snapshots = temp / "Havrelle" / "snapshots";
    std::shared_ptr<FakeStoreState> state = std::make_shared<FakeStoreState>(
        PictureEntries { place("A", "0", lake), place("A", "1", lake), place("B", "0", hills) });
};

TEST_F(DesktopPictureKeeperTest, AnOrderlyRunPutsEveryPictureBackAndDropsTheBackup)
{
    auto run = keeper();
    run->start();
    EXPECT_TRUE(fs::exists(backup()));
    run->show("screen0", "A", ours("screen0-a.png"));
    run->show("screen1", "B", ours("screen1-a.png"));
    EXPECT_EQ(at("A/1")->file, ours("screen0-a.png").string());
    EXPECT_EQ(at("B/0")->file, ours("screen1-a.png").string());
    // One line per screen, though monitor A has two workspaces, and only the file is kept, not the
    // style. Unlike the backup, this record outlives restore.
    EXPECT_EQ(readFile(snapshots / "originals.json"),
        "{\n  \"screen0\": \"" + lake.file + "\",\n  \"screen1\": \"" + hills.file + "\"\n}\n");

    run->restore();
    EXPECT_EQ(at("A/0"), lake);
    EXPECT_EQ(at("A/1"), lake);
    EXPECT_EQ(at("B/0"), hills);
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_TRUE(fs::exists(snapshots / "originals.json"));
}

TEST_F(DesktopPictureKeeperTest, ABackupLeftByAKilledRunBringsBackThePicturesFromBeforeIt)
{
    auto killed = keeper();
    killed->start();
    killed->show("screen0", "A", ours("screen0-a.png"));
    killed.reset(); // ended without restore

    auto next = keeper();
    // The store still shows the killed run's snapshot here. Start has to keep the old backup,
    // since a new one would record screen0-a.png as the user's picture.
    next->start();
    next->show("screen0", "A", ours("screen0-b.png"));
    next->restore();
    EXPECT_EQ(at("A/0"), lake);
    EXPECT_EQ(at("A/1"), lake);
    EXPECT_FALSE(showsOurs());
}

TEST_F(DesktopPictureKeeperTest, AStaleBackupNeverOverwritesAPictureChosenSince)
{
    auto killed = keeper();
    killed->start();
    killed->show("screen0", "A", ours("screen0-a.png"));
    killed.reset();
    // Later the user picks another picture everywhere; the old backup is stale now.
    state->entries = { place("A", "0", hills), place("A", "1", hills), place("B", "0", hills) };
    // Clears what the killed run counted, so the zeros below speak for the next keeper alone.
    state->reads = state->writes = 0;

    auto withoutSync = keeper(); // a run without --sync-wallpaper never starts it
    withoutSync->restore();
    EXPECT_EQ(state->writes, 0);
    EXPECT_EQ(state->reads, 0);

    auto next = keeper();
    next->start();
    next->show("screen0", "A", ours("screen0-a.png"));
    next->restore();
    EXPECT_EQ(at("A/0"), hills);
    EXPECT_EQ(at("A/1"), hills);
    EXPECT_FALSE(fs::exists(backup()));
}

TEST_F(DesktopPictureKeeperTest, APictureTheUserSetDuringTheRunStays)
{
    auto run = keeper();
    run->start();
    run->show("screen0", "A", ours("screen0-a.png"));
    // Only one of the monitor's two workspaces changes: restore must decide for each entry,
    // leaving A/0 on hills while A/1 returns to lake.
    state->entries.at("A/0").choice = hills;
    run->restore();
    EXPECT_EQ(at("A/0"), hills);
    EXPECT_EQ(at("A/1"), lake);
}

TEST_F(DesktopPictureKeeperTest, TwoCopiesLeaveTheUsersPicturesWhicheverEndsLast)
{
    auto first = keeper();
    auto second = keeper();
    first->start();
    first->show("screen0", "A", ours("screen0-a.png"));
    second->start();
    second->show("screen0", "A", ours("screen0-b.png"));
    first->restore();
    EXPECT_FALSE(showsOurs());
    EXPECT_FALSE(fs::exists(backup()));
    // The second copy writes on and ends without a backup: the remembered picture serves.
    second->show("screen0", "A", ours("screen0-a.png"));
    second->restore();
    // The remembered picture has a file but no style, so the store's own fill style stands in for
    // the original "5". B/0 was not shown over and keeps its choice whole.
    EXPECT_EQ(at("A/0"), (PictureChoice { lake.file, "fill" }));
    EXPECT_EQ(at("A/1"), (PictureChoice { lake.file, "fill" }));
    EXPECT_EQ(at("B/0"), hills);
}

TEST_F(DesktopPictureKeeperTest, BrokenRecordsAreMovedAsideNotOverwritten)
{
    // Cut-off JSON, valid JSON of the wrong kind, and an object whose entry holds a number for its
    // display.
    for (const char* broken : { "{\"entries\": ", "[1, 2]", "{\"entries\": {\"A/0\": {\"display\": 7}}}" }) {
        SCOPED_TRACE(broken);
        // Otherwise a .corrupt file from the round before could satisfy the checks.
        fs::remove_all(snapshots);
        writeFile(backup(), broken);
        writeFile(snapshots / "originals.json", "not json");
        auto run = keeper();
        run->start();
        EXPECT_EQ(readFile(fs::path(backup().string() + ".corrupt")), broken);
        EXPECT_EQ(readFile(snapshots / "originals.json.corrupt"), "not json");
        EXPECT_TRUE(fs::exists(backup())); // a fresh one
        run->show("screen0", "A", ours("screen0-a.png"));
        run->restore();
        EXPECT_EQ(at("A/0"), lake);
    }
}

TEST_F(DesktopPictureKeeperTest, ARestoreThatDoesNotHoldKeepsTheBackupForTheNextExit)
{
    struct Case {
        const char* what;
        std::function<void(FakeStoreState&)> fault;
    } cases[] = {
        { "the store does not read", [](FakeStoreState& store) { store.readFails = true; } },
        { "the store refuses the write", [](FakeStoreState& store) { store.writeFails = true; } },
        { "the desktop writes its own back",
            [this](FakeStoreState& store) {
                // The write itself succeeds here, so only reading the store again can reveal that
                // A/0 is back on a snapshot.
                store.afterWrite = [this](PictureEntries& entries) {
                    entries.at("A/0").choice = PictureChoice { ours("screen0-a.png").string(), "fill" };
                };
            } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        state->entries = { place("A", "0", lake), place("A", "1", lake), place("B", "0", hills) };
        auto run = keeper();
        run->start();
        run->show("screen0", "A", ours("screen0-a.png"));
        // Set only after start and show have worked, so the fault strikes restore alone.
        one.fault(*state);
        run->restore();
        // The new state assigned below drops the fault and the counters but keeps the entries as
        // the failed restore left them.
        EXPECT_TRUE(fs::exists(backup()));
        *state = FakeStoreState(state->entries);
        auto next = keeper();
        next->start();
        // No show comes before this, so the surviving backup has to be enough to bring the
        // pictures back.
        next->restore();
        EXPECT_FALSE(showsOurs());
        EXPECT_EQ(at("A/1"), lake);
    }
}

}
}
