#include "platform/process/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dioravel::ChildProcess {

const int forwardedSignals[4] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

namespace {

volatile sig_atomic_t child = 0;

void forward(int signal)
{
    if (child > 0)
        kill(pid_t(child), signal);
}

sigset_t forwardedSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : forwardedSignals)
        sigaddset(&set, signal);
    return set;
}

void installForwarding()
{
    struct sigaction action { };
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    for (int signal : forwardedSignals)
        sigaction(signal, &action, nullptr);
}

// Adds "start with an empty mask" to the caller's attributes, keeping the flags already there.
int cleanMask(posix_spawnattr_t* attributes)
{
    short flags = 0;
    if (int error = posix_spawnattr_getflags(attributes, &flags))
        return error;
    sigset_t empty;
    sigemptyset(&empty);
    if (int error = posix_spawnattr_setsigmask(attributes, &empty))
        return error;
    return posix_spawnattr_setflags(attributes, short(flags | POSIX_SPAWN_SETSIGMASK));
}

// Starts the child with `spawn` (which returns an error number) while the forwarded signals are
// blocked, then passes them on to it; a failed start restores the caller's mask.
template<typename Spawn>
Started launchForwarding(const std::vector<std::string>& arguments, Spawn spawn)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    signal(SIGCHLD, SIG_DFL);
    sigset_t forwarded = forwardedSet();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &forwarded, &previous);
    Started started;
    started.error = spawn(started.pid, argv.data());
    if (started.error == 0) {
        child = sig_atomic_t(started.pid);
        installForwarding();
        sigprocmask(SIG_UNBLOCK, &forwarded, nullptr);
    } else {
        started.pid = 0;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    }
    return started;
}

// fork, ask for SIGTERM at the parent's death, exec. The exec's error comes back through a pipe that
// the exec closes, so a program that cannot run fails the start as posix_spawn's would.
int forkEndingWithParent(pid_t& pid, const char* program, char* const* argv)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return errno;
    pid_t parent = getpid();
    pid_t forked = fork();
    if (forked == -1) {
        int error = errno;
        close(report[0]);
        close(report[1]);
        return error;
    }
    if (forked == 0) {
        // Only async-signal-safe calls until the exec.
        close(report[0]);
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() != parent)
            _exit(128 + SIGTERM); // the parent died before the signal was asked for
        struct sigaction byDefault { };
        byDefault.sa_handler = SIG_DFL;
        for (int signal : forwardedSignals)
            sigaction(signal, &byDefault, nullptr);
        sigset_t empty;
        sigemptyset(&empty);
        sigprocmask(SIG_SETMASK, &empty, nullptr);
        execve(program, argv, environ);
        int error = errno;
        [[maybe_unused]] ssize_t written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t got = 0;
    while ((got = read(report[0], &error, sizeof error)) == -1 && errno == EINTR) { }
    close(report[0]);
    if (got != ssize_t(sizeof error)) {
        pid = forked;
        return 0;
    }
    while (waitpid(forked, nullptr, 0) == -1 && errno == EINTR) { }
    return error;
}

}

Started start(const std::string& program, const std::vector<std::string>& arguments, posix_spawnattr_t* attributes)
{
    posix_spawnattr_t own;
    bool ownsAttributes = attributes == nullptr;
    if (ownsAttributes) {
        if (int error = posix_spawnattr_init(&own))
            return { 0, error };
        attributes = &own;
    }
    Started started;
    if (int error = cleanMask(attributes))
        started.error = error;
    else
        started = launchForwarding(arguments, [&](pid_t& pid, char* const* argv) {
            return posix_spawn(&pid, program.c_str(), nullptr, attributes, argv, environ);
        });
    if (ownsAttributes)
        posix_spawnattr_destroy(&own);
    return started;
}

Started startEndingWithParent(const std::string& program, const std::vector<std::string>& arguments)
{
    return launchForwarding(arguments, [&](pid_t& pid, char* const* argv) {
        return forkEndingWithParent(pid, program.c_str(), argv);
    });
}

Ended wait(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) == -1) {
        if (errno != EINTR)
            return { 0, errno };
    }
    return { exitStatus(status), 0 };
}

int exitStatus(int waitStatus)
{
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

}
