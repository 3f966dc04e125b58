#include "platform/process/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace dioravel;

TEST(ChildProcess, ExitStatusOfAWaitStatus)
{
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

TEST(ChildProcess, FailedSpawnLeavesTheSignalMaskAsItWas)
{
    sigset_t before;
    sigprocmask(SIG_SETMASK, nullptr, &before);
    ChildProcess::Started started = ChildProcess::start("/nonexistent/dioravel-core", { "dioravel-core" }, nullptr);
    EXPECT_NE(started.error, 0);
    EXPECT_EQ(started.pid, 0);
    sigset_t after;
    sigprocmask(SIG_SETMASK, nullptr, &after);
    for (int signal : ChildProcess::forwardedSignals)
        EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal)) << signal;
}

TEST(ChildProcess, ChildStartsWithAnEmptyMaskAndInheritedIgnoreOfSigchldIsUndone)
{
    // The forwarded signals are blocked here; the child must not inherit that, or a forwarded
    // SIGTERM would never reach it.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    std::signal(SIGCHLD, SIG_IGN);

    ChildProcess::Started started = ChildProcess::start("/bin/sh", { "sh", "-c", "kill -TERM $$" }, nullptr);
    ASSERT_EQ(started.error, 0);
    ChildProcess::Ended ended = ChildProcess::wait(started.pid);

    sigprocmask(SIG_SETMASK, &previous, nullptr);
    for (int signal : ChildProcess::forwardedSignals)
        std::signal(signal, SIG_DFL);
    EXPECT_EQ(ended.error, 0);
    EXPECT_EQ(ended.exitStatus, 143);
}
