/*
 * Checks which file a sort step takes from the Desktop, where it ends up and what is reported. The
 * files and folders are real ones in a temporary folder, while their icons exist only in the
 * scripted host, so a test can have one without the other. Each test lays out its items, calls the
 * runner step by step, then reads the reported lines and the disk.
 */
#include "core/Errands/DirectSortRunner.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScriptedDesktopHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::ScriptedDesktopHost;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace {

using namespace std::chrono_literals;

struct RunnerFixture : ::testing::Test {
    TempFolder desktop;
    ScriptedDesktopHost host { desktop.path() };
    std::vector<std::string> lines;
    CapturedLog moves;
    DirectSortRunner runner { host, [this](std::string_view line) { lines.emplace_back(line); } };

    // The file holds its own name as text, so after a move it can be told from a file that was in
    // the folder before. Its date is set ten seconds back so that it isn't brand new to the
    // runner.
    void file(const std::string& name)
    {
        writeFile(desktop / name, name);
        std::filesystem::last_write_time(desktop / name, std::filesystem::file_time_type::clock::now() - 10s);
        // The number of icons placed so far gives the column: the first is at x 0, the second at x
        // 100. Files lie at y 100 and folders at y 300.
        host.place(name, { double(100 * host.frames.size()), 100 });
    }
    void folder(const std::string& name)
    {
        std::filesystem::create_directory(desktop / name);
        host.place(name, { double(100 * host.frames.size()), 300 });
    }
};

}

TEST_F(RunnerFixture, EachStepMovesTheFirstVisibleFileIntoItsFolder)
{
    folder("Docs");
    folder("Images");
    file("b.txt");
    file("a.png");
    writeFile(desktop / "Images" / "a.png", "an older picture");

    // Four calls give three lines: the third has nothing left to sort but is quiet, the fourth
    // finds the same and says so. a.png goes first although b.txt was made before it.
    runner.sortDesktop(false);
    runner.sortDesktop(false);
    runner.sortDesktop(true);
    runner.sortDesktop(false);
    EXPECT_EQ(lines, (std::vector<std::string> { "sort: a.png \u2192 Images", "sort: b.txt \u2192 Docs",
                         "sort: nothing to sort on the Desktop" }));
    EXPECT_EQ(readFile(desktop / "Images" / "a.png"), "an older picture");
    // The name was taken in Images, so the newcomer gets a number and the older picture keeps its
    // content.
    EXPECT_EQ(readFile(desktop / "Images" / "a 2.png"), "a.png");
    EXPECT_EQ(readFile(desktop / "Docs" / "b.txt"), "b.txt");
}

TEST_F(RunnerFixture, FilesWithoutVisibleIconsAreReportedOnceAndSkipped)
{
    folder("Docs");
    file("c.txt");
    writeFile(desktop / "a.txt", "a");
    writeFile(desktop / "b.txt", "b");
    std::filesystem::last_write_time(desktop / "a.txt", std::filesystem::file_time_type::clock::now() - 10s);
    std::filesystem::last_write_time(desktop / "b.txt", std::filesystem::file_time_type::clock::now() - 10s);

    // Being quiet holds back neither the skips nor the move. Three lines after two calls show that
    // the second call doesn't repeat the skips.
    runner.sortDesktop(true);
    runner.sortDesktop(true);
    EXPECT_EQ(lines, (std::vector<std::string> { "sort: can't see a.txt or its folder on screen, skipping",
                         "sort: can't see b.txt or its folder on screen, skipping", "sort: c.txt \u2192 Docs" }));
    EXPECT_TRUE(std::filesystem::exists(desktop / "a.txt"));

    // The folder's own icon missing counts the same.
    host.frames.erase(host.frames.begin());
    // This file has its own icon, so only the missing folder icon can be what stops it.
    file("d.txt");
    runner.sortDesktop(true);
    EXPECT_EQ(lines.back(), "sort: can't see d.txt or its folder on screen, skipping");
    EXPECT_TRUE(std::filesystem::exists(desktop / "d.txt"));
}
