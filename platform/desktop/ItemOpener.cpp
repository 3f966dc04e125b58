/*
 * Starts xdg-open for an item and reports how it ended through a callback. A detached thread waits
 * for the child, so open() returns at once; if the start fails, the callback runs before open()
 * returns, on the caller's thread.
 */
#include "platform/desktop/ItemOpener.h"

#include "platform/base/Log.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace dioravel::ItemOpener {

void open(const std::filesystem::path& item, std::function<void(int status)> finished)
{
    std::string program = "xdg-open";
    std::string argument = item.string();
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = 0;
    // The error comes back as the return value, not in errno. The item is a single argument, so
    // spaces in its name need no quoting.
    int failure = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (failure != 0) {
        Log::topic("desktop", "couldn't open " + argument + ": xdg-open did not start (" + std::strerror(failure) + ")");
        if (finished)
            finished(127);
        return;
    }
    Log::topic("desktop", "opening " + argument);
    std::thread([pid, argument, finished = std::move(finished)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        // A child ended by signal 15 gives 143, as in a shell.
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0)
            Log::topic("desktop", "xdg-open could not open " + argument + " (status " + std::to_string(code) + ")");
        if (finished)
            finished(code);
    }).detach();
}

}
