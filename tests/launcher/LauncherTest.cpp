/*
 * Checks the launcher at two levels. The Launcher tests call its functions in this process, with
 * small functions in place of the system's and a recorder script as the started program, so the
 * files argv and env show what was started and how. The FrontDoor tests run the built binary and
 * look at its wait status, its error stream and what becomes of its child. Environment variables
 * and the working directory belong to the whole process, so a change to them must not outlast its
 * test.
 */
#include "launcher/Launcher.h"
#include "platform/process/ExecutablePath.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dioravel;
using dioravel::test::ScopedEnv;
using dioravel::test::TempFolder;
using dioravel::testing::readFile;
using dioravel::testing::writeFile;
using dioravel::testing::writeScript;

extern char** environ;

namespace {

const std::string launcherPath = std::string(DIORAVEL_BINARY_DIR) + "/bin/dioravel";

// Records how it was started: its arguments, one a line, and the two consent markers.
const char* recorder = "printf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/argv\"\n"
                       "printf '%s|%s\\n' \"${HAVRELLE_RESPONSIBLE-unset}\" \"${HAVRELLE_LAUNCHED-unset}\" > \"$(dirname \"$0\")/env\"\n"
                       "exit 5";

int disclaimedFlag = -1;
pid_t otherProcess(pid_t) { return 1; }
pid_t itself(pid_t pid) { return pid; }
int disclaim(posix_spawnattr_t*, int flag)
{
    disclaimedFlag = flag;
    return 0;
}
int refuse(posix_spawnattr_t*, int) { return 1; }

struct LauncherRun {
    int status;
    std::string errors;
};

// The status `step` returns and what it wrote to its error stream.
LauncherRun capturingErrors(const std::function<int(std::FILE*)>& step)
{
    // The stream allocates this buffer itself, and pointer and size hold only after a flush or
    // close. So the stream is closed first, then the text is copied, then the buffer is freed.
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* errors = open_memstream(&buffer, &size);
    int status = step(errors);
    std::fclose(errors);
    std::string text(buffer, size);
    std::free(buffer);
    return { status, text };
}

// Runs the launcher library in this process with the given system functions.
LauncherRun runLauncher(const std::vector<std::string>& arguments, const std::string& me, Responsibility responsibility)
{
    return capturingErrors([&](std::FILE* errors) { return Launcher::run(arguments, me, responsibility, errors); });
}

}

TEST(Launcher, ChoosesTheMainProgram)
{
    TempFolder folder;
    std::string me = (folder / "dioravel").string();
    std::string beside = folder.path().string() + "/dioravel-core";
    writeFile(folder / "plain-file", "not a program");
    std::string notExecutable = (folder / "plain-file").string();
    // The first argument becomes the program only when it names an executable by a path, as
    // /bin/sh does. A missing or plain file stays in the arguments, and dioravel-core beside the
    // launcher is taken. In the last case the launcher's own path has no slash, so its folder is
    // empty and the result is /dioravel-core.
    struct Case {
        std::vector<std::string> arguments;
        std::string me;
        std::string core;
        std::vector<std::string> rest;
    } cases[] = {
        { { "dioravel", "/bin/sh", "--debug" }, me, "/bin/sh", { "--debug" } },
        { { "dioravel", "--debug" }, me, beside, { "--debug" } },
        { { "dioravel", "build/nothing-here", "--studio" }, me, beside, { "build/nothing-here", "--studio" } },
        { { "dioravel", notExecutable, "-x" }, me, beside, { notExecutable, "-x" } },
        { { "dioravel" }, me, beside, {} },
        { {}, me, beside, {} },
        { { "dioravel", "--debug" }, "dioravel", "/dioravel-core", { "--debug" } },
    };
    for (const Case& c : cases) {
        Launcher::Target target = Launcher::chooseCore(c.arguments, c.me);
        EXPECT_EQ(target.core, c.core) << c.arguments.size();
        EXPECT_EQ(target.rest, c.rest) << c.arguments.size();
    }
}

TEST(Launcher, BareFirstArgumentIsPassedOnEvenWhenExecutableHere)
{
    TempFolder folder;
    writeScript(folder / "tool", "exit 0");
    std::filesystem::path previous = std::filesystem::current_path();
    // Here the bare word tool names an executable, yet without a slash it must be passed on as an
    // argument. The old directory is restored before the temporary folder goes out of scope.
    std::filesystem::current_path(folder.path());
    Launcher::Target target = Launcher::chooseCore({ "dioravel", "tool" }, "/opt/x/dioravel");
    std::filesystem::current_path(previous);
    EXPECT_EQ(target.core, "/opt/x/dioravel-core");
    EXPECT_EQ(target.rest, std::vector<std::string> { "tool" });
}

TEST(Launcher, ExecutablePathFolder)
{
    EXPECT_EQ(ExecutablePath::folderOf("/usr/bin/dioravel"), "/usr/bin");
    EXPECT_EQ(ExecutablePath::folderOf("/dioravel"), "");
    EXPECT_EQ(ExecutablePath::folderOf("dioravel"), "");
    EXPECT_EQ(ExecutablePath::own("fallback").front(), '/');
}

