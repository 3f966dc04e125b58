#include "platform/desktop/QuotedPath.h"
#include "platform/desktop/SafeMove.h"
#include "tests/platform/desktop/ScriptedMoveSteps.h"
#include "tests/platform/desktop/SecondFileSystem.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::ScriptedMoveSteps;
using dioravel::test::SecondFileSystem;
using dioravel::test::TempFolder;
using dioravel::test::tree;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace {

using Tree = std::map<std::string, std::string>;
using Step = ScriptedMoveSteps::Step;

// The Desktop and the folder it sorts into, as one tree: "Desktop/..." and "Docs/...".
Tree bothTrees(const std::filesystem::path& desktop, const std::filesystem::path& docs)
{
    Tree found;
    for (const auto& [name, contents] : tree(desktop))
        found["Desktop/" + name] = contents;
    for (const auto& [name, contents] : tree(docs))
        found["Docs/" + name] = contents;
    return found;
}

std::size_t linesWith(const std::vector<std::string>& lines, const std::string& part)
{
    return std::size_t(std::count_if(lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// An editor's save: the new version is written aside, then renamed over the file.
void saveOver(const std::filesystem::path& file, const std::filesystem::path&)
{
    writeFile(file.parent_path() / ".a.txt.swp", "new version");
    std::filesystem::rename(file.parent_path() / ".a.txt.swp", file);
}

void append(const std::filesystem::path& file, const std::filesystem::path&)
{
    std::ofstream(file, std::ios::app) << " and more";
}

void folderInstead(const std::filesystem::path& file, const std::filesystem::path&)
{
    std::filesystem::remove(file);
    writeFile(file / "inside.txt", "inside");
}

// A file of `size` bytes with `data` written at each of `offsets` and holes everywhere else.
void writeSparse(const std::filesystem::path& file, off_t size, std::initializer_list<off_t> offsets, const std::string& data)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    for (off_t offset : offsets)
        ASSERT_EQ(::pwrite(fd, data.data(), data.size(), offset), ssize_t(data.size()));
    ::close(fd);
}

std::string readAt(const std::filesystem::path& file, off_t offset, std::size_t length)
{
    std::string text(length, '\0');
    int fd = ::open(file.c_str(), O_RDONLY);
    ssize_t got = fd >= 0 ? ::pread(fd, text.data(), length, offset) : -1;
    if (fd >= 0)
        ::close(fd);
    text.resize(got > 0 ? std::size_t(got) : 0);
    return text;
}

off_t allocated(const std::filesystem::path& file)
{
    struct stat info { };
    ::stat(file.c_str(), &info);
    return off_t(info.st_blocks) * 512;
}

}

// A file that is saved over, grown, replaced by a folder or moved by another running copy while
// it crosses to another file system stays where it is now; the copy of a version since replaced
// is kept under a free name, any other copy is dropped; nothing is ever said to have moved.
// Once through a second file system faked by the steps, once through a real one where it can be had.
TEST(SafeMoveAcross, AnItemThatChangesWhileItCrossesIsLeftInPlace)
{
    // Another running copy of the program moves the file into the same folder first.
    auto movedByAnother = [](const std::filesystem::path& file, const std::filesystem::path& docs) {
        ScriptedMoveSteps other;
        other.acrossDevices = true;
        ASSERT_TRUE(SafeMove::move(file, docs, other));
    };
    struct Case {
        const char* label;
        // The change happens just before this step; at the copy, the source is open and
        // nothing of it has been read yet.
        Step when;
        std::function<void(const std::filesystem::path& file, const std::filesystem::path& docs)> change;
        Tree after;
        const char* error;
    };
    const char* changed = "changed while moving, left in place";
    const char* gone = "it was gone before the move could finish";
    const Case cases[] = {
        { "saved over once the copy has begun", Step::copy, saveOver,
            { { "Desktop/a.txt", "new version" }, { "Docs/a.txt", "old version" } }, changed },
        { "saved over just before the source is removed", Step::removeSource, saveOver,
            { { "Desktop/a.txt", "new version" }, { "Docs/a.txt", "old version" } }, changed },
        { "grown once the copy has begun", Step::copy, append, { { "Desktop/a.txt", "old version and more" } }, changed },
        { "grown while the copy is put on disk", Step::sync, append, { { "Desktop/a.txt", "old version and more" } }, changed },
        { "grown just before the source is removed", Step::removeSource, append,
            { { "Desktop/a.txt", "old version and more" } }, changed },
        { "a folder in its place just before it is removed", Step::removeSource, folderInstead,
            { { "Desktop/a.txt", "<folder>" }, { "Desktop/a.txt/inside.txt", "inside" }, { "Docs/a.txt", "old version" } },
            changed },
        { "moved by another running copy during the copy", Step::sync, movedByAnother, { { "Docs/a.txt", "old version" } },
            gone },
        { "moved by another running copy just before the removal", Step::removeSource, movedByAnother,
            { { "Docs/a 2.txt", "old version" } }, gone },
    };
    for (bool real : { false, true }) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.label) + (real ? ", onto a real second file system" : ""));
            TempFolder root;
            SecondFileSystem second(root / "other");
            if (real && !second.folder()) {
                std::cout << "[ SKIPPED  ] onto a real second file system: " << second.reason() << "\n";
                break;
            }
            const std::filesystem::path desktop = root / "Desktop";
            const std::filesystem::path docs = (real ? *second.folder() : root.path()) / "Docs";
            std::filesystem::create_directories(docs);
            writeFile(desktop / "a.txt", "old version");
            CapturedLog log;
            ScriptedMoveSteps steps;
            steps.acrossDevices = !real;
            bool changedOnce = false;
            steps.before = [&](Step step, const std::filesystem::path&, const std::filesystem::path&) {
                if (step == test.when && !changedOnce) {
                    changedOnce = true;
                    test.change(desktop / "a.txt", docs);
                }
                return 0;
            };

            auto placed = SafeMove::move(desktop / "a.txt", docs, steps);
            EXPECT_FALSE(placed);
            if (!placed) {
                EXPECT_EQ(placed.error().message, test.error);
            }
            EXPECT_TRUE(changedOnce);
            EXPECT_EQ(bothTrees(desktop, docs), test.after);
            const std::size_t moves = linesWith(log.lines, "moved " + quotedPath(desktop / "a.txt"));
            EXPECT_EQ(moves, test.error == gone ? 1u : 0u) << "only the other running copy moved it";
            EXPECT_EQ(linesWith(log.lines, test.error), 1u);
        }
    }
}

