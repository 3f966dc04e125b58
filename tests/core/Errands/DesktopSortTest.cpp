/*
 * Tests the rules that turn a Desktop folder into a list of sort jobs. DesktopSort picks a folder
 * by extension, leaves out what isn't a settled plain file, and makes missing folders, which take
 * files from the next call on. The tests use a real temporary folder, since links, pipes and file
 * times matter, and a scripted host where icon positions do. The last test covers finding a file's
 * icon and its centre.
 */
#include "core/Errands/DesktopSort.h"
#include "tests/support/ScriptedDesktopHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace dioravel;
using dioravel::test::ScriptedDesktopHost;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

using namespace std::chrono_literals;

struct SortFixture : ::testing::Test {
    // desktop and lines come before sort because sort's initialiser uses the one and its callback
    // writes to the other; members are built in this order.
    TempFolder desktop;
    std::vector<std::string> lines;
    DesktopSort sort { desktop.path(), [this](std::string_view line) { lines.emplace_back(line); } };
    // Taken once and passed to jobs, so a file's age is exact however long the test takes.
    std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now();

    // A file last changed `age` before now.
    void file(const std::string& name, std::chrono::milliseconds age = 10s)
    {
        // Writing stamps the current time, so the age is set afterwards. A negative age puts the
        // file in the future.
        writeFile(desktop / name, name);
        std::filesystem::last_write_time(desktop / name, now - age);
    }
    std::vector<std::string> jobNames()
    {
        std::vector<std::string> names;
        // Each call is a whole sort step, which can make folders and add lines, so calling twice
        // isn't the same as calling once.
        for (const SortJob& job : sort.jobs(now)) {
            EXPECT_EQ(job.file.parent_path(), desktop.path());
            names.push_back(job.file.filename().string() + " > " + job.folder.filename().string());
        }
        return names;
    }
};

}

TEST(DesktopSortRules, EveryExtensionFindsItsFolderInAnyCase)
{
    struct Case {
        const char* folder;
        std::vector<const char*> extensions;
    };
    const Case cases[] = {
        { "Docs", { "txt", "md", "csv", "pdf", "doc", "docx", "rtf", "pages", "xlsx", "numbers", "key", "pptx" } },
        { "Images", { "png", "jpg", "jpeg", "gif", "heic", "webp", "tiff" } },
        { "Music", { "wav", "m4a", "mp3", "aiff", "aif", "flac" } },
    };
    for (const Case& test : cases) {
        for (const char* extension : test.extensions) {
            std::string upper = extension;
            for (char& c : upper)
                c = char(std::toupper(c));
            EXPECT_EQ(DesktopSort::folderFor(std::string("file.") + extension), test.folder) << extension;
            EXPECT_EQ(DesktopSort::folderFor("My File." + upper), test.folder) << upper;
        }
    }
    // Only the last extension counts, so a.txt.zip finds nothing. A leading dot starts a hidden
    // name, not an extension, and a bare txt has none.
    for (const char* name : { "notes", "archive.zip", "movie.mp4", "trailing.", ".txt", "txt", "a.txt.zip" })
        EXPECT_EQ(DesktopSort::folderFor(name), std::nullopt) << name;
    EXPECT_EQ(DesktopSort::folderFor("a.zip.txt"), "Docs");
}

TEST_F(SortFixture, LooseFilesAreListedByNameIntoExistingFolders)
{
    std::filesystem::create_directory(desktop / "Docs");
    std::filesystem::create_directory(desktop / "Images");
    file("report.PDF");
    file("Photo.JPG");
    file("notes");
    file(".secret.txt");
    std::filesystem::create_directory(desktop / "folder.txt");
    // Just saved, or stamped in the future: left for later.
    file("fresh.txt", 1500ms);
    file("future.png", -1h);
    file("Zebra.txt");
    file("apple.txt");
    // Names sort by byte value, so capitals come first: Z is 90 and a is 97, which puts Zebra
    // before apple.
    EXPECT_EQ(jobNames(), (std::vector<std::string> { "Photo.JPG > Images", "Zebra.txt > Docs", "apple.txt > Docs", "report.PDF > Docs" }));
    EXPECT_TRUE(lines.empty());
}

TEST_F(SortFixture, OnlyPlainFilesAreLooseLinksPipesAndDevicesStay)
{
    std::filesystem::create_directory(desktop / "Docs");
    file("plain.txt");
    // Following this link would lead to a plain file ten seconds old, so it is left out only if
    // the link itself is judged.
    std::filesystem::create_symlink(desktop / "plain.txt", desktop / "link.txt");
    std::filesystem::create_symlink("plain.txt", desktop / "relative.txt");
    std::filesystem::create_symlink(desktop / "gone.txt", desktop / "dangling.txt");
    ASSERT_EQ(::mkfifo((desktop / "pipe.txt").c_str(), 0600), 0);
    // Aged like plain.txt, so that its kind and not its freshness keeps it out.
    std::filesystem::last_write_time(desktop / "pipe.txt", now - 10s);
    EXPECT_EQ(jobNames(), (std::vector<std::string> { "plain.txt > Docs" }));
}