TEST(Launcher, RespawnsItselfDisclaimedWhenAnotherProcessIsResponsible)
{
    TempFolder folder;
    ScopedEnv responsible("HAVRELLE_RESPONSIBLE", std::nullopt);
    ScopedEnv launched("HAVRELLE_LAUNCHED", std::nullopt);
    // The recorder sits at the launcher's own path, so the re-spawn runs it and its exit code 5
    // comes back as the status.
    std::string me = writeScript(folder / "dioravel", recorder).string();
    disclaimedFlag = -1;

    LauncherRun run = runLauncher({ "dioravel", "--debug", "two words" }, me, { otherProcess, disclaim });

    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(disclaimedFlag, 1);
    EXPECT_EQ(readFile(folder / "argv"), me + "\n--debug\ntwo words\n");
    // The re-spawned copy gets the responsible marker, which stops it from re-spawning again, but
    // not the launched marker, which goes to the main program.
    EXPECT_EQ(readFile(folder / "env"), "1|unset\n");
}

TEST(Launcher, StartsTheMainProgramDirectlyWithoutRespawn)
{
    struct Case {
        const char* name;
        std::optional<std::string> responsibleMarker;
        Responsibility responsibility;
    } cases[] = {
        { "no system functions", std::nullopt, {} },
        { "already responsible", std::nullopt, { itself, disclaim } },
        { "marker present and empty", std::string(), { otherProcess, disclaim } },
        { "disclaim refused", std::nullopt, { otherProcess, refuse } },
        { "responsible function only", std::nullopt, { otherProcess, nullptr } },
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ScopedEnv responsible("HAVRELLE_RESPONSIBLE", c.responsibleMarker);
        ScopedEnv launched("HAVRELLE_LAUNCHED", std::nullopt);
        writeScript(folder / "dioravel-core", recorder);
        std::string me = (folder / "dioravel").string(); // not a file: a re-spawn would fail

        LauncherRun run = runLauncher({ "dioravel", "--studio" }, me, c.responsibility);

        EXPECT_EQ(run.status, 5) << c.name;
        EXPECT_EQ(readFile(folder / "argv"), (folder / "dioravel-core").string() + "\n--studio\n") << c.name;
        // The recorder writes "unset" only for a missing variable; an empty one gives empty text.
        // The empty marker therefore shows as "|1", and its presence alone stops the re-spawn.
        std::string marker = c.responsibleMarker ? "" : "unset";
        EXPECT_EQ(readFile(folder / "env"), marker + "|1\n") << c.name;
    }
}

TEST(Launcher, FailedSelfRespawnGoesOnWithoutTheMarker)
{
    TempFolder folder;
    ScopedEnv responsible("HAVRELLE_RESPONSIBLE", std::nullopt);
    ScopedEnv launched("HAVRELLE_LAUNCHED", std::nullopt);
    writeScript(folder / "dioravel-core", recorder);

    // Nothing exists at the launcher's own path, so the re-spawn fails. The marker meant for that
    // copy must reach neither the main program nor this process, where a later run would take it
    // as a sign that the re-spawn was done.
    LauncherRun run = runLauncher({ "dioravel" }, (folder / "dioravel").string(), { otherProcess, disclaim });

    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(readFile(folder / "env"), "unset|1\n");
    EXPECT_EQ(std::getenv("HAVRELLE_RESPONSIBLE"), nullptr);
}

TEST(Launcher, MissingOrNotExecutableMainProgram)
{
    TempFolder folder;
    writeFile(folder / "dioravel-core", "not executable");
    LauncherRun run = runLauncher({ "dioravel" }, (folder / "dioravel").string(), {});
    EXPECT_EQ(run.status, 127);
    EXPECT_EQ(run.errors, "dioravel: cannot find " + (folder / "dioravel-core").string() + ". Build it first with scripts/setup.\n");
}

// The built front door, as a user starts it.
namespace {

struct Finished {
    int waitStatus;
    std::string errors;
};

Finished runFrontDoor(const std::string& shellArguments)
{
    TempFolder folder;
    std::string command = launcherPath + " " + shellArguments + " 2> " + (folder / "errors").string();
    int waitStatus = std::system(command.c_str());
    // The errors are read while the temporary folder still exists, as its destructor runs only
    // after the return value is built.
    return { waitStatus, readFile(folder / "errors") };
}

}

TEST(FrontDoor, PassesOnTheExitStatus)
{
    // A child ended by a signal shows as 128 plus the signal number: 128 + 15 = 143 for TERM, 128
    // + 9 = 137 for KILL. Single quotes keep the outer shell from expanding $$, so the inner shell
    // signals itself. The last two cases look at the environment from inside the main program and
    // exit with 0 when they find the setting.
    struct Case {
        const char* arguments;
        int status;
    } cases[] = {
        { "/bin/sh -c 'exit 3'", 3 },
        { "/bin/sh -c 'exit 0'", 0 },
        { "/bin/sh -c 'kill -TERM $$'", 143 },
        { "/bin/sh -c 'kill -KILL $$'", 137 },
        { "/bin/sh -c 'test \"$HAVRELLE_LAUNCHED\" = 1'", 0 },
        { "/bin/sh -c 'case \"$GLIBC_TUNABLES\" in *glibc.malloc.hugetlb=*) exit 0;; esac; exit 1'", 0 },
    };
    for (const Case& c : cases) {
        Finished finished = runFrontDoor(c.arguments);
        ASSERT_TRUE(WIFEXITED(finished.waitStatus)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(finished.waitStatus), c.status) << c.arguments;
        EXPECT_EQ(finished.errors, "") << c.arguments;
    }
}

