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

    EXPECT_EQ(DesktopFolder::locate().path(), home / "Desktop");
    writeFile(home / "config" / "user-dirs.dirs", "# written by a tool\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                   "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(DesktopFolder::locate().path(), home / "Bureau");
    forced.set("/tmp/elsewhere");
    EXPECT_EQ(DesktopFolder::locate().path(), "/tmp/elsewhere");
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
        EXPECT_TRUE(entry.modified);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>> { { "A.png", false }, { "Docs", true }, { "b.txt", false } }));
    EXPECT_FALSE(DesktopFolder(desktop / "missing").list());
}

TEST(DesktopFolder, ResolvesOnlyDirectChildren)
{
    TempFolder desktop;
    writeFile(desktop / "Report.pdf", "r");
    writeFile(desktop / "notes.txt", "n");
    writeFile(desktop / "Docs" / "inner.txt", "i");
    std::filesystem::create_directory(desktop / "Plans");
    writeFile(desktop / "Plans.pdf", "p");
    DesktopFolder folder(desktop.path());

    struct Case {
        std::string title;
        std::optional<std::string> expected;
    };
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
            EXPECT_EQ(found->parent_path(), desktop.path());
        }
    }
}
