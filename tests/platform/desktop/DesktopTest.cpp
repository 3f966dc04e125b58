/*
 * Checks how a desktop turns a folder's entries into placed icons, and how places, selection and
 * hit tests hold up as entries come and go. The tests change the folder on disk and then call
 * reload, since that call is what makes the desktop look again. Places the user keeps go through a
 * positions file, which several tests write before opening the desktop or read back through a
 * separate store. Calls that place an icon return an error text on failure, so a false result
 * means success.
 */
#include "platform/desktop/Desktop.h"
#include "platform/desktop/IconLayout.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

// One 1000 x 500 screen; the first grid slots are (936, 452), (936, 348), (936, 244).
struct DesktopFixture : ::testing::Test {
    // The positions file lives in a folder apart from the one shown, or it would appear as an icon
    // itself.
    TempFolder desktopFolder;
    TempFolder home;

    // Each call builds a new desktop over the same two folders, so a second call acts as a later
    // run of the program. The screen is captured by copy because the local one is gone when this
    // returns.
    std::unique_ptr<Desktop> open()
    {
        Screen screen { { 0, 0, 1000, 500 }, { 0, 0, 1000, 500 }, 1, "test" };
        return std::make_unique<Desktop>(DesktopFolder(desktopFolder.path()),
            std::make_unique<DesktopPositions>(home / "positions.json"),
            Desktop::Services { [screen] { return std::vector<Screen> { screen }; }, {}, {}, {} });
    }
};

std::vector<std::string> names(const Desktop& desktop)
{
    std::vector<std::string> found;
    for (const IconFrame& frame : desktop.iconFrames())
        found.push_back(frame.name);
    return found;
}

}

TEST_F(DesktopFixture, IconsFollowTheFolderInListingOrder)
{
    writeFile(desktopFolder / "b.txt", "b");
    writeFile(desktopFolder / "a.png", "a");
    std::filesystem::create_directory(desktopFolder / "Docs");
    writeFile(desktopFolder / ".hidden", "h");
    auto desktop = open();
    EXPECT_TRUE(desktop->available());
    EXPECT_EQ(names(*desktop), (std::vector<std::string> { "Docs", "a.png", "b.txt" }));
    EXPECT_EQ(desktop->icons()[0].kind, IconKind::folder);
    EXPECT_EQ(desktop->icons()[1].kind, IconKind::image);
    // The first item listed takes the first grid slot.
    EXPECT_EQ(desktop->iconFrames()[0].frame, IconLayout::frame({ 936, 452 }));

    int heard = 0;
    desktop->addListener([&] { ++heard; });
    std::filesystem::remove(desktopFolder / "a.png");
    desktop->reload();
    // One reload that finds a change calls the listener once.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(names(*desktop), (std::vector<std::string> { "Docs", "b.txt" }));
}

TEST_F(DesktopFixture, HitTestsFindTheTopmostIconUnderThePoint)
{
    writeFile(desktopFolder / "a.txt", "a");
    writeFile(desktopFolder / "b.txt", "b");
    writeFile(desktopFolder / "c.txt", "c");
    auto desktop = open();
    // c is put on a's spot: it is listed later, so it is on top there. The others stay where
    // they were shown.
    ASSERT_FALSE(desktop->setPosition("c.txt", { 936, 452 }));
    EXPECT_EQ(desktop->position("a.txt"), (Point { 936, 452 }));
    EXPECT_EQ(desktop->position("b.txt"), (Point { 936, 348 }));

    struct Case {
        Point point;
        std::optional<std::string> expected;
    };
    // Heights grow upwards: b is centred at 348, so 300 lies 48 points below its centre and still
    // hits, while 283 lies 65 below and misses.
    const Case cases[] = {
        { { 936, 452 }, "c.txt" },
        { { 936, 348 }, "b.txt" },
        // On b's label.
        { { 936, 300 }, "b.txt" },
        // Just below b's label.
        { { 936, 283 }, std::nullopt },
        { { 10, 10 }, std::nullopt },
    };
    for (const Case& test : cases) {
        auto hit = desktop->iconHit(test.point);
        EXPECT_EQ(hit ? std::optional<std::string>(hit->name) : std::nullopt, test.expected)
            << test.point.x << ", " << test.point.y;
        if (hit) {
            EXPECT_EQ(hit->url, desktopFolder / *test.expected);
            EXPECT_EQ(hit->frame, IconLayout::frame(*desktop->position(*test.expected)));
        }
    }
}

