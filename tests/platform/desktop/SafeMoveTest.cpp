/*
 * Checks that moving an item into a folder never replaces what is there and never loses the item,
 * whichever step fails. Most tests build a temporary folder, run SafeMove::move and compare trees
 * or contents afterwards. ScriptedMoveSteps stands between the move and the file system: its
 * before hook runs ahead of each step and can change files at that moment or return an errno value
 * to make the step fail. Its acrossDevices flag sends the move down the copying path without a
 * second file system.
 */
#include "platform/desktop/SafeMove.h"
#include "platform/desktop/QuotedPath.h"
#include "tests/platform/desktop/ScriptedMoveSteps.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::ScriptedMoveSteps;
using dioravel::test::TempFolder;
using dioravel::test::tree;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

TEST(SafeMove, NumbersNamesAsBaseNumberExtension)
{
    struct Case {
        const char* name;
        int n;
        const char* expected;
    };
    // The number goes before the last dot, so "archive.tar.gz" with 3 gives "archive.tar 3.gz". A
    // dot that opens or ends the name starts no extension, and the number then goes at the end.
    const Case cases[] = {
        { "a.txt", 2, "a 2.txt" },
        { "README", 2, "README 2" },
        { "archive.tar.gz", 3, "archive.tar 3.gz" },
        { ".bashrc", 2, ".bashrc 2" },
        { "trailing.", 2, "trailing. 2" },
        { "My Photo.JPG", 10, "My Photo 10.JPG" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(SafeMove::numberedName(test.name, test.n), test.expected);
}

TEST(SafeMove, TakesTheFirstFreeNameAndReplacesNothing)
{
    struct Case {
        std::vector<std::string> inFolder;
        std::string moved;
        std::string expected;
    };
    const Case cases[] = {
        { {}, "a.txt", "a.txt" },
        { { "a.txt", "a 2.txt" }, "a.txt", "a 3.txt" },
        { { "README" }, "README", "README 2" },
        // A folder by that name is taken too.
        { { "Notes/" }, "Notes", "Notes 2" },
        // A line feed in a name stays inside its log line.
        { {}, "two\nlines.txt", "two\nlines.txt" },
    };
    for (const Case& test : cases) {
        TempFolder root;
        CapturedLog log;
        std::filesystem::create_directory(root / "Docs");
        // A trailing slash marks an entry to be made as a folder; the others become files whose
        // contents differ from the moved file's "new".
        for (const std::string& name : test.inFolder) {
            if (name.ends_with('/'))
                std::filesystem::create_directory(root / "Docs" / name.substr(0, name.size() - 1));
            else
                writeFile(root / "Docs" / name, "old " + name);
        }
        writeFile(root / test.moved, "new");
        auto before = tree(root / "Docs");

        auto placed = SafeMove::move(root / test.moved, root / "Docs");
        ASSERT_TRUE(placed) << placed.error().message;
        EXPECT_EQ(*placed, root / "Docs" / test.expected);
        EXPECT_EQ(readFile(*placed), "new");
        EXPECT_FALSE(std::filesystem::exists(root / test.moved));
        auto after = tree(root / "Docs");
        // With the newcomer taken out, the folder must equal its earlier state, contents included,
        // so an overwritten file would show.
        after.erase(test.expected);
        EXPECT_EQ(after, before) << "something in the folder was replaced";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "desktop: moved " + quotedPath(root / test.moved) + " to " + quotedPath(*placed));
    }
}

TEST(SafeMove, AFileThatAppearsJustBeforeTheMoveIsKept)
{
    TempFolder root;
    CapturedLog log;
    std::filesystem::create_directory(root / "Docs");
    writeFile(root / "a.txt", "mine");
    ScriptedMoveSteps steps;
    bool slipped = false;
    steps.before = [&](ScriptedMoveSteps::Step step, const std::filesystem::path&, const std::filesystem::path& to) {
        // The file appears under the very name the rename is about to use, so only a rename that
        // refuses an existing target can keep it. The flag lets this happen once; otherwise "a
        // 2.txt" would be taken in the same way.
        if (step == ScriptedMoveSteps::Step::rename && !slipped) {
            // Someone else saves a file of that name after any check could have been made.
            writeFile(to, "theirs");
            slipped = true;
        }
        // Returning 0 lets the real step go ahead.
        return 0;
    };
    auto placed = SafeMove::move(root / "a.txt", root / "Docs", steps);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, root / "Docs" / "a 2.txt");
    EXPECT_EQ(tree(root.path()), (std::map<std::string, std::string> { { "Docs", "<folder>" }, { "Docs/a 2.txt", "mine" }, { "Docs/a.txt", "theirs" } }));
}

