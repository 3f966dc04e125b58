/*
 * Tests the choice of whether a process starts itself again so that it, and not the terminal,
 * answers for privacy requests, and what happens when it does. Plain functions take the place of
 * the system's responsibility calls, and shell scripts in a temporary folder take the place of the
 * launcher and the program. The first tests look only at the plan; the later ones really start a
 * child and check its arguments, environment, exit status and signals. The last one covers when a
 * request for usage keys may be made at all.
 */
#include "core/App/Run/PrivacyGuard.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;
using dioravel::testing::writeScript;

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// These answer the question of which process is responsible for a pid: another process (1), the
// asking process itself, or 0 for no answer.
pid_t terminal(pid_t) { return 1; }
pid_t itself(pid_t pid) { return pid; }
pid_t unknown(pid_t) { return 0; }
// Reports success and changes nothing, so a child can be started without the system's own
// function.
int disclaim(posix_spawnattr_t*, int) { return 0; }

const Responsibility heldByTerminal { terminal, disclaim };

// Records its arguments and the two consent markers beside itself, then exits with `status`.
std::string recorder(int status)
{
    // The script's path comes first in the .argv file, then one argument on each line. The env
    // file holds both markers as "launched|responsible"; `${NAME-unset}` prints "unset" only for a
    // missing variable, so an empty one would still show as empty.
    return "printf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/$(basename \"$0\").argv\"\n"
           "printf '%s|%s\\n' \"${HAVRELLE_LAUNCHED-unset}\" \"${HAVRELLE_RESPONSIBLE-unset}\" > \"$(dirname \"$0\")/env\"\n"
           "exit "
        + std::to_string(status);
}

// Either marker in the environment of the test run would make plan() find nothing to do, so both
// are cleared first.
struct CleanMarkers {
    ScopedEnv launched { "HAVRELLE_LAUNCHED", std::nullopt };
    ScopedEnv responsible { "HAVRELLE_RESPONSIBLE", std::nullopt };
};

}

TEST(PrivacyGuard, PlanStartsTheLauncherBesideTheResolvedExecutable)
{
    CleanMarkers clean;
    TempFolder folder;
    writeScript(folder / "bin/dioravel-core", "exit 0");
    writeScript(folder / "bin/dioravel", "exit 0");
    fs::create_directories(folder / "links");
    // Only bin holds a launcher, so it is found only if the link is followed before looking beside
    // the executable.
    fs::create_symlink(folder / "bin/dioravel-core", folder / "links/dioravel-core");
    std::string own = (folder / "links/dioravel-core").string();

    auto respawn = PrivacyGuard::plan(heldByTerminal, getpid(), own, Arguments(Strings { "dioravel-core", "--debug", "x" }));

    ASSERT_TRUE(respawn);
    std::string launcher = (folder / "bin/dioravel").string();
    EXPECT_EQ(respawn->program, launcher);
    // The path of the executable, still the unresolved link, takes the place of argv[0]; the other
    // arguments follow unchanged.
    EXPECT_EQ(respawn->arguments, (Strings { launcher, own, "--debug", "x" }));
    EXPECT_STREQ(respawn->marker, "HAVRELLE_LAUNCHED");
}

TEST(PrivacyGuard, PlanStartsItselfWithoutALauncher)
{
    CleanMarkers clean;
    TempFolder folder;
    writeScript(folder / "dioravel-core", "exit 0");
    // A file with the launcher's name does not count unless it can be executed, so the plan falls
    // back to the program itself.
    writeFile(folder / "dioravel", "not executable");
    std::string own = (folder / "dioravel-core").string();
    Strings arguments { "./dioravel-core", "--studio" };

    auto respawn = PrivacyGuard::plan(heldByTerminal, getpid(), own, Arguments(arguments));

    ASSERT_TRUE(respawn);
    EXPECT_EQ(respawn->program, own);
    // The arguments stay as they were, with the relative argv[0], although the program to start is
    // given by its full path.
    EXPECT_EQ(respawn->arguments, arguments);
    EXPECT_STREQ(respawn->marker, "HAVRELLE_RESPONSIBLE");
}

TEST(PrivacyGuard, NothingToDo)
{
    struct Case {
        const char* name;
        const char* marker;
        Responsibility responsibility;
        std::string own;
    } cases[] = {
        { "launched, even empty", "HAVRELLE_LAUNCHED", heldByTerminal, "/x/dioravel-core" },
        { "already a re-spawned copy", "HAVRELLE_RESPONSIBLE", heldByTerminal, "/x/dioravel-core" },
        { "no system functions", nullptr, {}, "/x/dioravel-core" },
        { "no disclaim function", nullptr, { terminal, nullptr }, "/x/dioravel-core" },
        { "responsible for itself", nullptr, { itself, disclaim }, "/x/dioravel-core" },
        { "no executable path", nullptr, heldByTerminal, "" },
    };
    for (const Case& c : cases) {
        CleanMarkers clean;
        std::optional<ScopedEnv> marker;
        // An empty value is enough: the marker counts by being set, not by what it holds.
        if (c.marker)
            marker.emplace(c.marker, std::string());
        EXPECT_FALSE(PrivacyGuard::plan(c.responsibility, getpid(), c.own, Arguments(Strings { "core" }))) << c.name;
    }
}

