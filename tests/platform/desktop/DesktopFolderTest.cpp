/*
 * Tests how the Desktop folder is found, listed and searched, in temporary folders that stand in
 * for the user's home. Locating tries HAVRELLE_DESKTOP first, then the desktop line of
 * user-dirs.dirs in the configuration folder, then ~/Desktop, and refuses a folder that is the
 * home or holds it. The parser of user-dirs.dirs is also tested alone, on plain text and a given
 * home path. Listing and resolving work on a folder passed in directly, without locating it.
 */
#include "platform/desktop/DesktopFolder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

TEST(DesktopFolder, LocatesTheForcedFolderThenTheUserDirsThenHome)
{
    TempFolder home;
    ScopedEnv homeVariable("HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
    ScopedEnv forced("HAVRELLE_DESKTOP", nullptr);

    // Neither the file nor the folder exists yet: locate() names the path without asking that it
    // be there.
    EXPECT_EQ(DesktopFolder::locate()->path(), home / "Desktop");
    writeFile(home / "config" / "user-dirs.dirs", "# written by a tool\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(DesktopFolder::locate()->path(), home / "Bureau");
    // The file still names Bureau, so this shows that the variable goes before it.
    forced.set("/tmp/elsewhere");
    EXPECT_EQ(DesktopFolder::locate()->path(), "/tmp/elsewhere");
}

// The user-dirs file as Debian's xdg-user-dirs-update writes it, once ~/Desktop was removed: the home
// folder stands for "no Desktop".
constexpr const char* debianUserDirs = R"(# This file is written by xdg-user-dirs-update
# If you want to change or add directories, just edit the line you're
# interested in. All local changes will be retained on the next run.
# Format is XDG_xxx_DIR="$HOME/yyy", where yyy is a shell-escaped
# homedir-relative path, or XDG_xxx_DIR="/yyy", where /yyy is an
# absolute path. No other format is supported.
# 
XDG_DESKTOP_DIR="$HOME/"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_TEMPLATES_DIR="$HOME/Templates"
XDG_PUBLICSHARE_DIR="$HOME/Public"
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_MUSIC_DIR="$HOME/Music"
XDG_PICTURES_DIR="$HOME/Pictures"
XDG_VIDEOS_DIR="$HOME/Videos"
)";

// A Desktop that is the home folder, or a folder holding it, would show every file of the home as
// a loose Desktop item for the errands to sort: there is no Desktop then, and the reason says who
// named it and how to name one.
TEST(DesktopFolder, TheHomeFolderOrAFolderAboveItIsNoDesktop)
{
    TempFolder top;
    // Two levels down, so that the home has a parent inside the temporary folder, top/home, and
    // room for a neighbour, adam.
    const std::filesystem::path home = top / "home" / "ada";
    std::filesystem::create_directories(home / "Desktop");
    // A link in the home that leads back to it. Back is then the home under another name, while
    // Back/Desktop is a proper Desktop, so the check has to follow links and not just compare the
    // text of paths.
    std::filesystem::create_directory_symlink(home, home / "Back");
    ScopedEnv homeVariable("HOME", home.string());
    ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
    ScopedEnv forced("HAVRELLE_DESKTOP", nullptr);
    const std::string userDirs = (home / ".config" / "user-dirs.dirs").string();
    // The reason has to hold this command whole, so that the user can copy it.
    const std::string remedy = "mkdir ~/Desktop && xdg-user-dirs-update --set DESKTOP ~/Desktop";

    struct Case {
        std::string line;
        // The folder found, else words the reason holds.
        std::optional<std::filesystem::path> desktop;
        std::vector<std::string> reason;
    };
    // The refused lines reach the home by different ways: slashes at the end, "..", the full path,
    // a link. In "$HOME/Gone/../" the folder Gone does not exist, so ".." must be worked out even
    // where there is nothing on disk to follow.
    const Case cases[] = {
        { debianUserDirs, std::nullopt, { "no Desktop: \"" + userDirs + "\" names the home folder as the Desktop", remedy } },
        { "XDG_DESKTOP_DIR=\"$HOME\"", std::nullopt, { "names the home folder as" } },
        { "XDG_DESKTOP_DIR=\"$HOME//\"", std::nullopt, { "names the home folder as" } },
        { "XDG_DESKTOP_DIR=\"$HOME/Desktop/..\"", std::nullopt, { "names the home folder as" } },
        { "XDG_DESKTOP_DIR=\"$HOME/Gone/../\"", std::nullopt, { "names the home folder as" } },
        { "XDG_DESKTOP_DIR=\"" + home.string() + "/\"", std::nullopt, { "names the home folder as" } },
        { "XDG_DESKTOP_DIR=\"$HOME/Back\"", std::nullopt, { "the home folder (reached through \"" + (home / "Back").string() + "\")" } },
        { "XDG_DESKTOP_DIR=\"$HOME/..\"", std::nullopt, { "names \"" + (top / "home").string() + "\" (a folder that holds the home folder)" } },
        { "XDG_DESKTOP_DIR=\"/\"", std::nullopt, { "names \"/\" (a folder that holds the home folder)" } },
        // Below the home folder, or beside it, whether there or not yet.
        { "XDG_DESKTOP_DIR=\"$HOME/Desktop/\"", home / "Desktop/", {} },
        { "XDG_DESKTOP_DIR=\"$HOME/Back/Desktop\"", home / "Back" / "Desktop", {} },
        { "XDG_DESKTOP_DIR=\"$HOME/Not yet\"", home / "Not yet", {} },
        { "XDG_DESKTOP_DIR=\"" + (top / "home" / "adam").string() + "\"", top / "home" / "adam", {} },
    };
    for (const Case& test : cases) {
        writeFile(home / ".config" / "user-dirs.dirs", test.line);
        Result<DesktopFolder> found = DesktopFolder::locate();
        if (test.desktop) {
            ASSERT_TRUE(found) << test.line << "\n"
                               << found.error().message;
            // Paths compare part by part as written: the slash at the end of "Desktop/" counts,
            // and "Back/Desktop" must come back as it was named, not as the folder the link leads
            // to.
            EXPECT_EQ(found->path(), *test.desktop) << test.line;
            continue;
        }
        ASSERT_FALSE(found) << test.line << " gave " << found->path();
        for (const std::string& words : test.reason)
            EXPECT_NE(found.error().message.find(words), std::string::npos) << words << "\n"
                                                                            << found.error().message;
    }

    // Without the file: ~/Desktop, unless it leads back home; and the variable alike.
    std::filesystem::remove(home / ".config" / "user-dirs.dirs");
    EXPECT_EQ(DesktopFolder::locate()->path(), home / "Desktop");
    // Desktop is still empty, so remove() can take it away, which makes room for a link of the
    // same name.
    std::filesystem::remove(home / "Desktop");
    std::filesystem::create_directory_symlink(top / "home", home / "Desktop");
    Result<DesktopFolder> linked = DesktopFolder::locate();
    ASSERT_FALSE(linked);
    EXPECT_NE(linked.error().message.find("~/Desktop leads to \"" + (top / "home").string() + "\""), std::string::npos)
        << linked.error().message;
    // The variable goes before the other sources but is held to the same rule, and "/." at the end
    // still means the home folder.
    forced.set(home.string() + "/.");
    Result<DesktopFolder> named = DesktopFolder::locate();
    ASSERT_FALSE(named);
    EXPECT_NE(named.error().message.find("HAVRELLE_DESKTOP names the home folder"), std::string::npos) << named.error().message;
}

TEST(DesktopFolder, ReadsTheDesktopLineOfUserDirs)
{
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        { "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/ada/Desktop" },
        { "  XDG_DESKTOP_DIR=\"/data/desk\"\r\n", "/data/desk" },
        { "XDG_DESKTOP_DIR=\"$HOME\"", "/home/ada" },
        { "XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", "/home/ada/b" },
        // Shell escapes undone, as the tool writes them for "$" and "\\".
        { "XDG_DESKTOP_DIR=\"$HOME/My \\$desk\\\\\"\n", "/home/ada/My $desk\\" },
        { debianUserDirs, "/home/ada/" },
        // Neither absolute nor under $HOME, unquoted, commented out: not a path.
        { "XDG_DESKTOP_DIR=\"Desktop\"\n", std::nullopt },
        { "XDG_DESKTOP_DIR=$HOME/Desktop\n", std::nullopt },
        { "#XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& test : cases) {
        auto found = DesktopFolder::parseUserDirs(test.text, "/home/ada");
        EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, test.expected) << test.text;
    }
}

