/*
 * Checks how icon positions are stored as JSON: what a second store reads back from the same file,
 * the exact text written, and what happens to a file that cannot be used. Each check of
 * persistence opens a new store on the path, so it sees the disk and not the first store's memory.
 */
#include "platform/desktop/DesktopPositions.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

TEST(DesktopPositions, RoundTripsWholePointsPerName)
{
    TempFolder home;
    std::filesystem::path file = home / ".havrelle" / "desktop-positions.json";
    {
        DesktopPositions positions(file);
        EXPECT_TRUE(positions.all().empty());
        // Halves round away from zero: 100.5 becomes 101 and -20.5 becomes -21.
        EXPECT_TRUE(positions.set("notes.txt", { 100.5, -20.5 }));
        EXPECT_TRUE(positions.set("Docs", { 1.2, 3.7 }));
        EXPECT_TRUE(positions.set("Docs", { 300, 400 }));
        EXPECT_TRUE(positions.set("gone", { 1, 1 }));
        EXPECT_TRUE(positions.remove("gone"));
    }
    DesktopPositions again(file);
    EXPECT_EQ(again.all(), (std::map<std::string, Point> { { "Docs", { 300, 400 } }, { "notes.txt", { 101, -21 } } }));
    EXPECT_EQ(readFile(file), "{\n  \"Docs\": [\n    300,\n    400\n  ],\n  \"notes.txt\": [\n    101,\n    -21\n  ]\n}\n");
}

TEST(DesktopPositions, AFileThatDoesNotReadIsMovedAsideAndReadAsEmpty)
{
    // The last text is well-formed JSON whose number fits a double; it is refused as a coordinate
    // all the same.
    const char* broken[] = {
        "{ \"a\": [1, 2]",
        "[1, 2]",
        "{ \"a\": [1] }",
        "{ \"a\": [\"1\", 2] }",
        "{ \"a\": [1e300, 2] }",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        TempFolder home;
        CapturedLog log;
        std::filesystem::path file = home / "desktop-positions.json";
        // With this name already in use, the broken file has to go to the next one, ending in -2,
        // and the older file stays as it was.
        writeFile(home / "desktop-positions.json.corrupt", "an older broken file");
        writeFile(file, text);

        DesktopPositions positions(file);
        EXPECT_TRUE(positions.all().empty());
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(readFile(home / "desktop-positions.json.corrupt"), "an older broken file");
        EXPECT_EQ(readFile(home / "desktop-positions.json.corrupt-2"), text);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(file.string()), std::string::npos);

        // The store stays usable after the failure, and the next set writes a new file at the
        // original path.
        EXPECT_TRUE(positions.set("b", { 5, 6 }));
        EXPECT_EQ(DesktopPositions(file).all(), (std::map<std::string, Point> { { "b", { 5, 6 } } }));
    }
}