TEST(SafeMove, AFailureAtAnyStepLeavesTheSourceAndLosesNothing)
{
    using Step = ScriptedMoveSteps::Step;
    struct Case {
        const char* label;
        bool acrossDevices;
        Step failing;
        // Which call of that step fails: 1 for the first.
        int call;
    };
    // Across devices the rename step runs twice: first as the direct attempt, then to give the
    // finished copy its final name. The fourth case therefore fails call 2.
    const Case cases[] = {
        { "rename on one file system", false, Step::rename, 1 },
        { "copy across", true, Step::copy, 1 },
        { "sync of the copy", true, Step::sync, 1 },
        { "rename of the copy", true, Step::rename, 2 },
        { "removal of the source", true, Step::removeSource, 1 },
    };
    for (const Case& test : cases) {
        for (bool folder : { false, true }) {
            SCOPED_TRACE(std::string(test.label) + (folder ? ", a folder" : ", a file"));
            TempFolder root;
            CapturedLog log;
            writeFile(root / "Docs" / "kept.txt", "kept");
            std::filesystem::path item = root / "item";
            if (folder) {
                writeFile(item / "one.txt", "1");
                writeFile(item / "sub" / "two.txt", "2");
            } else {
                writeFile(item, "payload");
            }
            // Taken over the whole root, so a leftover temporary copy in Docs would show as well
            // as damage to the source.
            auto before = tree(root.path());
            ScriptedMoveSteps steps;
            steps.acrossDevices = test.acrossDevices;
            int calls = 0;
            steps.before = [&](Step step, const std::filesystem::path&, const std::filesystem::path&) {
                // The call counter goes up only for the failing step, because && skips the
                // increment for the others.
                return step == test.failing && ++calls == test.call ? EIO : 0;
            };

            auto placed = SafeMove::move(item, root / "Docs", steps);
            EXPECT_FALSE(placed);
            EXPECT_EQ(tree(root.path()), before);
            ASSERT_FALSE(log.lines.empty());
            // The last log line must name both the item and the folder it was meant for.
            EXPECT_NE(log.lines.back().find(quotedPath(item)), std::string::npos) << log.lines.back();
            EXPECT_NE(log.lines.back().find(quotedPath(root / "Docs")), std::string::npos) << log.lines.back();
        }
    }
}

// Unlike a removal that fails before touching anything, this one has already lost part of the
// source. Dropping the copy then would lose a.txt for good, so the copy must stay although the
// move reports failure.
TEST(SafeMove, AFolderWhoseRemovalStopsHalfWayKeepsItsWholeCopy)
{
    TempFolder root;
    CapturedLog log;
    std::filesystem::create_directory(root / "Docs");
    writeFile(root / "item" / "a.txt", "a");
    writeFile(root / "item" / "b.txt", "b");
    ScriptedMoveSteps steps;
    steps.acrossDevices = true;
    steps.before = [&](ScriptedMoveSteps::Step step, const std::filesystem::path& path, const std::filesystem::path&) {
        if (step != ScriptedMoveSteps::Step::removeSource || path != root / "item")
            return 0;
        // Deletes one file by hand and then reports EACCES, which imitates a recursive removal
        // that stops after its first file.
        std::filesystem::remove(root / "item" / "a.txt");
        return EACCES;
    };
    EXPECT_FALSE(SafeMove::move(root / "item", root / "Docs", steps));
    EXPECT_EQ(readFile(root / "Docs" / "item" / "a.txt"), "a");
    EXPECT_EQ(readFile(root / "Docs" / "item" / "b.txt"), "b");
    // What the removal had not reached is still in the source too, so b.txt now exists twice.
    EXPECT_EQ(readFile(root / "item" / "b.txt"), "b");
}

// A moved symbolic link still names what it named: a relative target is rewritten from its new
// folder and stays relative; an absolute one is kept. On one file system and across two.
TEST(SafeMove, AMovedLinkStillNamesWhatItNamed)
{
    struct Case {
        const char* link;
        std::string target;
        const char* reads;
        std::string movedTarget;
    };
    for (bool across : { false, true }) {
        TempFolder root;
        const std::filesystem::path desktop = root / "Desktop";
        writeFile(desktop / "notes.txt", "notes");
        writeFile(desktop / "sub" / "inner.txt", "inner");
        writeFile(root / "outside.txt", "outside");
        // Docs lies directly inside Desktop, so a moved link sits one level deeper and its
        // relative target needs one more "../".
        std::filesystem::create_directory(desktop / "Docs");
        // From Desktop, "../outside.txt" names the file in root; from Desktop/Docs that takes
        // "../../outside.txt". In the roundabout case "sub/.." is kept, not shortened, since the
        // two would differ if sub were itself a link.
        const Case cases[] = {
            { "beside", "notes.txt", "notes", "../notes.txt" },
            { "below", "sub/inner.txt", "inner", "../sub/inner.txt" },
            { "above", "../outside.txt", "outside", "../../outside.txt" },
            { "roundabout", "sub/../notes.txt", "notes", "../sub/../notes.txt" },
            { "absolute", (root / "outside.txt").string(), "outside", (root / "outside.txt").string() },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.link) + (across ? ", across file systems" : ""));
            std::filesystem::create_symlink(test.target, desktop / test.link);
            ScriptedMoveSteps steps;
            steps.acrossDevices = across;
            CapturedLog log;

            auto placed = SafeMove::move(desktop / test.link, desktop / "Docs", steps);
            ASSERT_TRUE(placed) << placed.error().message;
            EXPECT_EQ(*placed, desktop / "Docs" / test.link);
            EXPECT_TRUE(std::filesystem::is_symlink(*placed));
            EXPECT_EQ(std::filesystem::read_symlink(*placed), test.movedTarget);
            // Reading goes through the link, so this proves that the rewritten target resolves,
            // not just that its text is as expected.
            EXPECT_EQ(readFile(*placed), test.reads);
            // symlink_status looks at the link itself; plain exists would follow it and report a
            // dangling leftover as absent.
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(desktop / test.link)));
        }
        // The move must act on the links alone and leave the files they name where they were.
        EXPECT_EQ(readFile(desktop / "notes.txt"), "notes");
        EXPECT_EQ(readFile(root / "outside.txt"), "outside");
    }
}
