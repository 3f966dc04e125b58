/*
 * Covers how the command line becomes the settings of a run: looking up a flag's value, the plain
 * on/off flags, the start folders, the studio, the mood and the clock. Most tests are tables that
 * pair arguments with the expected result and the exact log lines. The saved selection, the
 * default avatar and whether the program is installed come from replaceable sources, so the tables
 * need no real settings. The last two tests use real files: a search for the default avatar up
 * through parent folders, and the packaged desktop entries.
 */
#include "core/App/Run/RunFlags.h"
#include "platform/base/Log.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>

using namespace dioravel;
using dioravel::test::CapturedLog;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

using Strings = std::vector<std::string>;
using Text = std::optional<std::string>;

RunFlagSources fakeSources(std::optional<SavedSelection> saved, Text defaultAvatar, bool shipped = false)
{
    RunFlagSources sources;
    sources.isShippedApp = shipped;
    // Captured by value, because the sources are used after this function has returned.
    sources.loadSelection = [saved] { return saved; };
    sources.defaultAvatarFolder = [defaultAvatar] { return defaultAvatar; };
    return sources;
}

}

TEST(Arguments, FlagValue)
{
    // The value is whatever follows the first exact match, even if it looks like a flag itself. A
    // flag at the very end has no value, case matters, and the first argument is searched like the
    // others.
    struct Case {
        Strings arguments;
        const char* flag;
        Text value;
    } cases[] = {
        { { "core", "--world", "worlds/a" }, "--world", "worlds/a" },
        { { "core", "--world" }, "--world", std::nullopt },
        { { "core", "--world", "--debug" }, "--world", "--debug" },
        { { "core", "--world", "a", "--world", "b" }, "--world", "a" },
        { { "core", "--World", "a" }, "--world", std::nullopt },
        { { "--world", "zero" }, "--world", "zero" },
        { {}, "--world", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Arguments(c.arguments).flagValue(c.flag), c.value) << c.arguments.size();
}

TEST(RunFlags, PresenceFlagsAndTheirSentences)
{
    CapturedLog log;
    RunFlags flags = RunFlags::read(Arguments(Strings { "core", "--debug", "--fish", "--no-sort", "--sync-wallpaper" }),
        fakeSources(std::nullopt, std::nullopt));
    EXPECT_TRUE(flags.debugMode);
    // None of the arguments has this name, and the run with no flags below leaves it off, so one
    // of the others switches it on.
    EXPECT_TRUE(flags.errandsMode);
    EXPECT_TRUE(flags.fishMode);
    EXPECT_TRUE(flags.autoSortOffThisRun);
    EXPECT_TRUE(flags.syncWallpaperMode);
    EXPECT_FALSE(flags.studioMode);
    EXPECT_EQ(log.lines, (Strings { "Auto sort is off for this run (--no-sort)." }));

    RunFlags none = RunFlags::read(Arguments(Strings { "core" }), fakeSources(std::nullopt, std::nullopt));
    EXPECT_FALSE(none.debugMode || none.errandsMode || none.fishMode || none.autoSortOffThisRun || none.syncWallpaperMode);
}

TEST(RunFlags, StartFolders)
{
    SavedSelection both { "saved/world", "saved/avatar" };
    SavedSelection worldOnly { "saved/world", std::nullopt };
    struct Case {
        const char* name;
        Strings arguments;
        std::optional<SavedSelection> saved;
        Text world;
        Text avatar;
        bool selectionRead;
        Strings lines;
    } cases[] = {
        { "no flags, no selection", { "core" }, std::nullopt, std::nullopt, "avatars/fox-01", true, {} },
        { "saved selection", { "core" }, both, "saved/world", "saved/avatar", true, {} },
        { "saved world only", { "core" }, worldOnly, "saved/world", "avatars/fox-01", true, {} },
        { "--avatar drops the selection", { "core", "--avatar", "mine" }, both, std::nullopt, "mine", false, {} },
        { "--world drops the selection", { "core", "--world", "w" }, both, "w", "avatars/fox-01", false, {} },
        { "--world takes a flag as its folder", { "core", "--world", "--debug" }, std::nullopt, "--debug",
            "avatars/fox-01", false, {} },
        { "--avatar without folder", { "core", "--avatar" }, both, std::nullopt, std::nullopt, false,
            { "--avatar needs a folder, like --avatar avatars/fox-01. Using the placeholder avatar." } },
        { "--world without folder", { "core", "--world" }, both, std::nullopt, "avatars/fox-01", false,
            { "--world needs a folder, like --world worlds/forest-01. Using the placeholder world." } },
    };
    for (const Case& c : cases) {
        CapturedLog log;
        bool read = false;
        RunFlagSources sources = fakeSources(c.saved, "avatars/fox-01");
        // Replaces the source made above to note whether the selection was asked for; with a
        // folder flag it must not even be read.
        sources.loadSelection = [&] { read = true; return c.saved; };
        RunFlags flags = RunFlags::read(Arguments(c.arguments), sources);
        EXPECT_EQ(flags.startWorldFolder, c.world) << c.name;
        EXPECT_EQ(flags.startAvatarFolder, c.avatar) << c.name;
        EXPECT_EQ(read, c.selectionRead) << c.name;
        EXPECT_EQ(log.lines, c.lines) << c.name;
    }
    // An argument taken as the world's folder still counts as a flag in its own right.
    RunFlags debug = RunFlags::read(Arguments(Strings { "core", "--world", "--debug" }), fakeSources(std::nullopt, std::nullopt));
    EXPECT_TRUE(debug.debugMode);
}

TEST(RunFlags, StudioMode)
{
    struct Case {
        Strings arguments;
        bool shipped;
        bool studio;
    } cases[] = {
        { { "core" }, true, true },
        { { "core", "--debug" }, true, false },
        { { "core", "--debug", "--studio" }, true, true },
        { { "core" }, false, false },
        { { "core", "--studio" }, false, true },
    };
    for (const Case& c : cases) {
        RunFlags flags = RunFlags::read(Arguments(c.arguments), fakeSources(std::nullopt, std::nullopt, c.shipped));
        EXPECT_EQ(flags.studioMode, c.studio) << c.arguments.size() << c.shipped;
    }
}

TEST(RunFlags, Mood)
{
    const char* sentence = "--mood needs calm, happy, sad, or icy. Using calm.";
    struct Case {
        Strings arguments;
        Mood mood;
        Strings lines;
    } cases[] = {
        { { "core", "--mood", "ICY" }, Mood::icy, {} },
        { { "core", "--mood", "happy" }, Mood::happy, {} },
        { { "core", "--mood" }, Mood::calm, {} },
        { { "core" }, Mood::calm, {} },
        { { "core", "--mood", "stormy" }, Mood::calm, { sentence } },
        { { "core", "--mood", "sad", "--mood", "icy" }, Mood::sad, {} },
    };
    for (const Case& c : cases) {
        CapturedLog log;
        EXPECT_EQ(RunFlags::moodFrom(Arguments(c.arguments)), c.mood) << c.arguments.size();
        EXPECT_EQ(log.lines, c.lines);
    }
}

// The run reads --clock once: the scenes of every screen and world take the hour, so a time that does
// not read is said once.
TEST(RunFlags, ClockIsReadOnceIntoAnHour)
{
    const char* sentence = "--clock needs a time like 19:30. Using the real clock.";
    struct Case {
        Strings arguments;
        std::optional<double> hour;
        Strings lines;
    } cases[] = {
        { { "core", "--clock", "19:30" }, 19.5, {} },
        { { "core", "--clock", "00:05" }, 5.0 / 60, {} },
        { { "core" }, std::nullopt, {} },
        { { "core", "--clock", "half past seven" }, std::nullopt, { sentence } },
        { { "core", "--clock", "24:00" }, std::nullopt, { sentence } },
    };
    for (const Case& c : cases) {
        CapturedLog log;
        RunFlags flags = RunFlags::read(Arguments(c.arguments), fakeSources(std::nullopt, std::nullopt));
        EXPECT_EQ(flags.clockHour, c.hour) << c.arguments.back();
        EXPECT_EQ(log.lines, c.lines) << c.arguments.back();
    }
}

TEST(RunFlags, DefaultAvatarFolderIsFoundUpToFiveParentsUp)
{
    TempFolder root;
    writeFile(root / "avatars/fox-01/manifest.json", "{}");
    // From e the parents are d, c, b, a and then the root, which is the fifth; from f the root is
    // the sixth and out of reach.
    std::filesystem::path five = root.path() / "a/b/c/d/e";
    std::filesystem::path six = root.path() / "a/b/c/d/e/f";
    std::filesystem::create_directories(six);
    EXPECT_EQ(findDefaultAvatarFolder({ five }), root.path() / "avatars/fox-01");
    EXPECT_EQ(findDefaultAvatarFolder({ six }), std::nullopt);
    // The starting folders are tried in turn: the first finds nothing, the second has the avatars
    // one parent up.
    EXPECT_EQ(findDefaultAvatarFolder({ six, root.path() / "a" }), root.path() / "avatars/fox-01");

    TempFolder empty;
    // A folder with the right name but no manifest.json is not taken as an avatar.
    writeFile(empty / "avatars/fox-01/sheet.png", "");
    EXPECT_EQ(findDefaultAvatarFolder({ empty.path() }), std::nullopt);
}

// The installed program started as each shipped entry starts it: the menu's opens the studio, the
// login entry's never does (and says it is a login start, which a second start keeps quiet).
TEST(RunFlags, TheMenuEntryOpensTheStudioAndTheLoginEntryNever)
{
    auto startedBy = [](const std::string& entry) {
        std::string text = dioravel::testing::readFile(std::filesystem::path(DIORAVEL_SOURCE_DIR) / "packaging" / entry);
        std::size_t exec = text.find("\nExec=");
        EXPECT_NE(exec, std::string::npos) << entry;
        // `exec` points at the line break before "Exec=", and those six characters are skipped.
        // The length runs up to the next line break; searching from exec + 1 keeps it from finding
        // the same one again.
        std::istringstream line(text.substr(exec + 6, text.find('\n', exec + 1) - exec - 6));
        // Splits at white space only, so the entries' command lines must do without quoting.
        Strings words { std::istream_iterator<std::string>(line), std::istream_iterator<std::string>() };
        EXPECT_EQ(words.at(0), "dioravel") << entry;
        // The front door hands its arguments on, after the main program's own path.
        words[0] = "/usr/bin/dioravel-core";
        // Read as the installed program, which opens the studio when given no flags, so the login
        // entry's own arguments have to keep it closed.
        return RunFlags::read(Arguments(words), fakeSources(std::nullopt, std::nullopt, true));
    };
    RunFlags menu = startedBy("dioravel.desktop");
    EXPECT_TRUE(menu.studioMode);
    EXPECT_FALSE(menu.autostart);
    RunFlags login = startedBy("autostart/dioravel.desktop");
    EXPECT_FALSE(login.studioMode);
    EXPECT_TRUE(login.autostart);
}
