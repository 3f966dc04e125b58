#include "platform/files/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}

TEST(Files, FoldersFollowTheEnvironment)
{
    struct Case {
        const char* home;
        const char* dataHome;
        const char* configHome;
        const char* expectedData;
        const char* expectedConfig;
    };
    const Case cases[] = {
        { "/home/ada", nullptr, nullptr, "/home/ada/.local/share", "/home/ada/.config" },
        { "/home/ada", "/xdg/data", "/xdg/config", "/xdg/data", "/xdg/config" },
        // Relative XDG folders are ignored, as the XDG rules ask.
        { "/home/ada", "relative/data", "", "/home/ada/.local/share", "/home/ada/.config" },
    };
    for (const Case& test : cases) {
        ScopedEnv home("HOME", test.home);
        ScopedEnv dataHome("XDG_DATA_HOME", test.dataHome);
        ScopedEnv configHome("XDG_CONFIG_HOME", test.configHome);
        EXPECT_EQ(Files::home(), test.home);
        EXPECT_EQ(Files::dataHome(), test.expectedData);
        EXPECT_EQ(Files::configHome(), test.expectedConfig);
    }
    ScopedEnv home("HOME", nullptr);
    EXPECT_TRUE(Files::home().is_absolute());
}

TEST(Files, ReadWholeReadsWithinTheLimitAndNamesFailures)
{
    TempFolder folder;
    std::filesystem::path file = folder.path() / "ten";
    std::ofstream(file) << "0123456789";
    EXPECT_EQ(*Files::readWhole(file), "0123456789");
    EXPECT_EQ(*Files::readWhole(file, 10), "0123456789");
    EXPECT_EQ(Files::readWhole(file, 9).error().message, "cannot read " + file.string() + ": larger than 9 bytes");
    EXPECT_EQ(Files::readWhole(folder.path() / "none").error().message,
        "cannot open " + (folder.path() / "none").string() + ": No such file or directory");
    EXPECT_EQ(Files::readWhole(folder.path()).error().message, "cannot read " + folder.path().string() + ": Is a directory");

    std::filesystem::path empty = folder.path() / "empty";
    std::ofstream(empty).flush();
    EXPECT_EQ(*Files::readWhole(empty), "");
}

TEST(Files, WriteAtomicallyReplacesWholeAndLeavesNoTemporaryFiles)
{
    TempFolder folder;
    std::filesystem::path target = folder.path() / "a" / "b" / "notes.txt";
    ASSERT_TRUE(Files::writeAtomically(target, "first version, longer than the second").ok());
    EXPECT_EQ(contents(target), "first version, longer than the second");

    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(Files::writeAtomically(target, "second").ok());
    EXPECT_EQ(contents(target), "second");
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(Files::writeAtomically(target, "").ok());
    EXPECT_EQ(contents(target), "");
    EXPECT_EQ(folder.names(), std::vector<std::string> { "a" });
    std::vector<std::string> inner;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        inner.push_back(entry.path().filename().string());
    EXPECT_EQ(inner, std::vector<std::string> { "notes.txt" });
}

TEST(Files, WriteAtomicallyFailsCleanly)
{
    TempFolder folder;
    std::filesystem::path blocker = folder.path() / "plain";
    std::ofstream(blocker) << "a file where a folder is wanted";
    EXPECT_FALSE(Files::writeAtomically(blocker / "inside.txt", "x").ok());

    // A target that is a folder: the temporary file is written, the rename fails and is undone.
    std::filesystem::create_directory(folder.path() / "folder");
    Result<void> result = Files::writeAtomically(folder.path() / "folder", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "cannot write " + (folder.path() / "folder").string() + ": Is a directory");
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "folder", "plain" }));
    EXPECT_FALSE(Files::writeAtomically(folder.path() / "", "x").ok());
}