TEST_F(DesktopFixture, PositionsAreKeptAcrossRunsAndRefusedForMissingItems)
{
    writeFile(desktopFolder / "a.txt", "a");
    {
        auto desktop = open();
        EXPECT_FALSE(desktop->setPosition("a.txt", { 200.4, 100.6 }));
        EXPECT_EQ(desktop->position("a.txt"), (Point { 200, 101 }));
        // A name with no item is refused with a text that names it, instead of being kept for
        // later.
        auto refused = desktop->setPosition("missing.txt", { 1, 1 });
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find("missing.txt"), std::string::npos);
    }
    // The first desktop is destroyed by now, so the place can only come from the positions file.
    EXPECT_EQ(open()->position("a.txt"), (Point { 200, 101 }));
}

TEST_F(DesktopFixture, SelectionFollowsTheItems)
{
    writeFile(desktopFolder / "a.txt", "a");
    auto desktop = open();
    // Copied before the selection changes, to compare with the value after it.
    std::uint64_t revision = desktop->icons()[0].revision;
    desktop->select("a.txt");
    EXPECT_EQ(desktop->selected(), "a.txt");
    EXPECT_NE(desktop->icons()[0].revision, revision);
    // Selecting a name that has no icon clears the selection rather than leaving a.txt selected.
    desktop->select("nothing.txt");
    EXPECT_EQ(desktop->selected(), std::nullopt);
    desktop->select("a.txt");
    std::filesystem::remove(desktopFolder / "a.txt");
    desktop->reload();
    EXPECT_EQ(desktop->selected(), std::nullopt);
}

TEST_F(DesktopFixture, SortingTwelveFilesPlacesEachFolderByItsFilesAndMovesNoIconThatStays)
{
    // Each kind sits in a column of its own, kept there by the user: text on the right, images in
    // the middle, music on the left.
    const Rect area { 0, 0, 1000, 500 };
    const std::map<std::string, std::size_t> firstSlot { { ".txt", 0 }, { ".png", 24 }, { ".mp3", 36 } };
    const std::vector<std::string> files { "a.txt", "b.png", "c.mp3", "d.txt", "e.png", "f.mp3", "g.txt", "h.png", "i.mp3",
        "j.txt", "k.png", "l.mp3" };
    std::map<std::string, Point> seeded;
    for (std::size_t i = 0; i < files.size(); ++i) {
        writeFile(desktopFolder / files[i], files[i]);
        // The kinds alternate, so i / 3 counts the files of one kind: d.txt has i = 3 and takes
        // slot 0 + 1, l.mp3 has i = 11 and takes slot 36 + 3.
        seeded.emplace(files[i], IconLayout::slot(area, firstSlot.at(std::filesystem::path(files[i]).extension().string()) + i / 3));
    }
    ASSERT_TRUE(DesktopPositions(home / "positions.json").set(seeded));
    // This item has no kept place, so the file starts with 12 entries for 13 icons.
    writeFile(desktopFolder / "zz notes", "kept");
    auto desktop = open();
    // Holds the place where each name was first seen and is never updated, so slow drift over
    // several steps is caught too.
    std::map<std::string, Point> shown;
    auto expectNoneMoved = [&](const std::string& step) {
        for (const DesktopIcon& icon : desktop->icons()) {
            // For a name already present emplace changes nothing and returns the old entry; a new
            // icon is compared with itself and passes.
            auto [was, added] = shown.emplace(icon.name, icon.centre);
            EXPECT_EQ(was->second, icon.centre) << icon.name << " moved at " << step;
            for (const DesktopIcon& other : desktop->icons()) {
                // A full cell along one axis is enough: (936, 452) and (936, 348) share a column
                // and are apart by height alone.
                bool apart = std::abs(other.centre.x - icon.centre.x) >= IconLayout::cellWidth
                    || std::abs(other.centre.y - icon.centre.y) >= IconLayout::cellHeight;
                EXPECT_TRUE(other.name == icon.name || apart) << icon.name << " on " << other.name << " at " << step;
            }
        }
        // Once items come and go the positions file holds every shown icon, and nothing for items
        // that are gone; until then it holds what the user kept.
        std::map<std::string, Point> kept = DesktopPositions(home / "positions.json").all();
        EXPECT_EQ(kept.size(), step == "the start" ? seeded.size() : desktop->icons().size()) << step;
        for (const auto& [name, place] : kept)
            EXPECT_EQ(desktop->position(name), place) << name << " at " << step;
    };
    expectNoneMoved("the start");
    // Folders are made as their first file is taken and placed, as the sort does, near the centre
    // of the files of their kind.
    const std::map<std::string, std::string> folderOf { { ".txt", "Docs" }, { ".png", "Images" }, { ".mp3", "Music" } };
    auto kindOf = [](const std::string& name) { return std::filesystem::path(name).extension().string(); };
    for (const std::string& file : files) {
        std::filesystem::path folder = desktopFolder / folderOf.at(kindOf(file));
        // True only when the folder is new, so this block runs once for each kind, at its first
        // file.
        if (std::filesystem::create_directory(folder)) {
            Point sum;
            double count = 0;
            // The file is moved only after this, so at least one icon matches and count is never
            // zero. Folders have no extension and do not enter the average.
            for (const DesktopIcon& icon : desktop->icons()) {
                if (kindOf(icon.name) == kindOf(file)) {
                    sum = sum + icon.centre;
                    ++count;
                }
            }
            // No reload comes first: placeNear itself has to take in the folder just made on disk.
            ASSERT_FALSE(desktop->placeNear(folder.filename().string(), { sum.x / count, sum.y / count }));
            Point placed = *desktop->position(folder.filename().string());
            // Measured against the places the files started from, at most one cell away on both
            // axes.
            bool besideItsFiles = std::any_of(files.begin(), files.end(), [&](const std::string& other) {
                return kindOf(other) == kindOf(file) && std::abs(seeded.at(other).x - placed.x) <= IconLayout::cellWidth
                    && std::abs(seeded.at(other).y - placed.y) <= IconLayout::cellHeight;
            });
            EXPECT_TRUE(besideItsFiles) << folder.filename() << " at " << placed.x << ", " << placed.y;
            expectNoneMoved("making " + folder.filename().string());
        }
        std::filesystem::rename(desktopFolder / file, folder / file);
        desktop->reload();
        expectNoneMoved("moving " + file);
    }
    EXPECT_EQ(names(*desktop), (std::vector<std::string> { "Docs", "Images", "Music", "zz notes" }));
}

