/*
 * Checks that a lock on a file admits one holder at a time, that it is free again once its holder
 * is destroyed or killed, and where its file is placed. Most attempts go through one helper that
 * turns the result into text, so success compares equal to an empty string. Each test works in
 * temporary folders, and the one that derives the file's place also overrides the environment it
 * depends on.
 */
#include "platform/desktop/DesktopMoverLock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;

namespace {

// A successful call leaves the lock held, so this is an attempt and not a query.
std::string failure(DesktopMoverLock& lock)
{
    Result<void> taken = lock.take();
    return taken ? "" : taken.error().message;
}

}

TEST(DesktopMoverLock, OneHolderAtATimeAndTheNextTakesOverWhenItGoes)
{
    TempFolder runtime;
    const std::filesystem::path file = runtime / "desktop.lock";
    auto first = std::make_unique<DesktopMoverLock>(file);
    DesktopMoverLock second(file);
    EXPECT_EQ(failure(*first), "");
    // Taking it again through the object that holds it succeeds, yet a second object in the same
    // process is refused: the holder is the object, not the process.
    EXPECT_EQ(failure(*first), "");
    EXPECT_EQ(failure(second), "another running copy moves the files on this Desktop");
    EXPECT_FALSE(second.held());
    first.reset();
    EXPECT_EQ(failure(second), "");
    EXPECT_TRUE(second.held());
}

TEST(DesktopMoverLock, AProcessKilledWhileHoldingItLetsItGo)
{
    TempFolder runtime;
    const std::filesystem::path file = runtime / "desktop.lock";
    // The child writes here only after its attempt, so the parent's blocking read keeps the parent
    // from trying first.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DesktopMoverLock held(file);
        char taken = held.take() ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    DesktopMoverLock mine(file);
    EXPECT_EQ(failure(mine), "another running copy moves the files on this Desktop");
    ::kill(child, SIGKILL);
    // SIGKILL runs no destructor, so the system must release the lock as the process ends; waiting
    // for the child ensures that has happened before the retry.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(failure(mine), "");
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(DesktopMoverLock, TheFileIsNamedAfterTheDesktopInTheRuntimeFolderElseAPrivateCacheFolder)
{
    TempFolder home;
    std::filesystem::create_directories(home / "Desktop" / "Docs");
    std::filesystem::create_directory_symlink(home / "Desktop", home / "link");
    ScopedEnv runtime("XDG_RUNTIME_DIR", (home / "run").string());
    ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());

    const std::filesystem::path file = DesktopMoverLock::fileFor(home / "Desktop");
    EXPECT_EQ(file.parent_path(), home / "run");
    EXPECT_EQ(file.filename().string().rfind("dioravel-desktop-", 0), 0u) << file;
    // The same Desktop however it is spelled; another Desktop has its own.
    EXPECT_EQ(DesktopMoverLock::fileFor(home / "Desktop" / "Docs" / ".."), file);
    EXPECT_EQ(DesktopMoverLock::fileFor(home / "link"), file);
    EXPECT_NE(DesktopMoverLock::fileFor(home / "Desktop" / "Docs"), file);

    // Without a runtime folder the file keeps its name but lies one level deeper, in a subfolder
    // of the cache folder.
    runtime.set(std::nullopt);
    const std::filesystem::path cached = DesktopMoverLock::fileFor(home / "Desktop");
    EXPECT_EQ(cached.parent_path().parent_path(), home / "cache");
    EXPECT_EQ(cached.filename(), file.filename());
    DesktopMoverLock lock(cached);
    EXPECT_EQ(failure(lock), "");
    struct stat info { };
    ASSERT_EQ(::stat(cached.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(DesktopMoverLock, AFolderOthersMayEnterIsRefused)
{
    TempFolder shared;
    ::chmod(shared.path().c_str(), 0777);
    DesktopMoverLock lock(shared / "desktop.lock");
    EXPECT_EQ(failure(lock), "the lock folder " + shared.path().string() + " is not the user's alone");
    EXPECT_FALSE(lock.held());
    // The refusal must leave nothing behind, not even an empty lock file.
    EXPECT_FALSE(std::filesystem::exists(shared / "desktop.lock"));
}
