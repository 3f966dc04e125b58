#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// Starting one child program and waiting for it while this process stands in for it: the
// termination signals it receives are passed on to the child, and its exit status is the child's.
namespace dioravel::ChildProcess {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT, in the order their forwarding is installed.
extern const int forwardedSignals[4];

struct Started {
    pid_t pid = 0;
    int error = 0; // the spawn's error number; 0 when the child runs
};

// Starts `program` with `arguments` (the child's argv, its first entry included) and the current
// environment. The forwarded signals are blocked from before the spawn until the handlers that
// pass them to the child are installed, so a signal arriving in between reaches the child instead
// of ending this process and orphaning it; the child starts with an empty signal mask. SIGCHLD is
// reset to its default so that an inherited "ignore" cannot make the wait fail. `attributes` may
// be null; flags already set in it are kept. A failed spawn leaves the signal mask as it was.
Started start(const std::string& program, const std::vector<std::string>& arguments, posix_spawnattr_t* attributes);

// The same for a child that must not outlive this process, however it ends (SIGKILL included): the
// child gets SIGTERM when the thread that started it dies, and ends at once if that happened before
// it could ask for the signal. For a caller that starts it from the thread that waits for it.
Started startEndingWithParent(const std::string& program, const std::vector<std::string>& arguments);

struct Ended {
    int exitStatus = 0; // the child's exit code, or 128 plus the signal that ended it
    int error = 0; // the wait's error number; 0 when the child was waited for
};

// Waits for the child started last, repeating the wait while a forwarded signal interrupts it.
Ended wait(pid_t pid);

// The exit status that stands for a wait status word: 128 + signal, else the exit code.
int exitStatus(int waitStatus);

}
