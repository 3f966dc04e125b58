#include "platform/process/ChildProcess.h"

#include <cerrno>
#include <csignal>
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
    struct sigaction action {};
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
    started.error = cleanMask(attributes);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    signal(SIGCHLD, SIG_DFL);
    sigset_t forwarded = forwardedSet();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &forwarded, &previous);
    if (started.error == 0)
        started.error = posix_spawn(&started.pid, program.c_str(), nullptr, attributes, argv.data(), environ);
    if (started.error == 0) {
        child = sig_atomic_t(started.pid);
        installForwarding();
        sigprocmask(SIG_UNBLOCK, &forwarded, nullptr);
    } else {
        started.pid = 0;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
    }
    if (ownsAttributes)
        posix_spawnattr_destroy(&own);
    return started;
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
