/*
 * Starts dbus-daemon as a child, reads the bus address it prints through a pipe and exports that
 * address through a ScopedEnv. When a step fails, the constructor ends without an address and
 * running() is false. The destructor restores the variable first, then ends the child and reaps
 * it.
 */
#include "tests/support/SessionBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace dioravel::test {

namespace {

constexpr const char* daemon = "/usr/bin/dbus-daemon";
constexpr int startTimeoutMs = 10000;

}

bool SessionBus::available()
{
    return access(daemon, X_OK) == 0;
}

SessionBus::SessionBus()
{
    int fds[2];
    if (!available() || pipe(fds) != 0)
        return;
    // The write end keeps its number in the child, as pipe sets no close-on-exec flag, so the
    // daemon can be told to print to it.
    std::vector<std::string> arguments { daemon, "--session", "--nofork", "--nopidfile",
        "--print-address=" + std::to_string(fds[1]) };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, daemon, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, read returns 0 once the daemon exits; otherwise an early
    // death would go unseen until the poll timed out.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return;
    }
    m_pid = pid;
    std::string address;
    pollfd readable { fds[0], POLLIN, 0 };
    // The address may arrive in pieces, so reading goes on until the newline. The timeout applies
    // to each wait, not to the whole loop.
    while (address.find('\n') == std::string::npos && poll(&readable, 1, startTimeoutMs) > 0) {
        char buffer[256];
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        address.append(buffer, std::size_t(got));
    }
    close(fds[0]);
    if (auto end = address.find('\n'); end != std::string::npos) {
        m_address = address.substr(0, end);
        m_variable = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", m_address);
    }
}

SessionBus::~SessionBus()
{
    m_variable.reset();
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

}
