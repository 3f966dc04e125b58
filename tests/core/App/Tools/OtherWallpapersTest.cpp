/*
 * Builds a small imitation of the /proc table in a temporary folder and lets the search read that
 * in place of the real one. The first tests look for copies by name, user and family; the last one
 * sorts process ids by the display named in their environment. Processes that are half gone or
 * unreadable are part of the table, and must neither fail the search nor count as copies here.
 */
#include "core/App/Tools/OtherWallpapers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

constexpr uid_t ada = 1000;

void addProcess(const TempFolder& table, pid_t pid, const std::string& name, pid_t parent, uid_t user = ada)
{
    std::string folder = std::to_string(pid);
    writeFile(table / (folder + "/comm"), name + "\n");
    writeFile(table / (folder + "/stat"), folder + " (" + name + ") S " + std::to_string(parent) + " 1 1 0\n");
    // Real, effective, saved and file-system user ids.
    writeFile(table / (folder + "/status"), "Name:\t" + name + "\nUid:\t" + std::to_string(user) + "\t0\t0\t0\nGid:\t100\t100\t100\t100\n");
}

}

TEST(OtherWallpapers, FindsOtherCopiesOnly)
{
    TempFolder table;
    // The searches below are told that they are process 100 with parent 90, which rules out these
    // two and the child 101. Of the rest, 42 and 300 remain, in ascending order though 300 is
    // written first.
    addProcess(table, 100, "dioravel-core", 1); // this process
    addProcess(table, 90, "dioravel-core", 1); // its parent, a consent re-spawn
    addProcess(table, 101, "dioravel-core", 100); // its child
    addProcess(table, 300, "dioravel-core", 1);
    addProcess(table, 42, "dioravel-core", 7);
    addProcess(table, 301, "dioravel", 1);
    addProcess(table, 302, "dioravel-core2", 1);
    // The name itself looks like the end of a stat entry. Cut at its first closing parenthesis,
    // the parent would read as 100; cut at its last opening one, the name would read as
    // dioravel-core.
    addProcess(table, 303, "a) S 100 (dioravel-core", 1);
    addProcess(table, 304, "dioravel-core", 1, 1001); // another user's copy
    writeFile(table / "306/comm", "dioravel-core\n"); // gone before its status was read
    writeFile(table / "306/stat", "306 (dioravel-core) S 1 1 1 0\n");
    writeFile(table / "self/comm", "dioravel-core\n");
    writeFile(table / "uptime", "1 1\n");

    EXPECT_EQ(OtherWallpapers::find(table.path(), "dioravel-core", 100, 90, ada), (std::vector<pid_t> { 42, 300 }));
    EXPECT_EQ(OtherWallpapers::find(table.path(), "nothing", 100, 90, ada), std::vector<pid_t> {});
    EXPECT_EQ(OtherWallpapers::find(table / "missing", "dioravel-core", 100, 90, ada), std::vector<pid_t> {});
}

TEST(OtherWallpapers, LongNamesCompareAsTheKernelKeepsThem)
{
    TempFolder table;
    // Linux keeps 15 bytes of a process name, and "dioravel-core-d" is exactly the first 15 of the
    // name searched for.
    addProcess(table, 5, "dioravel-core-d", 1);
    EXPECT_EQ(OtherWallpapers::find(table.path(), "dioravel-core-debug", 100, 90, ada), std::vector<pid_t> { 5 });
}

TEST(OtherWallpapers, OnlyCopiesOnThisDisplayAreHere)
{
    using namespace std::string_literals;
    TempFolder table;
    // The s suffix keeps the NUL bytes between the entries; a plain literal would end at the first
    // one.
    const OtherWallpapers::Seat ours = OtherWallpapers::seatOf("HOME=/home/ada\0DISPLAY=:0\0"s);
    ASSERT_EQ(ours, (OtherWallpapers::Seat { ":0", "" }));
    struct Case {
        pid_t pid;
        std::string environment; // absent when the file is missing
        bool here;
    };
    // ":0.0" is screen 0 of display ":0" and counts as the same seat, while ":10" must not match
    // by its beginning.
    const Case cases[] {
        { 10, "DISPLAY=:0\0"s, true },
        { 11, "LANG=C\0DISPLAY=:0.0\0PATH=/bin\0"s, true },
        { 12, "DISPLAY=:1\0"s, false },
        { 13, "DISPLAY=:0\0WAYLAND_DISPLAY=wayland-0\0"s, false }, // a nested or other session
        { 14, "LANG=C\0"s, false }, // no display at all
        { 15, ""s, false }, // unreadable: another session's, or gone
        { 16, "DISPLAY=:10\0"s, false },
        { 17, "DISPLAY=:0"s, true }, // the last entry without its NUL
    };
    std::vector<pid_t> pids;
    std::vector<pid_t> here;
    for (const Case& c : cases) {
        if (!c.environment.empty())
            writeFile(table / (std::to_string(c.pid) + "/environ"), c.environment);
        pids.push_back(c.pid);
        if (c.here)
            here.push_back(c.pid);
    }
    pids.push_back(18); // no folder at all
    OtherWallpapers::Copies copies = OtherWallpapers::bySeat(table.path(), pids, ours);
    EXPECT_EQ(copies.here, here);
    // Whatever is not known to be here counts as elsewhere, the unreadable ones included: nine ids
    // less 10, 11 and 17 leave six.
    EXPECT_EQ(copies.elsewhere, pids.size() - here.size());

    const OtherWallpapers::Seat wayland = OtherWallpapers::seatOf("WAYLAND_DISPLAY=wayland-0\0DISPLAY=:0\0"s);
    // Both variables have to agree, in whatever order they stand, so process 10 with its DISPLAY
    // alone is not on this seat.
    EXPECT_EQ(OtherWallpapers::bySeat(table.path(), pids, wayland).here, std::vector<pid_t> { 13 });
}
