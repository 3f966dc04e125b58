#include "core/App/Studio/OpenAddress.h"

#include "platform/base/Log.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace dioravel {

void OpenAddress::withDesktop(const std::string& address)
{
    std::string program = "xdg-open";
    char* arguments[] = { program.data(), const_cast<char*>(address.c_str()), nullptr };
    // The main queue blocks the signals it takes; the browser must not inherit that.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    int failed = ::posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        Log::line("Studio: xdg-open is not available; open the address above in a browser.");
        return;
    }
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
}

}
