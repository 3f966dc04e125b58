#include "core/App/Settings/FolderMove.h"
#include "platform/base/Log.h"
#include "tests/platform/desktop/ScriptedMoveSteps.h"
#include "tests/platform/desktop/SecondFileSystem.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;

namespace fs = std::filesystem;

namespace {

// Every regular file under `root` (links neither followed nor counted) by its relative path, with
// a checksum of its bytes.
std::map<std::string, std::uint64_t> checksums(const fs::path& root)
{
    std::map<std::string, std::uint64_t> sums;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink() || !entry.is_regular_file())
            continue;
        std::string bytes = readFile(entry.path());
        sums[fs::relative(entry.path(), root).string()]
            = test::fnv1a({ reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() });
    }
    return sums;
}

std::multiset<std::uint64_t> sumsOnly(const std::map<std::string, std::uint64_t>& sums)
{
    std::multiset<std::uint64_t> values;
    for (const auto& [path, sum] : sums)
        values.insert(sum);
    return values;
}

// A user of the earlier versions: files in all four old places, some names taken twice, links to an
// installed copy's content, and the files another program shares in ~/.havrelle.
struct OldHome {
    test::TempFolder root;
    fs::path home = root / "home";
    fs::path installed = root / "usr/share/dioravel";
    fs::path dataHome = home / ".local/share";
    fs::path config = home / ".config/dioravel";
    fs::path data = dataHome / "dioravel";

    OldHome()
    {
        writeFile(installed / "library/index.json", "{\"installed\": true}");
        writeFile(installed / "worlds/village/world.json", "installed village");

        writeFile(config / "defaults.json", "{\"wallpaperWorld\": \"lake\"}");

        writeFile(home / ".havrelle/imessage_mood.json", "{\"mood\": \"calm\"}");
        writeFile(home / ".havrelle/imessage_tracking", "on");
        writeFile(home / ".havrelle/imessage_watcher.heartbeat", "");
        writeFile(home / ".havrelle/worlds2d/lava.json", "lava from the dot folder");
        writeFile(home / ".havrelle/worlds2d/previews/lava.png", "lava preview");
        writeFile(home / ".havrelle/props-cache/0123456789abcdef01234567.txt", "a model reply");
        writeFile(home / ".havrelle/desktop-positions.json", "{\"Docs\": [1, 2]}");
        writeFile(home / ".havrelle/anthropic_key", "sk-file");

        writeFile(dataHome / "Havrelle/.env", "ANTHROPIC_API_KEY=sk-env");
        writeFile(dataHome / "Havrelle/selection.json", "{\"world\": \"old\"}");
        writeFile(dataHome / "Havrelle/schedule.json", "[]");
        writeFile(dataHome / "Havrelle/snapshots/screen0-a.png", "snapshot");
        writeFile(dataHome / "Havrelle/studio photos/me.jpg", "photo");

        writeFile(dataHome / "Dioravel/worlds2d/lava.json", "lava from the installed copy");
        writeFile(dataHome / "Dioravel/worlds2d/isle.json", "isle");
        writeFile(dataHome / "Dioravel/props-cache/fedcba9876543210fedcba98.txt", "another reply");
        writeFile(dataHome / "Dioravel/avatars/mine/avatar.png", "my avatar");
        fs::create_directories(dataHome / "Dioravel/worlds");
        fs::create_symlink(installed / "worlds/village", dataHome / "Dioravel/worlds/village");
        fs::create_symlink(installed / "library", dataHome / "Dioravel/library");

        // Already in the new place: the old file of that name must stay where it was.
        writeFile(data / "selection.json", "{\"world\": \"new\"}");
    }

    FolderMove::Outcome move() const { return FolderMove::move(FolderMove::routes(home, dataHome, config, data)); }
};

}