// The check covers a folder itself: one that gains a file while it crosses stays, whole.
TEST(SafeMoveAcross, AFolderThatGainsAFileWhileItCrossesIsLeftInPlace)
{
    TempFolder root;
    writeFile(root / "Desktop" / "project" / "plan.md", "plan");
    std::filesystem::create_directory(root / "Docs");
    ScriptedMoveSteps steps;
    steps.acrossDevices = true;
    steps.before = [&](Step step, const std::filesystem::path&, const std::filesystem::path&) {
        if (step == Step::removeSource)
            writeFile(root / "Desktop" / "project" / "late.md", "late");
        return 0;
    };
    CapturedLog log;

    auto placed = SafeMove::move(root / "Desktop" / "project", root / "Docs", steps);
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error().message, "changed while moving, left in place");
    EXPECT_EQ(bothTrees(root / "Desktop", root / "Docs"),
        (Tree { { "Desktop/project", "<folder>" }, { "Desktop/project/late.md", "late" },
            { "Desktop/project/plan.md", "plan" } }));
}

// Only the data is copied: a sparse file arrives as sparse as it left, every byte in its place.
TEST(SafeMoveAcross, ASparseFileStaysSparse)
{
    const std::string data(4096, 'x');
    for (bool real : { false, true }) {
        SCOPED_TRACE(real ? "onto a real second file system" : "through a second file system faked by the steps");
        TempFolder root;
        SecondFileSystem second(root / "other");
        if (real && !second.folder()) {
            std::cout << "[ SKIPPED  ] onto a real second file system: " << second.reason() << "\n";
            continue;
        }
        // The real case is the 2 GB file of the report; faked, the copy lands beside the source.
        const off_t size = real ? off_t(2) << 30 : off_t(64) << 20;
        writeSparse(root / "disk.png", size, { 0, size / 2 }, data);
        ASSERT_LT(allocated(root / "disk.png"), 1 << 20) << "this file system does not keep holes";
        const std::filesystem::path images = (real ? *second.folder() : root.path()) / "Images";
        std::filesystem::create_directory(images);
        ScriptedMoveSteps steps;
        steps.acrossDevices = !real;
        CapturedLog log;

        auto placed = SafeMove::move(root / "disk.png", images, steps);
        ASSERT_TRUE(placed) << placed.error().message;
        EXPECT_FALSE(std::filesystem::exists(root / "disk.png"));
        EXPECT_EQ(std::filesystem::file_size(*placed), std::uintmax_t(size));
        EXPECT_LT(allocated(*placed), 1 << 20);
        EXPECT_EQ(readAt(*placed, 0, data.size()), data);
        EXPECT_EQ(readAt(*placed, size / 2, data.size()), data);
        EXPECT_EQ(readAt(*placed, size / 4, 16), std::string(16, '\0'));
        EXPECT_EQ(readAt(*placed, size - 16, 16), std::string(16, '\0'));
    }
}

