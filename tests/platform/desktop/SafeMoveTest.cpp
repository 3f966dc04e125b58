#include "platform/desktop/SafeMove.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace {

// Every entry below `root`, with the contents of files, so that a test sees any file lost,
// replaced or left over.
std::map<std::string, std::string> tree(const std::filesystem::path& root)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = entry.path().lexically_relative(root).string();
        found[name] = entry.is_directory() ? "<folder>" : readFile(entry.path());
    }
    return found;
}

// The real steps, one of which fails (or does something first) when the test says so.
struct ScriptedSteps : MoveSteps {
    enum class Step { rename, copy, sync, remove };
    // Returns an errno value to fail the step with, or 0 to let it run.
    std::function<int(Step, const std::filesystem::path& from, const std::filesystem::path& to)> before;
    // Makes every first rename answer as across file systems.
    bool acrossDevices = false;
    int renames = 0;

    int check(Step step, const std::filesystem::path& from, const std::filesystem::path& to = {})
    {
        return before ? before(step, from, to) : 0;
    }
    int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (int failure = check(Step::rename, from, to))
            return failure;
        if (acrossDevices && renames++ == 0)
            return EXDEV;
        return MoveSteps::renameNoReplace(from, to);
    }
    int copy(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (int failure = check(Step::copy, from, to))
            return failure;
        return MoveSteps::copy(from, to);
    }
    int sync(const std::filesystem::path& path) override
    {
        if (int failure = check(Step::sync, path))
            return failure;
        return MoveSteps::sync(path);
    }
    int remove(const std::filesystem::path& path) override
    {
        if (int failure = check(Step::remove, path))
            return failure;
        return MoveSteps::remove(path);
    }
};

}

TEST(SafeMove, NumbersNamesAsBaseNumberExtension)
{
    struct Case {
        const char* name;
        int n;
        const char* expected;
    };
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
    };
    for (const Case& test : cases) {
        TempFolder root;
        CapturedLog log;
        std::filesystem::create_directory(root / "Docs");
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
        after.erase(test.expected);
        EXPECT_EQ(after, before) << "something in the folder was replaced";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "desktop: moved " + (root / test.moved).string() + " to " + placed->string());
    }
}

TEST(SafeMove, AFileThatAppearsJustBeforeTheMoveIsKept)
{
    TempFolder root;
    CapturedLog log;
    std::filesystem::create_directory(root / "Docs");
    writeFile(root / "a.txt", "mine");
    ScriptedSteps steps;
    bool slipped = false;
    steps.before = [&](ScriptedSteps::Step step, const std::filesystem::path&, const std::filesystem::path& to) {
        if (step == ScriptedSteps::Step::rename && !slipped) {
            // Someone else saves a file of that name after any check could have been made.
            writeFile(to, "theirs");
            slipped = true;
        }
        return 0;
    };
    auto placed = SafeMove::move(root / "a.txt", root / "Docs", steps);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, root / "Docs" / "a 2.txt");
    EXPECT_EQ(tree(root.path()), (std::map<std::string, std::string> {
                              { "Docs", "<folder>" }, { "Docs/a 2.txt", "mine" }, { "Docs/a.txt", "theirs" } }));
}

TEST(SafeMove, AFailureAtAnyStepLeavesTheSourceAndLosesNothing)
{
    using Step = ScriptedSteps::Step;
    struct Case {
        const char* label;
        bool acrossDevices;
        Step failing;
        // Which call of that step fails: 1 for the first.
        int call;
    };
    const Case cases[] = {
        { "rename on one file system", false, Step::rename, 1 },
        { "copy across", true, Step::copy, 1 },
        { "sync of the copy", true, Step::sync, 1 },
        { "rename of the copy", true, Step::rename, 2 },
        { "removal of the source", true, Step::remove, 1 },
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
            auto before = tree(root.path());
            ScriptedSteps steps;
            steps.acrossDevices = test.acrossDevices;
            int calls = 0;
            steps.before = [&](Step step, const std::filesystem::path&, const std::filesystem::path&) {
                return step == test.failing && ++calls == test.call ? EIO : 0;
            };

            auto placed = SafeMove::move(item, root / "Docs", steps);
            EXPECT_FALSE(placed);
            EXPECT_EQ(tree(root.path()), before);
            ASSERT_FALSE(log.lines.empty());
            EXPECT_NE(log.lines.back().find(item.string()), std::string::npos) << log.lines.back();
            EXPECT_NE(log.lines.back().find((root / "Docs").string()), std::string::npos) << log.lines.back();
        }
    }
}

TEST(SafeMove, AFolderWhoseRemovalStopsHalfWayKeepsItsWholeCopy)
{
    TempFolder root;
    CapturedLog log;
    std::filesystem::create_directory(root / "Docs");
    writeFile(root / "item" / "a.txt", "a");
    writeFile(root / "item" / "b.txt", "b");
    ScriptedSteps steps;
    steps.acrossDevices = true;
    steps.before = [&](ScriptedSteps::Step step, const std::filesystem::path& path, const std::filesystem::path&) {
        if (step != ScriptedSteps::Step::remove || path != root / "item")
            return 0;
        std::filesystem::remove(root / "item" / "a.txt");
        return EACCES;
    };
    EXPECT_FALSE(SafeMove::move(root / "item", root / "Docs", steps));
    EXPECT_EQ(readFile(root / "Docs" / "item" / "a.txt"), "a");
    EXPECT_EQ(readFile(root / "Docs" / "item" / "b.txt"), "b");
    EXPECT_EQ(readFile(root / "item" / "b.txt"), "b");
}

// A second file system: a tmpfs mounted for the test where the machine allows it.
TEST(SafeMove, MovesAcrossFileSystems)
{
    TempFolder root;
    std::filesystem::path other = root / "other";
    std::filesystem::create_directory(other);
    if (::mount("dioravel-test", other.c_str(), "tmpfs", 0, "size=8m") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a second file system (" << std::strerror(errno) << ")";
    struct Unmount {
        std::filesystem::path path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount { other };
    CapturedLog log;

    writeFile(root / "photo.png", "png bytes");
    ::chmod((root / "photo.png").c_str(), 0640);
    writeFile(root / "project" / "plan.md", "plan");
    writeFile(root / "project" / "assets" / "logo.png", "logo");
    std::filesystem::create_symlink("plan.md", root / "project" / "link");
    writeFile(other / "Images" / "photo.png", "already there");
    struct stat original {};
    ::stat((root / "photo.png").c_str(), &original);

    auto file = SafeMove::move(root / "photo.png", other / "Images");
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(*file, other / "Images" / "photo 2.png");
    EXPECT_EQ(readFile(*file), "png bytes");
    EXPECT_EQ(readFile(other / "Images" / "photo.png"), "already there");
    struct stat copied {};
    ::stat(file->c_str(), &copied);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);

    auto folder = SafeMove::move(root / "project", other);
    ASSERT_TRUE(folder) << folder.error().message;
    EXPECT_EQ(tree(*folder), (std::map<std::string, std::string> { { "assets", "<folder>" }, { "assets/logo.png", "logo" },
                                 { "link", "plan" }, { "plan.md", "plan" } }));
    EXPECT_TRUE(std::filesystem::is_symlink(*folder / "link"));
    EXPECT_FALSE(std::filesystem::exists(root / "photo.png"));
    EXPECT_FALSE(std::filesystem::exists(root / "project"));
    // No temporary copy is left behind.
    EXPECT_EQ(tree(other).size(), 8u);
}
