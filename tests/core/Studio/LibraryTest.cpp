/*
 * Checks which folders become list items and when a change on disk reaches the list. The first
 * test builds a tree in a temporary folder and scans it directly. The second runs a live library
 * on a virtual clock, where delays pass only as the test advances the queue, and it counts the
 * change notices.
 */
#include "core/Studio/Library.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dioravel;
namespace fs = std::filesystem;

namespace {

void manifest(const fs::path& folder, const std::string& text)
{
    fs::create_directories(folder);
    std::ofstream(folder / "manifest.json") << text;
}

TEST(Library, ListsFoldersWithAManifestByName)
{
    test::TempFolder folder;
    fs::path root = folder / "root";
    // Zed has a number for its id and c-broken no readable JSON, so both go by their folder name;
    // a-kind is left out of the worlds for its kind.
    manifest(root / "worlds" / "b-forest", R"({"id":"Forest"})");
    manifest(root / "worlds" / "Zed", R"({"id":5})");
    manifest(root / "worlds" / "a-kind", R"({"kind":"top-down"})");
    manifest(root / "worlds" / "c-broken", "{not json");
    fs::create_directories(root / "worlds" / "no-manifest");
    manifest(root / "avatars" / "fox", R"({"id":"Fox","kind":"any"})");
    manifest(root / "avatars" / "fox-copy", R"({"id":"Fox"})");

    auto names = [](const std::vector<LibraryItem>& items) {
        std::vector<std::string> list;
        for (const LibraryItem& item : items)
            list.push_back(item.name + (item.folder ? " @" + fs::path(*item.folder).filename().string() : ""));
        return list;
    };
    // The order is that of the folder names by byte: "Z" comes before "b", and Forest stands where
    // b-forest does.
    EXPECT_EQ(names(Library::scan(root, Library::List::worlds)),
        (std::vector<std::string> { "Placeholder", "Zed @Zed", "Forest @b-forest", "c-broken @c-broken" }));
    EXPECT_EQ(names(Library::scan(root, Library::List::avatars)),
        (std::vector<std::string> { "Placeholder", "Fox @fox", "Fox @fox-copy" }));
    // A root that does not exist still gives one item rather than a failure.
    EXPECT_EQ(Library::scan(folder / "empty", Library::List::worlds).size(), 1u);
}

TEST(Library, AChangedFolderIsScannedAgainHalfASecondAfterTheLastChange)
{
    test::TempFolder folder;
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool inline_(queue, 0);
    Library library(queue, inline_, folder / "root");
    int published = 0;
    library.onChange([&] { ++published; });
    queue.drain();
    ASSERT_EQ(library.worlds().size(), 1u);
    // The first scan may already have published, so the count starts afresh here.
    published = 0;
    EXPECT_TRUE(fs::is_directory(folder / "root" / "avatars"));

    // The folder's event reaches the queue; the watch settles; the scan comes half a second later.
    auto afterChange = [&] {
        // The event comes from the real file system, not from the virtual clock, so it has to be
        // let in before time is advanced.
        queue.runOnce(2.0);
        queue.advance(FolderWatch::settleDelay);
        queue.advance(Library::refreshDelay - 0.01);
    };
    fs::create_directories(folder / "root" / "worlds" / "meadow");
    afterChange();
    // Only 0.01 s of the delay is left, so 0.02 s carries the clock just past the scan.
    queue.advance(0.02);
    queue.drain();
    EXPECT_EQ(published, 0) << "a folder without a manifest is not listed";
    // It is watched, so its manifest counts once it comes.
    manifest(folder / "root" / "worlds" / "meadow", R"({"id":"Meadow"})");
    afterChange();
    queue.drain();
    EXPECT_EQ(library.worlds().size(), 1u) << "not before the half second is over";
    queue.advance(0.02);
    queue.drain();
    ASSERT_EQ(library.worlds().size(), 2u);
    EXPECT_EQ(library.worlds()[1].name, "Meadow");
    EXPECT_EQ(published, 1);
}

}
