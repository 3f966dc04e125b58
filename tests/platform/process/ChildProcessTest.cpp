/*
 * Checks how child processes are started, waited for and reported. Two ways of starting run
 * through the same tests by way of a table of function pointers. The tests cover the turning of a
 * raw wait status into a shell-style exit status, failed starts, and the signal state a child
 * begins with.
 */
#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

using namespace dioravel;

TEST(ChildProcess, ExitStatusOfAWaitStatus)
{
    // A wait status keeps the exit code in its second byte, and the ending signal in the low seven
    // bits with 0x80 marking a core dump. So 3 << 8 gives 3, and SIGTERM, 15, gives 128 + 15 =
    // 143; the core flag must be masked off before adding.
    struct Case {
        int waitStatus;
        int exitStatus;
    } cases[] = {
        { 0, 0 },
        { 3 << 8, 3 },
        { 255 << 8, 255 },
        { SIGTERM, 143 },
        { SIGKILL, 137 },
        { SIGSEGV | 0x80, 128 + SIGSEGV }, // with a core dump
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChildProcess::exitStatus(c.waitStatus), c.exitStatus) << c.waitStatus;
}

namespace {

// The two ways to start a child behave alike but for the parent's death.
struct Starter {
    const char* name;
    ChildProcess::Started (*start)(const std::string& program, const std::vector<std::string>& arguments);
};
const Starter starters[] = {
    { "spawned", [](const std::string& program, const std::vector<std::string>& arguments) {
         return ChildProcess::start(program, arguments, nullptr);
     } },
    { "ending with the parent", ChildProcess::startEndingWithParent },
};

}

TEST(ChildProcess, FailedSpawnSaysWhyAndLeavesTheSignalMaskAsItWas)
{
    // The first path does not exist; the second does but may not be executed. Both must come back
    // from the start call as an error, with no child to wait for.
    struct Case {
        const char* program;
        int error;
    } cases[] = {
        { "/nonexistent/dioravel-core", ENOENT },
        { "/dev/null", EACCES },
    };
    for (const Starter& starter : starters) {
        for (const Case& c : cases) {
            sigset_t before;
            // A null new set changes nothing and just reads the current mask.
            sigprocmask(SIG_SETMASK, nullptr, &before);
            ChildProcess::Started started = starter.start(c.program, { "dioravel-core" });
            EXPECT_EQ(started.error, c.error) << starter.name << " " << c.program;
            EXPECT_EQ(started.pid, 0) << starter.name;
            sigset_t after;
            sigprocmask(SIG_SETMASK, nullptr, &after);
            for (int signal : ChildProcess::forwardedSignals)
                EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << starter.name << " " << signal;
        }
    }
}

TEST(ChildProcess, ChildStartsWithAnEmptyMaskAndInheritedIgnoreOfSigchldIsUndone)
{
    for (const Starter& starter : starters) {
        // The forwarded signals are blocked here; the child must not inherit that, or a forwarded
        // SIGTERM would never reach it.
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &blocked, &previous);
        // While SIGCHLD is ignored the kernel reaps children itself and a wait finds no status, so
        // the start has to undo this.
        std::signal(SIGCHLD, SIG_IGN);

        // The shell signals itself. Were SIGTERM still blocked in it, the signal would stay
        // pending and the shell would end normally instead of with 143.
        ChildProcess::Started started = starter.start("/bin/sh", { "sh", "-c", "kill -TERM $$" });
        ASSERT_EQ(started.error, 0) << starter.name;
        ChildProcess::Ended ended = ChildProcess::wait(started.pid);

        sigprocmask(SIG_SETMASK, &previous, nullptr);
        // Returns the forwarded signals to their defaults so the next starter begins without this
        // round's handling.
        for (int signal : ChildProcess::forwardedSignals)
            std::signal(signal, SIG_DFL);
        EXPECT_EQ(ended.error, 0) << starter.name;
        EXPECT_EQ(ended.exitStatus, 143) << starter.name;
    }
}