TEST(PrivacyGuard, RespawnChainPassesTheChildsStatusOn)
{
    struct Case {
        const char* name;
        bool withLauncher;
        std::string body;
        int status;
        std::string env;
    } cases[] = {
        { "launcher exits 3", true, recorder(3), 3, "1|unset\n" },
        { "copy of itself exits 0", false, recorder(0), 0, "unset|1\n" },
        { "child ended by SIGTERM", false, "kill -TERM $$", 143, "" },
    };
    for (const Case& c : cases) {
        CleanMarkers clean;
        TempFolder folder;
        // With a launcher present the program's own script exits with 9, so starting the wrong one
        // of the two would show in the status.
        std::string own = writeScript(folder / "dioravel-core", c.withLauncher ? "exit 9" : c.body).string();
        if (c.withLauncher)
            writeScript(folder / "dioravel", c.body);

        auto status = PrivacyGuard::becomeResponsible(heldByTerminal, own, Arguments(Strings { own, "--debug" }));

        ASSERT_TRUE(status) << c.name;
        EXPECT_EQ(*status, c.status) << c.name;
        // The script that ends itself by a signal writes no env file, so there is nothing to read
        // for it.
        if (!c.env.empty()) {
            EXPECT_EQ(readFile(folder / "env"), c.env) << c.name;
        }
        if (c.withLauncher) {
            EXPECT_EQ(readFile(folder / "dioravel.argv"), (folder / "dioravel").string() + "\n" + own + "\n--debug\n");
        }
    }
}

TEST(PrivacyGuard, FailedSpawnUndoesTheMarker)
{
    CleanMarkers clean;
    TempFolder folder;
    std::string own = (folder / "dioravel-core").string(); // nothing there to start
    EXPECT_EQ(PrivacyGuard::becomeResponsible(heldByTerminal, own, Arguments(Strings { own })), std::nullopt);
    // A marker left behind would make a later plan() in this process find nothing to do.
    EXPECT_EQ(std::getenv("HAVRELLE_RESPONSIBLE"), nullptr);
}

TEST(PrivacyGuard, InterruptReachesTheChild)
{
    CleanMarkers clean;
    TempFolder folder;
    // The copy reports a forwarded SIGINT by its own exit status.
    std::string own = writeScript(folder / "dioravel-core", "trap 'exit 42' INT\nkill -USR1 $PPID\nwhile :; do :; done").string();
    struct sigaction previous { };
    struct sigaction interruptOnUsr1 { };
    interruptOnUsr1.sa_handler = [](int) { raise(SIGINT); };
    // Must be in place before the child starts, because SIGUSR1 ends a process that does not
    // handle it.
    sigaction(SIGUSR1, &interruptOnUsr1, &previous);

    auto status = PrivacyGuard::becomeResponsible(heldByTerminal, own, Arguments(Strings { own }));

    sigaction(SIGUSR1, &previous, nullptr);
    // Puts the default action back for the forwarded signals, so that no handler from this run
    // stays for the tests that follow.
    for (int signal : ChildProcess::forwardedSignals)
        std::signal(signal, SIG_DFL);
    EXPECT_EQ(status, 42);
}

TEST(PrivacyGuard, CanRequestOwnUsageTexts)
{
    std::vector<std::string_view> voice { "NSMicrophoneUsageDescription", "NSSpeechRecognitionUsageDescription" };
    std::vector<std::string_view> withThird { "NSMicrophoneUsageDescription", "NSAppleEventsUsageDescription" };
    struct Case {
        const char* name;
        Responsibility responsibility;
        bool shipped;
        std::vector<std::string_view> keys;
        bool answer;
    } cases[] = {
        { "responsible for itself", { itself, disclaim }, false, voice, true },
        { "a key it does not declare", { itself, disclaim }, false, withThird, false },
        { "no answer from the system", { unknown, disclaim }, false, voice, true },
        { "another process responsible", heldByTerminal, false, voice, false },
        { "no system function, installed", {}, true, voice, true },
        { "no system function, development run", {}, false, voice, false },
        { "no keys", { itself, disclaim }, false, {}, true },
    };
    // The keys must be declared, even for a process responsible for itself. With that met, being
    // responsible or getting no answer (0) allows the request and another responsible process
    // forbids it; where the system function is missing, only the installed program may ask.
    for (const Case& c : cases)
        EXPECT_EQ(PrivacyGuard::canRequest(c.keys, c.responsibility, getpid(), c.shipped), c.answer) << c.name;
}
