/*
 * Starts the built program as a child process, waits until the desktop's stores show its
 * snapshots, ends it with a signal and compares the stores with what the user had. The test reads
 * and writes the same stores as the child, so both must be given the same config folder, settings
 * backend and bus address. The user's entries are written before each start, because the program
 * must find them there to put them back.
 */
#include "core/App/Sync/SpacesStore.h"
#include "platform/backdrop/GsettingsStore.h"
#include "platform/backdrop/StoreCommand.h"
#include "platform/backdrop/XfconfStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace dioravel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The xfconf path of the one screen, headless-0; each workspace's entry lies below it, as in
// "/workspace0".
const std::string monitor = "/backdrop/screen0/monitorheadless-0";
const PictureChoice mine { "/home/u/Pictures/mine.png", "5" };

// `command -v` is built into the shell, so it has to run through sh; it exits with 0 when the
// program is found. The name is joined to the command unquoted and must be a single plain word.
bool installed(const char* program)
{
    return StoreCommand::run({ "sh", "-c", std::string("command -v ") + program }).value().exitStatus == 0;
}

// Waits up to `seconds` for the condition, checking every 50 ms.
template<typename Condition>
bool within(double seconds, Condition condition)
{
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
        if (condition())
            return true;
    }
    // One last check, for a condition that came true during the final sleep. The function returns
    // at the first true and does not call the condition again, which matters for waitpid below: a
    // child can be reaped only once.
    return condition();
}

// The program with --sync-wallpaper on one off-screen monitor, with the real Xfce settings
// daemon on a bus of the test's own and gsettings over a key file: the stores show its
// snapshots on every workspace while it runs, and each way of ending it in order puts the
// user's pictures back.
TEST(WallpaperSyncStores, EveryWorkspaceShowsTheSnapshotsUntilTheRunEnds)
{
    fs::path program = fs::path(DIORAVEL_BINARY_DIR) / "bin" / "dioravel-core";
    if (!fs::exists(program) || !installed("xfconf-query") || !installed("gsettings") || !test::SessionBus::available())
        GTEST_SKIP() << "needs a built dioravel-core, xfconf, gsettings and dbus (scripts/setup installs them)";
    // Locals are destroyed in reverse order, so the bus goes first, then the environment is
    // restored, and the folder outlives both.
    test::TempFolder home;
    test::ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
    test::ScopedEnv backend("GSETTINGS_BACKEND", "keyfile");
    test::SessionBus bus;
    ASSERT_TRUE(bus.running());
    fs::path snapshots = home / "data" / "dioravel" / "snapshots";
    XfconfStore xfconf;
    GsettingsStore gsettings;
    const PictureEntries userXfconf { { monitor + "/workspace0", PictureEntry { "headless-0", "0", mine } },
        { monitor + "/workspace1", PictureEntry { "headless-0", "1", mine } } };
    const PictureEntries userGsettings { { "picture-uri", PictureEntry { "", "", PictureChoice { mine.file, "zoom" } } },
        { "picture-uri-dark", PictureEntry { "", "", PictureChoice { mine.file, "zoom" } } } };

    // The rounds share one home, so a later run starts with the snapshot files of the earlier one
    // still in place.
    for (int signo : { SIGINT, SIGTERM, SIGHUP }) {
        SCOPED_TRACE(signo);
        ASSERT_TRUE(xfconf.write(userXfconf).ok());
        ASSERT_TRUE(gsettings.write(userGsettings).ok());

        // XDG_DATA_HOME decides where the program writes its snapshots and has to agree with
        // `snapshots` above.
        std::vector<std::string> environment { "PATH=/usr/bin:/bin", "HOME=" + home.path().string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_DATA_HOME=" + (home / "data").string(),
            "HAVRELLE_SCREENS=64x40@1", "HAVRELLE_LAUNCHED=1", "GSETTINGS_BACKEND=keyfile",
            "DBUS_SESSION_BUS_ADDRESS=" + bus.address() };
        std::vector<std::string> arguments { program.string(), "--sync-wallpaper", "--debug" };
        fs::path output = home / "output.txt";
        pid_t pid = spawnWithOutput(std::move(arguments), std::move(environment), output);
        ASSERT_NE(pid, 0);

        // Both stores are read afresh at each check, and a failed read counts as not synced yet.
        bool synced = within(30, [&] {
            auto entries = xfconf.read();
            auto shared = gsettings.read();
            return entries && shared && SpacesStore::isOurs(entries->at(monitor + "/workspace1").choice, snapshots)
                && SpacesStore::isOurs(entries->at(monitor + "/workspace0").choice, snapshots)
                && SpacesStore::isOurs(shared->at("picture-uri").choice, snapshots);
        });
        EXPECT_TRUE(synced) << readFile(output);
        EXPECT_TRUE(fs::exists(snapshots / "xfconf.backup.json"));
        ASSERT_EQ(kill(pid, signo), 0);
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has
        // ended, so the wait can time out instead of blocking.
        ASSERT_TRUE(within(30, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) << readFile(output);
        // False if the signal itself killed the process; the program has to catch it and exit by
        // its own path, with status 0.
        ASSERT_TRUE(WIFEXITED(status)) << readFile(output);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        // The whole maps are compared, so an entry left over or a changed style fails as well as a
        // wrong file.
        EXPECT_EQ(xfconf.read().value(), userXfconf) << readFile(output);
        EXPECT_EQ(gsettings.read().value(), userGsettings) << readFile(output);
        // The backups exist only during a run; a snapshot picture stays behind after it.
        EXPECT_FALSE(fs::exists(snapshots / "xfconf.backup.json"));
        EXPECT_FALSE(fs::exists(snapshots / "gsettings.backup.json"));
        EXPECT_TRUE(fs::exists(snapshots / "screen0-a.png"));
    }
}

}
}