TEST(FolderMove, EveryOldFileIsFoundInTheNewFoldersAndNoneIsReplaced)
{
    OldHome user;
    const auto homeBefore = checksums(user.home);
    const auto installedBefore = checksums(user.installed);

    FolderMove::Outcome outcome = user.move();

    struct Expected {
        fs::path file;
        const char* text;
    };
    const Expected found[] = {
        { user.config / "defaults.json", "{\"wallpaperWorld\": \"lake\"}" },
        { user.config / "anthropic_key", "sk-file" },
        { user.config / ".env", "ANTHROPIC_API_KEY=sk-env" },
        { user.data / "worlds2d/lava.json", "lava from the dot folder" },
        { user.data / "worlds2d/previews/lava.png", "lava preview" },
        { user.data / "worlds2d/isle.json", "isle" },
        { user.data / "props-cache/0123456789abcdef01234567.txt", "a model reply" },
        { user.data / "props-cache/fedcba9876543210fedcba98.txt", "another reply" },
        { user.data / "desktop-positions.json", "{\"Docs\": [1, 2]}" },
        { user.data / "selection.json", "{\"world\": \"new\"}" },
        { user.data / "schedule.json", "[]" },
        { user.data / "snapshots/screen0-a.png", "snapshot" },
        { user.data / "studio photos/me.jpg", "photo" },
        { user.data / "avatars/mine/avatar.png", "my avatar" },
        // Shared by that path with another program: they stay.
        { user.home / ".havrelle/imessage_mood.json", "{\"mood\": \"calm\"}" },
        { user.home / ".havrelle/imessage_tracking", "on" },
        { user.home / ".havrelle/imessage_watcher.heartbeat", "" },
        // The names were taken in the new place.
        { user.dataHome / "Havrelle/selection.json", "{\"world\": \"old\"}" },
        { user.dataHome / "Dioravel/worlds2d/lava.json", "lava from the installed copy" },
        // Through the moved link, the installed content itself.
        { user.data / "library/index.json", "{\"installed\": true}" },
        { user.data / "worlds/village/world.json", "installed village" },
    };
    for (const Expected& expected : found) {
        SCOPED_TRACE(expected.file);
        ASSERT_TRUE(fs::is_regular_file(expected.file));
        EXPECT_EQ(readFile(expected.file), expected.text);
    }
    EXPECT_EQ(outcome.kept, (std::vector<FolderMove::Kept> { { user.dataHome / "Havrelle/selection.json", "the name is taken there" }, { user.dataHome / "Dioravel/worlds2d/lava.json", "the name is taken there" } }));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.movedFiles, 14);

    // Links moved as links, the installed copy never entered: its files are where they were.
    EXPECT_EQ(fs::read_symlink(user.data / "library"), user.installed / "library");
    EXPECT_EQ(fs::read_symlink(user.data / "worlds/village"), user.installed / "worlds/village");
    EXPECT_EQ(checksums(user.installed), installedBefore);

    // Nothing lost, nothing written over: the same files, byte for byte, under other names.
    EXPECT_EQ(sumsOnly(checksums(user.home)), sumsOnly(homeBefore));

    // Emptied old folders are gone; the ones holding what stayed are not.
    EXPECT_TRUE(fs::exists(user.dataHome / "Havrelle"));
    EXPECT_EQ(fs::exists(user.dataHome / "Dioravel/props-cache"), false);
    EXPECT_EQ(fs::exists(user.home / ".havrelle/worlds2d"), false);

    // A second pass finds nothing more to move and changes nothing.
    const auto afterFirst = checksums(user.home);
    FolderMove::Outcome again = user.move();
    EXPECT_EQ(again.movedFiles, 0);
    EXPECT_EQ(again.kept, outcome.kept);
    EXPECT_EQ(checksums(user.home), afterFirst);
}

