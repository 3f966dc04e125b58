#include "TemporaryFolder.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <sys/stat.h>

using namespace dioravel;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.push_back({ name, old ? std::optional<std::string>(old) : std::nullopt });
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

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
        ScopedEnvironment environment;
        environment.set("HOME", test.home);
        environment.set("XDG_DATA_HOME", test.dataHome);
        environment.set("XDG_CONFIG_HOME", test.configHome);
        EXPECT_EQ(Files::home(), test.home);
        EXPECT_EQ(Files::dataHome(), test.expectedData);
        EXPECT_EQ(Files::configHome(), test.expectedConfig);
    }
    ScopedEnvironment environment;
    environment.set("HOME", nullptr);
    EXPECT_TRUE(Files::home().is_absolute());
}

TEST(Files, ReadWholeReadsWithinTheLimitAndNamesFailures)
{
    TemporaryFolder folder;
    std::filesystem::path file = folder.path / "ten";
    std::ofstream(file) << "0123456789";
    EXPECT_EQ(*Files::readWhole(file), "0123456789");
    EXPECT_EQ(*Files::readWhole(file, 10), "0123456789");
    EXPECT_EQ(Files::readWhole(file, 9).error().message, "cannot read " + file.string() + ": larger than 9 bytes");
    EXPECT_EQ(Files::readWhole(folder.path / "none").error().message,
        "cannot open " + (folder.path / "none").string() + ": No such file or directory");
    EXPECT_EQ(Files::readWhole(folder.path).error().message, "cannot read " + folder.path.string() + ": Is a directory");

    std::filesystem::path empty = folder.path / "empty";
    std::ofstream(empty).flush();
    EXPECT_EQ(*Files::readWhole(empty), "");
}

TEST(Files, WriteAtomicallyReplacesWholeAndLeavesNoTemporaryFiles)
{
    TemporaryFolder folder;
    std::filesystem::path target = folder.path / "a" / "b" / "notes.txt";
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
    TemporaryFolder folder;
    std::filesystem::path blocker = folder.path / "plain";
    std::ofstream(blocker) << "a file where a folder is wanted";
    EXPECT_FALSE(Files::writeAtomically(blocker / "inside.txt", "x").ok());

    // A target that is a folder: the temporary file is written, the rename fails and is undone.
    std::filesystem::create_directory(folder.path / "folder");
    Result<void> result = Files::writeAtomically(folder.path / "folder", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "cannot write " + (folder.path / "folder").string() + ": Is a directory");
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "folder", "plain" }));
    EXPECT_FALSE(Files::writeAtomically(folder.path / "", "x").ok());
}