TEST(DesktopFolder, ListsVisibleEntriesByNameAndTellsFolders)
{
    TempFolder desktop;
    writeFile(desktop / "b.txt", "b");
    writeFile(desktop / "A.png", "a");
    writeFile(desktop / ".hidden", "h");
    std::filesystem::create_directory(desktop / "Docs");
    std::filesystem::create_directory(desktop / ".trash");

    auto entries = DesktopFolder(desktop.path()).list();
    ASSERT_TRUE(entries);
    std::vector<std::pair<std::string, bool>> seen;
    for (const DesktopEntry& entry : *entries) {
        seen.emplace_back(entry.name, entry.isFolder);
        // Folders must carry a time of change too, not only files.
        EXPECT_TRUE(entry.modified);
    }
    // Capitals sort before small letters, so "Docs" comes before "b.txt", and folders stand among
    // the files instead of ahead of them. The two names that begin with a dot are left out, the
    // file and the folder alike.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>> { { "A.png", false }, { "Docs", true }, { "b.txt", false } }));
    // A folder that is not there is an error, not an empty list.
    EXPECT_FALSE(DesktopFolder(desktop / "missing").list());
}

TEST(DesktopFolder, ResolvesOnlyDirectChildren)
{
    TempFolder desktop;
    writeFile(desktop / "Report.pdf", "r");
    writeFile(desktop / "notes.txt", "n");
    // Docs is not created beforehand, so writeFile has to make the folders above the file.
    writeFile(desktop / "Docs" / "inner.txt", "i");
    std::filesystem::create_directory(desktop / "Plans");
    writeFile(desktop / "Plans.pdf", "p");
    DesktopFolder folder(desktop.path());

    struct Case {
        std::string title;
        std::optional<std::string> expected;
    };
    // The title that starts with "../" leaves the Desktop and comes back to it by its own name, so
    // it would give the Desktop itself. The last title is 11 characters long: the nine of
    // "notes.txt", a zero byte and an "x". Code that stopped at the zero byte would take it for
    // notes.txt, so it must be refused.
    const Case cases[] = {
        { "notes.txt", "notes.txt" },
        // Extensions hidden: the name without its extension.
        { "Report", "Report.pdf" },
        // A folder and a file of one base name: the exact name wins.
        { "Plans", "Plans" },
        { "Docs", "Docs" },
        { "missing", std::nullopt },
        // Nothing outside the Desktop's own entries, and not the Desktop itself.
        { "", std::nullopt },
        { ".", std::nullopt },
        { "..", std::nullopt },
        { "Docs/inner.txt", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "../" + desktop.path().filename().string(), std::nullopt },
        { std::string("notes.txt\0x", 11), std::nullopt },
    };
    for (const Case& test : cases) {
        auto found = folder.resolve(test.title);
        EXPECT_EQ(found ? std::optional<std::string>(found->filename().string()) : std::nullopt, test.expected)
            << "title \"" << test.title << "\"";
        if (found) {
            // The name alone would not show where the entry lies; this makes sure that it is
            // directly in the Desktop.
            EXPECT_EQ(found->parent_path(), desktop.path());
        }
    }
}
