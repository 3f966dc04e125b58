/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * finds the binary on PATH, spawns it with the pipe's write end and reads digits until a newline;
 * the destructor ends and reaps the child. Each failure leaves m_name empty and a reason in
 * m_failure.
 */
#include "tests/support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

extern char** environ;

namespace dioravel::test {

namespace {

// A suite running beside other work starts several servers at once: at a load of three to four
// per core, ten seconds were seen to pass before a server answered.
constexpr int startTimeoutMs = 30000;

// Walks PATH from left to right and gives the first executable Xvfb, or an empty string.
std::string findXvfb()
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Drops the folder just tried with its colon: "/usr/bin:/bin" loses 9 characters and
        // leaves "/bin". The last entry has no colon and empties the rest, which ends the loop.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    return {};
}

}

bool XvfbServer::available()
{
    return !findXvfb().empty();
}

XvfbServer::XvfbServer(int width, int height)
{
    std::string binary = findXvfb();
    int fds[2];
    if (binary.empty() || pipe(fds) != 0) {
        m_failure = "Xvfb not found or no pipe";
        return;
    }
    // The server writes the display number it chose to this descriptor once it accepts clients.
    std::string displayFd = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> arguments { binary, "-displayfd", displayFd, "-screen", "0", screen, "+extension",
        "RANDR", "-nolisten", "tcp", "-noreset" };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child needs only the write end, which it inherits under the number given to -displayfd.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that dies closes the last write end, and the read
    // below sees the end of the pipe instead of waiting.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        m_failure = "could not start Xvfb";
        return;
    }
    m_pid = pid;

    std::string number;
    pollfd readable { fds[0], POLLIN, 0 };
    // The timeout holds for each byte, not for the whole number.
    while (poll(&readable, 1, startTimeoutMs) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // Nothing read means a timeout or a server that ended early; m_pid stays set, so the
    // destructor still reaps it.
    if (number.empty())
        m_failure = "Xvfb did not report a display";
    else
        m_name = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
}

}