TEST_F(DesktopFixture, KeptPlacesOffEveryScreenComeOnTheMainOneAndThoseOfGoneItemsAreDropped)
{
    writeFile(desktopFolder / "far.txt", "far");
    writeFile(desktopFolder / "near.txt", "near");
    ASSERT_TRUE(DesktopPositions(home / "positions.json")
                    .set({ { "far.txt", { 2800, 1700 } }, { "near.txt", { 500, 250 } }, { "gone.txt", { 100, 100 } } }));
    auto desktop = open();
    // (2800, 1700) lies outside the 1000 x 500 screen, so the icon gets the first slot.
    EXPECT_EQ(desktop->position("far.txt"), (Point { 936, 452 }));
    EXPECT_EQ(desktop->position("near.txt"), (Point { 500, 250 }));
    // Opening alone must have rewritten the file, as nothing here sets a position.
    std::map<std::string, Point> kept = DesktopPositions(home / "positions.json").all();
    EXPECT_EQ(kept, (std::map<std::string, Point> { { "far.txt", { 936, 452 } }, { "near.txt", { 500, 250 } } }));
}

// A scale going from 1 to 2 halves the screen in points: the icons the grid put on its right half,
// whose places were never kept, come back onto it, each on a spot of its own.
TEST_F(DesktopFixture, AScaleChangeBringsEveryIconBackOntoTheShrunkenScreen)
{
    for (const char* name : { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt" })
        writeFile(desktopFolder / name, name);
    // Captured by reference below, unlike in the fixture, so that assigning to it later changes
    // what the desktop is told on its next reload.
    Screen screen { { 0, 0, 2000, 1000 }, { 0, 0, 2000, 1000 }, 1, "test" };
    Desktop desktop(DesktopFolder(desktopFolder.path()), std::make_unique<DesktopPositions>(home / "positions.json"),
        Desktop::Services { [&screen] { return std::vector<Screen> { screen }; }, {}, {}, {} });
    // 64 in from the right and 48 down from the top, which is far outside the 1000 x 500 points
    // left after the change.
    ASSERT_EQ(desktop.position("a.txt"), (Point { 1936, 952 }));

    screen = { { 0, 0, 1000, 500 }, { 0, 0, 1000, 500 }, 2, "test" };
    desktop.reload();
    // Strict comparisons: frames that only share an edge do not overlap.
    auto overlap = [](const Rect& a, const Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    };
    const std::vector<DesktopIcon>& icons = desktop.icons();
    ASSERT_EQ(icons.size(), 6u);
    for (const DesktopIcon& icon : icons) {
        EXPECT_TRUE(IconLayout::contains(screen.frame, icon.centre)) << icon.name;
        for (const DesktopIcon& other : icons) {
            if (other.name != icon.name) {
                EXPECT_FALSE(overlap(IconLayout::hitFrame(icon.centre), IconLayout::hitFrame(other.centre)))
                    << icon.name << " covers " << other.name;
            }
        }
    }
}
