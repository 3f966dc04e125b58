#include "platform/desktop/Desktop.h"
#include "platform/desktop/IconLayout.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

// One 1000 x 500 screen; the first grid slots are (936, 452), (936, 348), (936, 244).
struct DesktopFixture : ::testing::Test {
    TempFolder desktopFolder;
    TempFolder home;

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
    EXPECT_EQ(desktop->iconFrames()[0].frame, IconLayout::frame({ 936, 452 }));

    int heard = 0;
    desktop->addListener([&] { ++heard; });
    std::filesystem::remove(desktopFolder / "a.png");
    desktop->reload();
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
        auto refused = desktop->setPosition("missing.txt", { 1, 1 });
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find("missing.txt"), std::string::npos);
    }
    EXPECT_EQ(open()->position("a.txt"), (Point { 200, 101 }));
}

TEST_F(DesktopFixture, SelectionFollowsTheItems)
{
    writeFile(desktopFolder / "a.txt", "a");
    auto desktop = open();
    std::uint64_t revision = desktop->icons()[0].revision;
    desktop->select("a.txt");
    EXPECT_EQ(desktop->selected(), "a.txt");
    EXPECT_NE(desktop->icons()[0].revision, revision);
    desktop->select("nothing.txt");
    EXPECT_EQ(desktop->selected(), std::nullopt);
    desktop->select("a.txt");
    std::filesystem::remove(desktopFolder / "a.txt");
    desktop->reload();
    EXPECT_EQ(desktop->selected(), std::nullopt);
}

TEST_F(DesktopFixture, SortingTwelveFilesMovesNoIconThatStays)
{
    const std::vector<std::string> files { "a.txt", "b.png", "c.mp3", "d.txt", "e.png", "f.mp3", "g.txt", "h.png", "i.mp3",
        "j.txt", "k.png", "l.mp3" };
    for (const std::string& file : files)
        writeFile(desktopFolder / file, file);
    writeFile(desktopFolder / "zz notes", "kept");
    auto desktop = open();
    std::map<std::string, Point> shown;
    auto expectNoneMoved = [&](const std::string& step) {
        for (const DesktopIcon& icon : desktop->icons()) {
            auto [was, added] = shown.emplace(icon.name, icon.centre);
            EXPECT_EQ(was->second, icon.centre) << icon.name << " moved at " << step;
            for (const DesktopIcon& other : desktop->icons())
                EXPECT_TRUE(other.name == icon.name || !(other.centre == icon.centre)) << icon.name << " on " << other.name;
        }
        // Once items come and go the positions file holds every shown icon, and nothing for items
        // that are gone; until then the grid needs none.
        std::map<std::string, Point> kept = DesktopPositions(home / "positions.json").all();
        EXPECT_EQ(kept.size(), step == "the start" ? 0 : desktop->icons().size()) << step;
        for (const auto& [name, place] : kept)
            EXPECT_EQ(desktop->position(name), place) << name << " at " << step;
    };
    expectNoneMoved("the start");
    // Folders are made as their first file is taken, listed before the files ("Docs" < "a.txt").
    const std::map<std::string, std::string> folderOf { { ".txt", "Docs" }, { ".png", "Images" }, { ".mp3", "Music" } };
    for (const std::string& file : files) {
        std::filesystem::path folder = desktopFolder / folderOf.at(std::filesystem::path(file).extension().string());
        if (std::filesystem::create_directory(folder)) {
            desktop->reload();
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
    EXPECT_EQ(desktop->position("far.txt"), (Point { 952, 468 }));
    EXPECT_EQ(desktop->position("near.txt"), (Point { 500, 250 }));
    std::map<std::string, Point> kept = DesktopPositions(home / "positions.json").all();
    EXPECT_EQ(kept, (std::map<std::string, Point> { { "far.txt", { 952, 468 } }, { "near.txt", { 500, 250 } } }));
}
