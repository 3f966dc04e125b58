/*
 * Checks how a program finds its installed content, links it into a user's data folder, points its
 * environment there, and later drops links whose target is gone. Each test builds a small tree in
 * its own temporary folder, calls one or two static AppPaths functions on it and then looks at the
 * disk or the environment. The link checks mostly examine the link itself, because following it
 * would hide whether an entry is real, linked or dangling.
 */
#include "core/App/Settings/AppPaths.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace fs = std::filesystem;

namespace {

// <prefix>/bin/dioravel-core with <prefix>/share/dioravel holding what an installed run needs.
fs::path installAt(const fs::path& prefix, bool withIndex = true, bool withWorlds = true)
{
    writeFile(prefix / "bin/dioravel-core", "");
    fs::path resources = prefix / "share/dioravel";
    // The library folder exists even without an index, so the no-index case differs from a full
    // install by index.json alone.
    fs::create_directories(resources / "library");
    if (withIndex)
        writeFile(resources / "library/index.json", "{}");
    if (withWorlds)
        fs::create_directories(resources / "worlds");
    return resources;
}

}

TEST(AppPaths, InstalledLayoutIsRecognised)
{
    TempFolder folder;
    fs::path installed = folder / "installed";
    fs::path resources = installAt(installed);
    installAt(folder / "no-index", false, true);
    installAt(folder / "no-worlds", true, false);
    writeFile(folder / "build/dioravel-core", "");
    // Beside this link there is no share/dioravel, so the content is found only if the link is
    // resolved before stepping up from bin.
    fs::create_symlink(installed / "bin", folder / "bin-link");

    EXPECT_EQ(AppPaths::resourcesFor(installed / "bin/dioravel-core"), resources);
    EXPECT_EQ(AppPaths::resourcesFor(folder / "bin-link/dioravel-core"), resources);
    EXPECT_EQ(AppPaths::resourcesFor(folder / "no-index/bin/dioravel-core"), std::nullopt);
    EXPECT_EQ(AppPaths::resourcesFor(folder / "no-worlds/bin/dioravel-core"), std::nullopt);
    EXPECT_EQ(AppPaths::resourcesFor(folder / "build/dioravel-core"), std::nullopt);
    EXPECT_EQ(AppPaths::resourcesFor(folder / "missing/bin/dioravel-core"), std::nullopt);
}

TEST(AppPaths, LinkRepointsLinksAndLeavesRealItems)
{
    TempFolder folder;
    fs::path target = folder / "target";
    fs::create_directories(target);
    // Nothing exists at "elsewhere", so this link dangles: a check that follows links would call
    // the name free, yet creating a link there would fail.
    fs::create_symlink(folder / "elsewhere", folder / "stale");
    fs::create_directories(folder / "real");
    writeFile(folder / "file", "mine");
    fs::create_symlink(target, folder / "right");

    for (const char* name : { "new", "stale", "real", "file", "right" })
        AppPaths::link(folder / name, target);

    EXPECT_EQ(fs::read_symlink(folder / "new"), target);
    EXPECT_EQ(fs::read_symlink(folder / "stale"), target);
    EXPECT_EQ(fs::read_symlink(folder / "right"), target);
    // symlink_status does not follow links; a plain is_directory would also pass if "real" had
    // been replaced by a link to the target folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder / "real")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "file")));
}

TEST(AppPaths, PrepareMakesFoldersAndLinksContent)
{
    TempFolder folder;
    fs::path resources = installAt(folder / "prefix");
    fs::create_directories(resources / "worlds/forest-01");
    fs::create_directories(resources / "worlds/.hidden");
    fs::create_directories(resources / "avatars/fox-01");
    fs::path support = folder / "data/Dioravel";
    fs::create_directories(support / "worlds/forest-01"); // the user's own folder of that name

    EXPECT_EQ(AppPaths::prepare(resources, support), support);

    // These must be real folders, not links: worlds and avatars get one link per installed entry,
    // which leaves room for the user's own beside them, while library below is a single link.
    for (const char* made : { "worlds", "avatars", "worlds2d", "props-cache" })
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(support / made))) << made;
    EXPECT_EQ(fs::read_symlink(support / "library"), resources / "library");
    EXPECT_EQ(fs::read_symlink(support / "avatars/fox-01"), resources / "avatars/fox-01");
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(support / "worlds/forest-01")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(support / "worlds/.hidden")));

    // A second start changes nothing.
    EXPECT_EQ(AppPaths::prepare(resources, support), support);
    EXPECT_EQ(fs::read_symlink(support / "avatars/fox-01"), resources / "avatars/fox-01");
}