TEST(FrontDoor, MissingMainProgramGives127)
{
    // Beside the built launcher there may be a built dioravel-core; a copy in an empty folder has none.
    TempFolder folder;
    std::filesystem::copy_file(launcherPath, folder / "dioravel");
    std::string command = (folder / "dioravel").string() + " --debug 2> " + (folder / "errors").string();
    int waitStatus = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(waitStatus));
    EXPECT_EQ(WEXITSTATUS(waitStatus), 127);
    EXPECT_EQ(readFile(folder / "errors"), "dioravel: cannot find " + folder.path().string() + "/dioravel-core. Build it first with scripts/setup.\n");
}

namespace {

struct RunningFrontDoor {
    // Stays 0 when nothing was started. Check it before sending a signal, because kill with pid 0
    // goes to the test's whole process group.
    pid_t launcher = 0;
    std::string firstLine; // what the main program wrote first
};

// Starts the built launcher on `/bin/sh -c script` and reads the script's first line of output.
RunningFrontDoor startFrontDoor(const std::string& script)
{
    int output[2];
    if (pipe(output) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<std::string> arguments { launcherPath, "/bin/sh", "-c", script };
    std::vector<char*> argv;
    // These pointers lead into the strings of arguments, so that vector must stay unchanged until
    // the spawn is done.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    RunningFrontDoor started;
    // After a failed spawn the pid has no defined value, so it is set back to 0 for the caller's
    // check.
    if (posix_spawn(&started.launcher, launcherPath.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        started.launcher = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must close before the reading starts. Otherwise a
    // launcher that ended without writing a line would leave the read waiting for ever.
    close(output[1]);
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n')
        started.firstLine += c;
    close(output[0]);
    return started;
}

// Gone, or a zombie that nobody has reaped yet.
bool hasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name stands in brackets and may itself hold a closing one, so the last one is
    // searched for. In "4242 (sleep) S 1" it is at index 11 and the state letter at 13. A process
    // that is gone has no such file, so the text is empty and the answer is true.
    std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= text.size())
        return true;
    char state = text[nameEnd + 2];
    return state == 'Z' || state == 'X';
}

}

TEST(FrontDoor, ForwardsTerminationToTheChild)
{
    RunningFrontDoor started = startFrontDoor("echo ready; exec sleep 30");
    ASSERT_GT(started.launcher, 0);
    // This line proves that the child is up before the signal is sent. exec lets sleep take over
    // the shell's pid, so no shell is left between the launcher and sleep.
    ASSERT_EQ(started.firstLine, "ready");
    kill(started.launcher, SIGTERM);

    int waitStatus = 0;
    ASSERT_EQ(waitpid(started.launcher, &waitStatus, 0), started.launcher);
    ASSERT_TRUE(WIFEXITED(waitStatus)) << "the launcher itself was ended by a signal";
    EXPECT_EQ(WEXITSTATUS(waitStatus), 143);
}

// A launcher ended by SIGKILL passes nothing on; the main program must still not run on alone.
TEST(FrontDoor, TheMainProgramEndsWhenTheLauncherIsKilled)
{
    RunningFrontDoor started = startFrontDoor("echo $$; exec sleep 30");
    ASSERT_GT(started.launcher, 0);
    pid_t core = std::atoi(started.firstLine.c_str());
    ASSERT_GT(core, 0) << started.firstLine;
    kill(started.launcher, SIGKILL);
    int waitStatus = 0;
    ASSERT_EQ(waitpid(started.launcher, &waitStatus, 0), started.launcher);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The main program is not a child of this test, so waitpid cannot watch it and /proc is polled
    // instead. The limit of 10 seconds is shorter than the sleep of 30, so sleep running out by
    // itself cannot pass the test.
    while (!hasEnded(core) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(hasEnded(core));
    if (!hasEnded(core))
        kill(core, SIGKILL);
}

TEST(Launcher, FailedWaitIsAFailure)
{
    // Waiting for a process that is not our child fails; that must not read as the child's success.
    ChildProcess::Ended ended = ChildProcess::wait(getppid());
    EXPECT_EQ(ended.error, ECHILD);

    // An error outranks the status: finish reports it and returns 1. With error 0, as in the last
    // check, the status 143 passes through unchanged.
    LauncherRun failed = capturingErrors([&](std::FILE* errors) { return Launcher::finish(ended, errors); });
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.errors, "dioravel: wait failed: No child processes\n");
    EXPECT_EQ(Launcher::finish({ 143, 0 }, stderr), 143);
}
