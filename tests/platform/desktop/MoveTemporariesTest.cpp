/*
 * Checks how the name of a move's temporary copy ties it to the process making it, and how a later
 * sweep of a folder uses that tie to remove what ended processes left. The tests fork real
 * children to get process ids that are surely gone, or to have a move killed midway. They then
 * compare the folder tree from before and after the sweep, so a wrongly removed entry shows as
 * well as a leftover one.
 */
#include "platform/desktop/MoveTemporaries.h"
#include "platform/desktop/SafeMove.h"
#include "tests/platform/desktop/ScriptedMoveSteps.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::ScriptedMoveSteps;
using dioravel::test::TempFolder;
using dioravel::test::tree;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace {

// The id of a process that has ended and been reaped.
pid_t endedProcess()
{
    // The child ends through _exit, so it runs no exit handlers and flushes no output buffers
    // inherited from the test.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Waiting matters: until it is reaped, an ended child still holds its id and would look like
    // an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Spells the pattern out by hand instead of calling MoveTemporaries::name, so a change of the
// pattern there makes these tests fail.
std::string temporaryOf(pid_t pid, int n)
{
    return ".dioravel-move-" + std::to_string(pid) + "-" + std::to_string(n);
}

}

TEST(MoveTemporaries, OwnsOnlyNamesOfItsOwnPattern)
{
    const pid_t self = ::getpid();
    EXPECT_EQ(MoveTemporaries::owner(MoveTemporaries::name(3)), self);
    EXPECT_EQ(MoveTemporaries::owner(".dioravel-move-42-0"), 42);
    // Each differs from the pattern in one respect: a missing or empty counter, a sign, leading
    // zeros, trailing characters, process 0, an id too large for pid_t, no leading dot.
    for (const char* name : { ".dioravel-move-42", ".dioravel-move-42-", ".dioravel-move--42-0", ".dioravel-move-+42-0",
             ".dioravel-move-042-0", ".dioravel-move-42-01", ".dioravel-move-42-0x", ".dioravel-move-42-0 2",
             ".dioravel-move-0-0", ".dioravel-move-99999999999-0", "dioravel-move-42-0", ".dioravel-move-42-0.txt" })
        EXPECT_FALSE(MoveTemporaries::owner(name)) << name;
}

// What a killed move left is removed; a running move's copy, a link, and anything merely like
// a temporary stay, and nothing is reached through a link.
TEST(MoveTemporaries, RemovesOnlyWhatEndedProcessesLeft)
{
    TempFolder root;
    const std::filesystem::path docs = root / "Docs";
    const pid_t ended = endedProcess();
    writeFile(docs / temporaryOf(ended, 0), "704 MB, half copied");
    writeFile(docs / temporaryOf(ended, 1) / "sub" / "part.txt", "a folder half copied");
    writeFile(docs / temporaryOf(::getpid(), 0), "a move of this process");
    writeFile(docs / temporaryOf(::getppid(), 0), "a move of a running process");
    writeFile(root / "precious" / "keep.txt", "the user's");
    std::filesystem::create_symlink(root / "precious", docs / temporaryOf(ended, 2));
    writeFile(docs / (temporaryOf(ended, 3) + ".txt"), "the user's own name");
    writeFile(docs / "notes.txt", "notes");
    auto before = tree(root.path());
    CapturedLog log;

    // The folder counts once, however much is in it, so one file and one folder make 2.
    EXPECT_EQ(MoveTemporaries::removeStale(docs), 2);
    auto expected = before;
    // Erasing must find each entry, which proves it was there before the sweep.
    for (const std::string& name :
        { temporaryOf(ended, 0), temporaryOf(ended, 1), temporaryOf(ended, 1) + "/sub", temporaryOf(ended, 1) + "/sub/part.txt" })
        ASSERT_EQ(expected.erase("Docs/" + name), 1u) << name;
    EXPECT_EQ(tree(root.path()), expected);
    EXPECT_EQ(log.lines.size(), 2u);
    for (const std::string& line : log.lines)
        EXPECT_NE(line.find("left by a move that was stopped (process " + std::to_string(ended) + " is gone)"),
            std::string::npos)
            << line;
    // A folder that does not exist gives 0, not an error.
    EXPECT_EQ(MoveTemporaries::removeStale(root / "missing"), 0);
}

// A move killed once its copy is written leaves the copy under the hidden name of its process;
// the next start removes it, and the file is where it was, whole.
TEST(MoveTemporaries, WhatAKilledMoveLeftGoesAtTheNextStart)
{
    TempFolder root;
    const std::string contents(3 << 20, 'c');
    writeFile(root / "Desktop" / "a.csv", contents);
    std::filesystem::create_directory(root / "Docs");
    const pid_t mover = ::fork();
    if (mover == 0) {
        ScriptedMoveSteps steps;
        steps.acrossDevices = true;
        // At the sync step the copy is written but does not yet have its final name. SIGKILL
        // cannot be caught, so no cleanup runs in the child.
        steps.before = [](ScriptedMoveSteps::Step step, const std::filesystem::path&, const std::filesystem::path&) {
            if (step == ScriptedMoveSteps::Step::sync)
                ::kill(::getpid(), SIGKILL);
            return 0;
        };
        static_cast<void>(SafeMove::move(root / "Desktop" / "a.csv", root / "Docs", steps));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(mover, &status, 0), mover);
    // Had the move returned, the child would have exited normally and this would fail.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(tree(root / "Docs"), (std::map<std::string, std::string> { { temporaryOf(mover, 0), contents } }));
    CapturedLog log;

    EXPECT_EQ(MoveTemporaries::removeStale(root / "Docs"), 1);
    EXPECT_TRUE(tree(root / "Docs").empty());
    EXPECT_EQ(readFile(root / "Desktop" / "a.csv"), contents);
}