TEST(FolderMove, LinkedOldFolderAndUnknownEntriesOfTheSharedFolderStay)
{
    test::TempFolder root;
    fs::path home = root / "home";
    fs::path elsewhere = root / "elsewhere";
    writeFile(elsewhere / "schedule.json", "[]");
    fs::create_directories(home / ".local/share");
    fs::create_symlink(elsewhere, home / ".local/share/Havrelle");
    writeFile(home / ".havrelle/notes of another program.txt", "theirs");

    fs::path data = home / ".local/share/dioravel";
    FolderMove::Outcome outcome
        = FolderMove::move(FolderMove::routes(home, home / ".local/share", home / ".config/dioravel", data));

    EXPECT_EQ(outcome.movedFiles, 0);
    EXPECT_TRUE(outcome.kept.empty());
    EXPECT_EQ(readFile(elsewhere / "schedule.json"), "[]");
    EXPECT_EQ(readFile(home / ".havrelle/notes of another program.txt"), "theirs");
    EXPECT_FALSE(fs::exists(data));
}

TEST(FolderMove, RunsOnceAndSaysSoInOneLine)
{
    OldHome user;
    test::ScopedEnv home("HOME", user.home.string());
    test::ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    test::ScopedEnv configHome("XDG_CONFIG_HOME", nullptr);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);

    {
        test::CapturedLog log;
        FolderMove::once();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0],
            "folders: moved 14 files from the old folders into " + user.data.string() + " and " + user.config.string()
                + "; left in place, the name is taken there: "
                + (user.dataHome / "Havrelle/selection.json").string() + " " + (user.dataHome / "Dioravel/worlds2d/lava.json").string());
    }
    EXPECT_EQ(readFile(user.data / "schedule.json"), "[]");

    // Files an older version writes again later are not moved a second time, nor named again.
    writeFile(user.home / ".havrelle/worlds2d/later.json", "later");
    {
        test::CapturedLog log;
        FolderMove::once();
        EXPECT_TRUE(log.lines.empty());
    }
    EXPECT_TRUE(fs::exists(user.home / ".havrelle/worlds2d/later.json"));
    EXPECT_FALSE(fs::exists(user.data / "worlds2d/later.json"));
}

// A data folder on another file system than the old one (the test's memory folder against the
// build tree): entries are copied, links as links, and leave the old place once copied.
TEST(FolderMove, MovesAcrossFileSystemsKeepingLinksAsLinks)
{
    test::TempFolder root;
    const fs::path data = fs::path(DIORAVEL_BINARY_DIR) / ("folder-move-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    struct Cleanup {
        fs::path folder;
        ~Cleanup() { fs::remove_all(folder); }
    } cleanup { data };
    struct stat oldPlace {
    }, newPlace {};
    ASSERT_EQ(::stat(root.path().c_str(), &oldPlace), 0);
    ASSERT_EQ(::stat(data.c_str(), &newPlace), 0);
    if (oldPlace.st_dev == newPlace.st_dev)
        GTEST_SKIP() << "the temporary folder and the build tree are on one file system";

    const fs::path home = root / "home";
    const fs::path installed = root / "installed";
    writeFile(installed / "library/index.json", "{}");
    const fs::path old = home / ".local/share/Havrelle";
    writeFile(old / "snapshots/screen0-a.png", "snapshot");
    writeFile(old / "schedule.json", "[]");
    fs::create_symlink(installed / "library", old / "library");

    FolderMove::Outcome outcome = FolderMove::move({ { old, data, {} } });

    EXPECT_EQ(outcome.movedFiles, 3);
    EXPECT_TRUE(outcome.kept.empty());
    EXPECT_EQ(readFile(data / "snapshots/screen0-a.png"), "snapshot");
    EXPECT_EQ(readFile(data / "schedule.json"), "[]");
    EXPECT_TRUE(fs::is_symlink(data / "library"));
    EXPECT_EQ(fs::read_symlink(data / "library"), installed / "library");
    EXPECT_EQ(readFile(installed / "library/index.json"), "{}");
    EXPECT_FALSE(fs::exists(old));
}

