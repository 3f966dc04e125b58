/*
 * Checks a named lock file that lets one process at a time hold a name within a folder and tells
 * the others who has it. The first test takes the lock, has a forked child try the same name and
 * another one, then frees it and takes it again. The second puts a bad folder and a planted link
 * in the way.
 */
#include "platform/notify/CopyLock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
namespace fs = std::filesystem;

TEST(CopyLock, OneHolderAtATimeWhoTellsItsProcess)
{
    test::TempFolder temp;
    const fs::path folder = temp / "notes";
    // The folder does not exist yet; take makes it, open to its owner alone.
    Result<CopyLock> first = CopyLock::take(folder, "wallpaper-x");
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_TRUE(first->held());
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

    // Another process is refused and told who holds it.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status and leaves by _exit, so neither the test framework
    // nor the destructor of the inherited lock runs in it.
    if (child == 0) {
        // Being refused is still an ok result: held() is false and holder() names the parent. A
        // different name in the same folder is free.
        Result<CopyLock> second = CopyLock::take(folder, "wallpaper-x");
        Result<CopyLock> other = CopyLock::take(folder, "wallpaper-y");
        ::_exit(second.ok() && !second->held() && second->holder() == ::getppid() && other.ok() && other->held() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Let go with its holder: the next one holds it and writes its own process over the old one.
    first = CopyLock::take(temp / "elsewhere", "wallpaper-x");
    Result<CopyLock> next = CopyLock::take(folder, "wallpaper-x");
    ASSERT_TRUE(next.ok());
    EXPECT_TRUE(next->held());
    EXPECT_EQ(next->holder(), std::nullopt);
    std::ifstream file(folder / "wallpaper-x.lock");
    std::string pid;
    file >> pid;
    EXPECT_EQ(pid, std::to_string(::getpid()));
}

TEST(CopyLock, AFolderThatIsNotTheUsersAloneIsRefused)
{
    test::TempFolder temp;
    fs::create_directories(temp / "open");
    fs::permissions(temp / "open", fs::perms::all);
    EXPECT_FALSE(CopyLock::take(temp / "open", "wallpaper-x").ok());
    // A link put where the lock goes is not followed.
    fs::create_directories(temp / "notes");
    // With the folder's mode correct, the link is what remains to be refused.
    fs::permissions(temp / "notes", fs::perms::owner_all);
    fs::create_symlink(temp / "elsewhere.txt", temp / "notes" / "wallpaper-x.lock");
    EXPECT_FALSE(CopyLock::take(temp / "notes", "wallpaper-x").ok());
    // Opening the lock through the dangling link would have created its target.
    EXPECT_FALSE(fs::exists(temp / "elsewhere.txt"));
}