TEST_F(SortFixture, AMissingFolderIsMadeOnceAndTakesFilesFromTheNextStep)
{
    std::filesystem::create_directory(desktop / "Images");
    file("a.txt");
    file("b.md");
    file("c.png");
    EXPECT_EQ(jobNames(), (std::vector<std::string> { "c.png > Images" }));
    EXPECT_TRUE(std::filesystem::is_directory(desktop / "Docs"));
    EXPECT_EQ(lines, (std::vector<std::string> { "sort: made Docs on the Desktop" }));
    EXPECT_EQ(jobNames(), (std::vector<std::string> { "a.txt > Docs", "b.md > Docs", "c.png > Images" }));

    // Made again after the user removed it: no second announcement.
    std::filesystem::remove(desktop / "Docs");
    EXPECT_EQ(jobNames(), (std::vector<std::string> { "c.png > Images" }));
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(SortFixture, AMadeFolderIsPlacedAtTheCentreOfItsFilesIcons)
{
    ScriptedDesktopHost host(desktop.path());
    DesktopSort placing { desktop.path(), [this](std::string_view line) { lines.emplace_back(line); }, &host };
    std::filesystem::create_directory(desktop / "Images");
    host.place("Images", { 50, 50 });
    file("a.txt");
    host.place("a.txt", { 100, 400 });
    // Still being written: not taken yet, but the folder goes near it too.
    file("b.md", 0s);
    host.place("b.md", { 300, 200 });
    file("c.png");
    host.place("c.png", { 900, 100 });
    // Not shown yet: it doesn't count.
    file("d.txt");
    file("e.mp3");
    host.positionFailures["Music"] = "no room";
    host.place("e.mp3", { 600, 300 });

    placing.jobs(now);
    // Midway between a.txt at (100, 400) and b.md at (300, 200): x is 400 / 2 = 200 and y is 600 /
    // 2 = 300. Images was there already, so it stays where it is.
    EXPECT_EQ(host.position("Docs"), (Point { 200, 300 }));
    EXPECT_EQ(host.position("Images"), (Point { 50, 50 }));
    EXPECT_EQ(host.calls, (std::vector<std::string> { "setPosition Docs", "setPosition Music" }));
    EXPECT_EQ(lines.back(), "sort: couldn't place Music near its files: no room");

    // A folder whose files the Desktop doesn't show stays where the Desktop lists it.
    std::filesystem::remove(desktop / "Docs");
    // With no icons there is nothing to take a centre from, so Docs is made again without a
    // setPosition call.
    host.frames.clear();
    host.calls.clear();
    placing.jobs(now);
    EXPECT_TRUE(std::filesystem::is_directory(desktop / "Docs"));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SortFixture, APlainFileNamedLikeTheFolderBlocksItsFilesSilently)
{
    // Docs here is a file, so the folder can't be made, and having no extension it is no job
    // itself.
    file("Docs");
    file("a.txt");
    EXPECT_TRUE(jobNames().empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(std::filesystem::is_directory(desktop / "Docs"));
}

TEST_F(SortFixture, AMissingDesktopHasNoJobs)
{
    DesktopSort nowhere(desktop / "missing", [this](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(nowhere.jobs(now).empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(SortFixture, ItemsAreFoundByFullNameElseWithoutExtension)
{
    ScriptedDesktopHost host(desktop.path());
    host.place("Report", { 100, 100 });
    host.place("notes.txt", { 200, 100 });
    host.place("notes", { 300, 100 });

    // No icon is called Report.pdf, so the one without the extension is taken. Its frame is 64
    // wide and high around (100, 100), which puts the corner at 100 - 32 = 68.
    auto report = DesktopSort::item(desktop / "Report.pdf", host.iconFrames(), desktop.path());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->name, "Report");
    EXPECT_EQ(report->url, desktop / "Report.pdf");
    EXPECT_EQ(report->frame, (Rect { 68, 68, 64, 64 }));
    // Both notes.txt and notes would fit; the full name wins, so the middle is at 200 and not 300.
    auto notes = DesktopSort::item(desktop / "notes.txt", host.iconFrames(), desktop.path());
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->frame.midX(), 200);
    EXPECT_FALSE(DesktopSort::item(desktop / "other.txt", host.iconFrames(), desktop.path()));

    // The centre is read afresh; an icon gone keeps the one it was found at.
    host.place("Report", { 500, 600 });
    EXPECT_EQ(DesktopSort::centre(*report, host), (Point { 500, 600 }));
    host.frames.clear();
    // Comes from the frame stored in report, 68 + 64 / 2 = 100, and not from the later place at
    // (500, 600).
    EXPECT_EQ(DesktopSort::centre(*report, host), (Point { 100, 100 }));
}