namespace {

using Step = test::ScriptedMoveSteps::Step;

// A user of an earlier version with `count` files in ~/.local/share/Havrelle (some in folders),
// the environment pointing at that home, and the data folder either beside it or, when `across`,
// a link to a folder on another file system.
struct ManyFilesHome {
    test::TempFolder root;
    fs::path home = root / "home";
    fs::path old = home / ".local/share/Havrelle";
    fs::path data = home / ".local/share/dioravel";
    fs::path config = home / ".config/dioravel";
    test::ScopedEnv homeVariable { "HOME", home.string() };
    test::ScopedEnv dataHome { "XDG_DATA_HOME", nullptr };
    test::ScopedEnv configHome { "XDG_CONFIG_HOME", nullptr };
    test::ScopedEnv runtime { "XDG_RUNTIME_DIR", nullptr };
    std::map<std::string, std::uint64_t> before;

    ManyFilesHome(int count, const std::optional<fs::path>& elsewhere)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = i % 3 == 0 ? "worlds2d/world" + std::to_string(i) + ".json"
                                                : "file" + std::to_string(i) + ".txt";
            writeFile(old / name, "contents of " + name + std::string(std::size_t(i) * 37, char('a' + i % 26)));
        }
        if (elsewhere) {
            fs::create_directories(data.parent_path());
            fs::create_directory_symlink(*elsewhere, data);
        }
        if (fs::exists(old))
            before = checksums(old);
    }

    bool marked() const { return fs::exists(data / ".old-folders-moved"); }
};

std::vector<std::string> linesOf(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs `job` in a child process that logs into `logFile`; gives the child's id.
template<typename Job>
pid_t inChild(const fs::path& logFile, Job job)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    Log::setSink([logFile](std::string_view line) { std::ofstream(logFile, std::ios::app) << line << '\n'; });
    job();
    ::_exit(0);
}

int waitFor(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

}

// Two copies of the program started together: one moves while the other waits, then finds the
// work done and says nothing. No file is lost or found twice, and the one line is true.
TEST(FolderMove, TwoCopiesStartedTogetherMoveEachFileOnce)
{
    test::TempFolder mounts;
    test::SecondFileSystem second(mounts / "second");
    for (bool across : { false, true }) {
        SCOPED_TRACE(across ? "across file systems" : "on one file system");
        if (across && !second.folder()) {
            std::cout << "across file systems skipped: " << second.reason() << "\n";
            continue;
        }
        ManyFilesHome user(300, across ? std::optional(*second.folder() / "data") : std::nullopt);
        if (across)
            fs::create_directories(*second.folder() / "data");

        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t copies[2];
        for (int n = 0; n < 2; ++n) {
            copies[n] = inChild(user.root / ("log" + std::to_string(n)), [&] {
                ::close(start[1]);
                char go;
                while (::read(start[0], &go, 1) < 0 && errno == EINTR) { }
                FolderMove::once();
            });
        }
        ::close(start[0]);
        ::close(start[1]); // both start now
        for (pid_t copy : copies)
            EXPECT_EQ(waitFor(copy), 0);

        std::vector<std::string> lines = linesOf(user.root / "log0");
        for (const std::string& line : linesOf(user.root / "log1"))
            lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "folders: moved 300 files from the old folders into " + user.data.string() + " and " + user.config.string());
        auto after = checksums(user.data);
        after.erase(".old-folders-moved");
        EXPECT_EQ(after, user.before);
        EXPECT_FALSE(fs::exists(user.old));
        EXPECT_TRUE(user.marked());
        if (across)
            fs::remove_all(*second.folder() / "data");
    }
}