TEST(AppPaths, EnterSetsOnlyUnsetVariables)
{
    TempFolder folder;
    ScopedEnv worlds("HAVRELLE_WORLDS2D", std::nullopt);
    // Set but empty still counts as set, unlike the nullopt above, so enter must leave it empty.
    ScopedEnv cache("HAVRELLE_PROPS_CACHE", std::string());
    ScopedEnv library("HAVRELLE_LIBRARY", "/my/library");
    fs::path previous = fs::current_path();

    AppPaths::enter(folder.path(), "/res");
    fs::path entered = fs::current_path();
    // The working directory belongs to the whole process, so it is put back at once; later tests
    // would otherwise resolve relative paths from this folder.
    fs::current_path(previous);

    EXPECT_EQ(entered, fs::canonical(folder.path()));
    EXPECT_EQ(std::string(std::getenv("HAVRELLE_WORLDS2D")), (folder / "worlds2d").string());
    EXPECT_EQ(std::string(std::getenv("HAVRELLE_PROPS_CACHE")), "");
    EXPECT_EQ(std::string(std::getenv("HAVRELLE_LIBRARY")), "/my/library");
}

TEST(AppPaths, DevelopmentRunIsNotShipped)
{
    // The test program lives in the build folder, not in an installed layout.
    EXPECT_FALSE(AppPaths::isShippedApp());
    EXPECT_FALSE(AppPaths::shippedRoot().has_value());
}

// After the installed copy is removed, the next start drops the links it made into its content
// folder and nothing else: a user's own files, folders and links stay, dangling or not.
TEST(AppPaths, LinksIntoARemovedInstallGo)
{
    TempFolder folder;
    const fs::path resources = installAt(folder / "usr");
    fs::create_directories(resources / "worlds/forest-01");
    fs::create_directories(resources / "avatars/fox-01");
    const fs::path support = AppPaths::prepare(resources, folder / "data");
    // Made after prepare ran, so only the hand-made link on the next line leads to it.
    fs::create_directories(resources / "worlds/lake-02");
    fs::create_symlink(resources / "worlds/lake-02", support / "worlds/still-there");
    // This target lies under a prefix that never existed, yet the link is expected to go: the
    // share/dioravel/worlds form of the target decides, not the prefix or the link's own name.
    fs::create_symlink(folder / "gone/share/dioravel/worlds/mine", support / "worlds/my-link");
    // Still valid after the removals below, since worlds itself stays with lake-02 in it.
    fs::create_symlink(folder / "usr/share/dioravel/worlds", support / "worlds/the-folder");
    fs::create_directories(support / "avatars/my-cat");
    writeFile(support / "worlds/notes.txt", "mine");
    fs::create_symlink(folder / "usr/share/other/worlds/old", support / "worlds/elsewhere");
    // Read from data/worlds this leads to data/usr/share/dioravel/worlds/old, which does not
    // exist; the link dangles but is kept, as its target is relative.
    fs::create_symlink("../usr/share/dioravel/worlds/old", support / "worlds/relative");
    fs::remove_all(folder / "usr/share/dioravel/worlds/forest-01");
    fs::remove_all(folder / "usr/share/dioravel/avatars");
    fs::remove_all(folder / "usr/share/dioravel/library");

    AppPaths::dropDanglingLinks(support);

    for (const char* gone : { "library", "worlds/forest-01", "avatars/fox-01", "worlds/my-link" })
        EXPECT_FALSE(fs::is_symlink(support / gone)) << gone;
    // is_symlink is needed here because exists follows links and would report the kept dangling
    // ones, elsewhere and relative, as absent.
    for (const char* kept : { "worlds/still-there", "worlds/the-folder", "worlds/elsewhere", "worlds/relative" })
        EXPECT_TRUE(fs::is_symlink(support / kept)) << kept;
    EXPECT_TRUE(fs::is_directory(support / "avatars/my-cat"));
    EXPECT_TRUE(fs::exists(support / "worlds/notes.txt"));
}