// Across file systems a hard-linked file cannot take its other names along: the log says so.
TEST(SafeMoveAcross, SaysThatOtherNamesStillPointAtTheOldFile)
{
    TempFolder root;
    writeFile(root / "Desktop" / "a.txt", "shared");
    std::filesystem::create_hard_link(root / "Desktop" / "a.txt", root / "elsewhere.txt");
    std::filesystem::create_directory(root / "Docs");
    ScriptedMoveSteps steps;
    steps.acrossDevices = true;
    CapturedLog log;

    auto placed = SafeMove::move(root / "Desktop" / "a.txt", root / "Docs", steps);
    ASSERT_TRUE(placed) << placed.error().message;
    EXPECT_EQ(readFile(*placed), "shared");
    EXPECT_EQ(readFile(root / "elsewhere.txt"), "shared");
    EXPECT_EQ(linesWith(log.lines,
                  "desktop: " + quotedPath(root / "Desktop" / "a.txt")
                      + " had 1 other name(s), which still point at the old file, not at " + quotedPath(*placed)),
        1u);
}

TEST(SafeMoveAcross, MovesFilesAndFoldersOntoARealSecondFileSystem)
{
    TempFolder root;
    SecondFileSystem second(root / "other");
    if (!second.folder())
        GTEST_SKIP() << second.reason();
    const std::filesystem::path other = *second.folder();
    CapturedLog log;

    writeFile(root / "photo.png", "png bytes");
    ::chmod((root / "photo.png").c_str(), 0640);
    writeFile(root / "project" / "plan.md", "plan");
    writeFile(root / "project" / "assets" / "logo.png", "logo");
    std::filesystem::create_symlink("plan.md", root / "project" / "link");
    writeFile(other / "Images" / "photo.png", "already there");
    struct stat original { };
    ::stat((root / "photo.png").c_str(), &original);

    auto file = SafeMove::move(root / "photo.png", other / "Images");
    ASSERT_TRUE(file) << file.error().message;
    EXPECT_EQ(*file, other / "Images" / "photo 2.png");
    EXPECT_EQ(readFile(*file), "png bytes");
    EXPECT_EQ(readFile(other / "Images" / "photo.png"), "already there");
    struct stat copied { };
    ::stat(file->c_str(), &copied);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    EXPECT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);

    auto folder = SafeMove::move(root / "project", other);
    ASSERT_TRUE(folder) << folder.error().message;
    // A link inside a folder moves with what it names and stays as it was.
    EXPECT_EQ(tree(*folder),
        (Tree { { "assets", "<folder>" }, { "assets/logo.png", "logo" }, { "link", "-> plan.md" }, { "plan.md", "plan" } }));
    EXPECT_FALSE(std::filesystem::exists(root / "photo.png"));
    EXPECT_FALSE(std::filesystem::exists(root / "project"));
    // No temporary copy is left behind.
    EXPECT_EQ(tree(other).size(), 8u);
}