// A move that fails for one entry moves the others, keeps that one where it was with the reason,
// writes no marker, and is tried again at the next start, which finishes it.
TEST(FolderMove, AMoveThatCannotFinishIsTriedAgainAtTheNextStart)
{
    struct Case {
        const char* label;
        Step step;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        { "the data folder full", Step::copy, ENOSPC, "no space on the data folder's file system" },
        { "a file that cannot be read", Step::copy, EACCES, "copying failed: Permission denied" },
        { "the disk failing", Step::sync, EIO, "writing the copy to disk failed: Input/output error" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ManyFilesHome user(6, std::nullopt);
        const fs::path failing = user.old / "worlds2d";
        test::ScriptedMoveSteps steps;
        steps.acrossDevices = true;
        // A copy names its source, a sync the copy: the one folder among the entries.
        steps.before = [&](Step step, const fs::path& from, const fs::path&) {
            return step == c.step && (from == failing || (step == Step::sync && fs::is_directory(from))) ? c.error : 0;
        };
        {
            test::CapturedLog log;
            FolderMove::once(steps);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(std::string("; left in place, ") + c.reason + ": "), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(failing.string()), std::string::npos) << log.lines[0];
            EXPECT_TRUE(log.lines[0].ends_with("; the next start tries again")) << log.lines[0];
        }
        EXPECT_FALSE(user.marked());
        // What is named as left in place is there, whole; nothing is found twice, nothing lost.
        auto kept = checksums(failing);
        for (const auto& [name, sum] : kept)
            EXPECT_EQ(sum, user.before.at("worlds2d/" + name));
        auto moved = checksums(user.data);
        for (const auto& [name, sum] : moved)
            EXPECT_EQ(sum, user.before.at(name));
        EXPECT_EQ(kept.size() + moved.size(), user.before.size());
        EXPECT_TRUE(test::tree(user.data).count("worlds2d") == 0) << "no part of the failed copy stays";

        {
            test::CapturedLog log;
            FolderMove::once();
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_TRUE(log.lines[0].starts_with("folders: moved " + std::to_string(kept.size()) + " file")) << log.lines[0];
        }
        auto after = checksums(user.data);
        after.erase(".old-folders-moved");
        EXPECT_EQ(after, user.before);
        EXPECT_TRUE(user.marked());
    }
}

// A data folder on a full file system: what fits moves, what does not stays whole in the old
// folder, no marker is written, and the move finishes once there is room.
TEST(FolderMove, AFullDataFolderLeavesTheRestWhereItWas)
{
    test::TempFolder mounts;
    test::SecondFileSystem second(mounts / "second");
    if (!second.folder())
        GTEST_SKIP() << second.reason();
    const fs::path elsewhere = *second.folder() / "data";
    fs::create_directories(elsewhere);
    ManyFilesHome user(4, elsewhere);
    // Fills the other file system but for a little room.
    const fs::path filler = elsewhere / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(1 << 16, 'x');
        while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) { }
    }
    fs::resize_file(filler, fs::file_size(filler) - (256 << 10));
    writeFile(user.old / "big.bin", std::string(std::size_t(1) << 20, 'b'));
    user.before = checksums(user.old);

    {
        test::CapturedLog log;
        FolderMove::once();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("; left in place, no space on the data folder's file system: " + (user.old / "big.bin").string()),
            std::string::npos)
            << log.lines[0];
    }
    EXPECT_FALSE(user.marked());
    EXPECT_EQ(readFile(user.old / "big.bin"), std::string(std::size_t(1) << 20, 'b'));
    EXPECT_FALSE(fs::exists(elsewhere / "big.bin"));

    fs::remove(filler);
    {
        test::CapturedLog log;
        FolderMove::once();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with("folders: moved 1 file ")) << log.lines[0];
    }
    auto after = checksums(user.data);
    after.erase(".old-folders-moved");
    EXPECT_EQ(after, user.before);
    EXPECT_TRUE(user.marked());
    fs::remove_all(elsewhere);
}

