/*
 * Finds trayer, starts it on the given X display and takes ownership of the tray selection as the
 * sign that it is ready. The constructor ends with either a running tray or a message in
 * m_failure. Stopping ends the child, then waits for the selection to be given up, so that a
 * following test can start from a screen without a tray. Both waits go through the observer
 * connection, which therefore has to stay open until the object is gone.
 */
#include "tests/support/TrayerProcess.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace dioravel::test {

namespace {

constexpr auto startTimeout = std::chrono::seconds(15);
constexpr auto pollInterval = std::chrono::milliseconds(20);

// Tries the PATH entries from left to right and gives the first executable match, or an empty
// string. With PATH unset it looks in /usr/bin and then /bin.
std::string findTrayer()
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / "trayer";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        // Drops the entry and its colon: in "/a:/b" the colon is at 2, so three characters go and
        // "/b" is left. The last entry has no colon and empties the view, which ends the loop.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    return {};
}

Window trayOwner(::Display* observer)
{
    // The selection's name ends in the screen number, as in _NET_SYSTEM_TRAY_S0 for screen 0.
    std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(observer));
    return XGetSelectionOwner(observer, XInternAtom(observer, name.c_str(), False));
}

// Waits for the server, never for a fixed time: polls until the tray's selection is as wanted.
bool waitForOwner(::Display* observer, bool owned)
{
    auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if ((trayOwner(observer) != None) == owned)
            return true;
        std::this_thread::sleep_for(pollInterval);
    }
    return false;
}

}

bool TrayerProcess::available() { return !findTrayer().empty(); }

TrayerProcess::TrayerProcess(const std::string& displayName, ::Display* observer)
    : m_observer(observer)
{
    std::string binary = findTrayer();
    if (binary.empty()) {
        m_failure = "trayer not found";
        return;
    }
    std::vector<std::string> arguments { binary, "--edge", "top", "--align", "right", "--widthtype", "request",
        "--height", "24", "--transparent", "false", "--tint", "0x303848" };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment { "DISPLAY=" + displayName };
    for (char** variable = environ; *variable; ++variable) {
        // The inherited DISPLAY is left out, so that the child has just the one set above and not
        // two competing entries.
        if (std::string_view(*variable).substr(0, 8) != "DISPLAY=")
            environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_failure = "could not start trayer";
        return;
    }
    // Stored before the wait, so that a trayer which does not take the selection in time is still
    // ended by the destructor.
    m_pid = pid;
    m_running = waitForOwner(m_observer, true);
    if (!m_running)
        m_failure = "trayer did not take the tray selection";
}

TrayerProcess::~TrayerProcess() { stop(); }

void TrayerProcess::stop()
{
    // Makes a second stop do nothing, such as the destructor's after an explicit one. Without it,
    // kill would get -1, which signals every process the user may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_running = false;
    waitForOwner(m_observer, false);
}

}
