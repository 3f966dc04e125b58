#include "core/App/Settings/FolderMove.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/Fnv1a.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <sys/stat.h>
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
    EXPECT_EQ(outcome.kept, (std::vector<fs::path> { user.dataHome / "Havrelle/selection.json", user.dataHome / "Dioravel/worlds2d/lava.json" }));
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

    {
        test::CapturedLog log;
        FolderMove::once();
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0],
            "folders: moved 14 files from the old folders into " + user.data.string() + " and " + user.config.string()
                + "; left in place (the name is taken there, or it could not move): "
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
    struct stat oldPlace {}, newPlace {};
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