// A copy killed in the middle of a file: the new folder never holds a part of it under its name;
// the next start drops the part and moves the file whole.
// A kill at either moment of a move across file systems: while the copy is written, and after the
// whole copy has its name but before the original is gone. Neither leaves part of a file under its
// name, and the next start ends with one whole copy, in the new folder.
TEST(FolderMove, AMoveKilledMidWayEndsWithOneWholeCopy)
{
    using Step = test::ScriptedMoveSteps::Step;
    const std::string big(std::size_t(1) << 20, 'z');
    struct Case {
        const char* what;
        Step step;
        const char* firstLine;
    } cases[] = {
        { "half the copy written", Step::copy, "folders: removed \"" },
        { "the copy in place, the original not yet removed", Step::removeSource, "folders: moved 2 files" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ManyFilesHome user(1, std::nullopt);
        writeFile(user.old / "big.bin", big);
        user.before = checksums(user.old);

        const pid_t mover = inChild(user.root / "log", [&] {
            test::ScriptedMoveSteps steps;
            steps.acrossDevices = true;
            steps.before = [&](Step step, const fs::path& from, const fs::path& to) {
                if (step == c.step && from.filename() == "big.bin") {
                    if (step == Step::copy)
                        std::ofstream(to, std::ios::binary) << big.substr(0, big.size() / 2) << std::flush;
                    ::raise(SIGKILL);
                }
                return 0;
            };
            FolderMove::once(steps);
        });
        const int status = waitFor(mover);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(!fs::exists(user.data / "big.bin") || readFile(user.data / "big.bin") == big);
        EXPECT_EQ(readFile(user.old / "big.bin"), big);
        EXPECT_FALSE(user.marked());

        {
            test::CapturedLog log;
            FolderMove::once();
            ASSERT_FALSE(log.lines.empty());
            EXPECT_TRUE(log.lines[0].starts_with(c.firstLine)) << log.lines[0];
        }
        auto after = checksums(user.data);
        after.erase(".old-folders-moved");
        EXPECT_EQ(after, user.before);
        EXPECT_FALSE(fs::exists(user.old / "big.bin")) << "a second copy left behind";
        EXPECT_TRUE(user.marked());
    }
}

// Relative links still name what they named from their new folders, on one file system and
// across two: one that leaves the moved folders is rewritten, one inside them is kept as it is,
// also inside a folder that moves as a whole.
TEST(FolderMove, RelativeLinksStillNameWhatTheyNamed)
{
    test::TempFolder mounts;
    test::SecondFileSystem second(mounts / "second");
    struct Case {
        fs::path link;
        fs::path target;
        const char* reads;
    };
    for (bool across : { false, true }) {
        SCOPED_TRACE(across ? "across file systems" : "on one file system");
        if (across && !second.folder())
            continue;
        if (across)
            fs::create_directories(*second.folder() / "data");
        ManyFilesHome user(0, across ? std::optional(*second.folder() / "data") : std::nullopt);
        writeFile(user.home / "Pictures/sky.png", "sky");
        writeFile(user.old / "snapshots/a.png", "snapshot a");
        writeFile(user.home / ".havrelle/worlds2d/lava.json", "lava");
        const Case cases[] = {
            { "Havrelle/pictures", "../../../Pictures", "" },
            { "Havrelle/current.png", "snapshots/a.png", "snapshot a" },
            { "Havrelle/snapshots/sky.png", "../../../../Pictures/sky.png", "sky" },
            { "Havrelle/snapshots/again.png", "a.png", "snapshot a" },
            { ".havrelle/worlds2d/sky.png", "../../Pictures/sky.png", "sky" },
            { ".havrelle/worlds2d/same.json", "./lava.json", "lava" },
        };
        for (const Case& c : cases) {
            const fs::path at = c.link.begin()->string() == "Havrelle" ? user.home / ".local/share" / c.link : user.home / c.link;
            fs::create_symlink(c.target, at);
        }

        FolderMove::Outcome outcome = FolderMove::move(
            FolderMove::routes(user.home, user.home / ".local/share", user.config, user.data));

        EXPECT_TRUE(outcome.kept.empty());
        EXPECT_FALSE(fs::exists(user.old));
        for (const Case& c : cases) {
            const fs::path moved = user.data / c.link.lexically_relative(*c.link.begin());
            SCOPED_TRACE(moved);
            ASSERT_TRUE(fs::is_symlink(moved));
            EXPECT_TRUE(fs::read_symlink(moved).is_relative());
            if (*c.reads)
                EXPECT_EQ(readFile(moved), c.reads);
            else
                EXPECT_TRUE(fs::equivalent(moved, user.home / "Pictures"));
        }
        if (across)
            fs::remove_all(*second.folder() / "data");
    }
}
