/*
 * Checks the file helpers against a real file system: finding the user's folders, reading a file
 * whole within a limit, and writing a file so that it is replaced in one step. Tests that touch
 * files work in a TempFolder of their own and share no state, while the environment test sets its
 * variables through ScopedEnv. Many failures are compared by their message, which must name the
 * path as the caller gave it. Several write tests also list the folder afterwards, since a
 * leftover temporary file would show only there.
 */
#include "platform/files/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;

namespace {

std::string fileContents(const std::filesystem::path& path)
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
    // The last row covers two fallbacks at once: a relative data folder and an empty config folder
    // both give way to the defaults under HOME, as null does in the first row.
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
    // No particular folder can be expected here, so the test asks only for an absolute path.
    ScopedEnv home("HOME", nullptr);
    EXPECT_TRUE(Files::home().is_absolute());
}

TEST(Files, ReadWholeReadsWithinTheLimitAndNamesFailures)
{
    TempFolder folder;
    std::filesystem::path file = folder.path() / "ten";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(file) << "0123456789";
    EXPECT_EQ(*Files::readWhole(file), "0123456789");
    // The limit is inclusive: ten bytes pass a limit of 10 and fail a limit of 9.
    EXPECT_EQ(*Files::readWhole(file, 10), "0123456789");
    EXPECT_EQ(Files::readWhole(file, 9).error().message, "cannot read " + file.string() + ": larger than 9 bytes");
    EXPECT_EQ(Files::readWhole(folder.path() / "none").error().message,
        "cannot open " + (folder.path() / "none").string() + ": No such file or directory");
    // POSIX lets a folder be opened for reading, so this is reported as a failed read, unlike the
    // missing file above.
    EXPECT_EQ(Files::readWhole(folder.path()).error().message, "cannot read " + folder.path().string() + ": Is a directory");

    std::filesystem::path empty = folder.path() / "empty";
    // Opening the stream creates the file. Without the call to flush, the line would parse as the
    // declaration of a variable named empty.
    std::ofstream(empty).flush();
    EXPECT_EQ(*Files::readWhole(empty), "");
}

TEST(Files, WriteAtomicallyReplacesWholeAndLeavesNoTemporaryFiles)
{
    TempFolder folder;
    // Neither a nor b exists yet, so the first write must also make the parent folders.
    std::filesystem::path target = folder.path() / "a" / "b" / "notes.txt";
    // The first text is the longer one on purpose: if the second write went over it in place
    // without truncating, its tail would remain.
    ASSERT_TRUE(Files::writeAtomically(target, "first version, longer than the second").ok());
    EXPECT_EQ(fileContents(target), "first version, longer than the second");

    ::chmod(target.c_str(), 0600);
    ASSERT_TRUE(Files::writeAtomically(target, "second").ok());
    EXPECT_EQ(fileContents(target), "second");
    struct stat info { };
    ::stat(target.c_str(), &info);
    // The mask drops the file type and keeps the permission bits. The replacement must carry over
    // the 0600 set on the old file, not take the default mode of a new one.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(Files::writeAtomically(target, "").ok());
    EXPECT_EQ(fileContents(target), "");
    // These names cover the top level only, so the folder that holds the target is listed
    // separately below.
    EXPECT_EQ(folder.names(), std::vector<std::string> { "a" });
    std::vector<std::string> inner;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
        inner.push_back(entry.path().filename().string());
    EXPECT_EQ(inner, std::vector<std::string> { "notes.txt" });
}

TEST(Files, WriteAtomicallyFailsCleanly)
{
    TempFolder folder;
    // A regular file stands where the parent folder would have to be, so that folder can be
    // neither made nor entered.
    std::filesystem::path blocker = folder.path() / "plain";
    std::ofstream(blocker) << "a file where a folder is wanted";
    EXPECT_FALSE(Files::writeAtomically(blocker / "inside.txt", "x").ok());

    // A target that is a folder: the temporary file is written, the rename fails and is undone.
    std::filesystem::create_directory(folder.path() / "folder");
    Result<void> result = Files::writeAtomically(folder.path() / "folder", "x");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "cannot write " + (folder.path() / "folder").string() + ": Is a directory");
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "folder", "plain" }));
    // Appending an empty name leaves a path that ends in a separator and has no file name to write
    // to.
    EXPECT_FALSE(Files::writeAtomically(folder.path() / "", "x").ok());
}

TEST(Files, OnlyRegularFilesAreReadOrReplaced)
{
    TempFolder folder;
    std::filesystem::path fifo = folder / "fifo";
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so readWhole
    // has to notice the kind of file without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Files::readWhole(fifo).error().message, "cannot read " + fifo.string() + ": not a regular file");
    // This device never reaches an end, so a read without a limit would not finish if the kind
    // were not checked.
    EXPECT_EQ(Files::readWhole("/dev/zero").error().message, "cannot read /dev/zero: not a regular file");

    // A link is kept and the file it leads to is replaced; a device node is never replaced.
    std::filesystem::path real = folder / "real.json";
    std::ofstream(real) << "old";
    std::filesystem::create_directory(folder / "links");
    std::filesystem::path link = folder / "links" / "link.json";
    // A relative link is resolved from the folder that holds it, here links, so it reaches
    // real.json one level up. Resolving it from the working directory would miss that file.
    std::filesystem::create_symlink("../real.json", link);
    ASSERT_TRUE(Files::writeAtomically(link, "new").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileContents(real), "new");

    std::filesystem::path device = folder / "device";
    std::filesystem::create_symlink("/dev/null", device);
    // The link is followed to judge what it leads to, yet the message names the link itself.
    EXPECT_EQ(Files::writeAtomically(device, "x").error().message, "cannot write " + device.string() + ": not a regular file");
    EXPECT_EQ(Files::writeAtomically(fifo, "x").error().message, "cannot write " + fifo.string() + ": not a regular file");
    EXPECT_TRUE(std::filesystem::is_symlink(device));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(folder.names(), (std::vector<std::string> { "device", "fifo", "links", "real.json" }));
}

// A writer killed half way (here by the kernel, for passing its file size limit) leaves nothing.
TEST(Files, KilledWriteLeavesNoTemporaryFile)
{
    TempFolder folder;
    std::filesystem::path target = folder / "big.bin";
    // The child ends by a signal or by _exit, and neither runs the destructor of its copy of
    // folder, so cleaning up is left to the parent.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        // The text is 1 << 16 = 65536 bytes against a limit of 4096, so the kernel raises SIGXFSZ
        // part way through the write. The default action is restored first because an ignored
        // signal would be inherited and turn the kill into an ordinary write error.
        rlimit limit { 4096, 4096 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        (void)Files::writeAtomically(target, std::string(1 << 16, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that merely got an error back could also leave an empty folder, which would prove
    // nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was meant to be killed";
    EXPECT_EQ(folder.names(), std::vector<std::string> {});
}

TEST(Files, WriteIntoAReadOnlyFolderNamesTheTarget)
{
    TempFolder folder;
    std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    // Permissions do not bind the superuser, but no one makes files in /proc.
    for (const std::filesystem::path& readOnly : { locked, std::filesystem::path("/proc/self") }) {
        if (readOnly == locked && ::geteuid() == 0)
            continue;
        std::filesystem::path target = readOnly / "notes.txt";
        Result<void> written = Files::writeAtomically(target, "x");
        ASSERT_FALSE(written.ok());
        // Only the start of the message is compared, as the system's reason may differ between the
        // two folders.
        EXPECT_TRUE(written.error().message.starts_with("cannot write " + target.string() + ": ")) << written.error().message;
    }
    ::chmod(locked.c_str(), 0700);
}
