/*
 * Shows a web address in the user's browser by way of a small local page. withDesktop writes a
 * redirecting page into the folder that pageFolder picks, then starts xdg-open on the page's path.
 * Failures end in a log line that asks the user to open the address by hand; the caller is told
 * nothing.
 */
#include "core/App/Studio/OpenAddress.h"

#include "core/App/Studio/OwnFolder.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace dioravel {

namespace {

constexpr std::string_view openerPageName = "studio.html";

std::string redirectPage(const std::string& address)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"refresh\" content=\"0;url="
        + address + "\"><title>Dioravel studio</title></head>\n<body><p><a href=\"" + address
        + "\">Open the studio</a></p></body></html>\n";
}

// The path is taken by value because the argument array needs writable characters that last until
// the spawn call returns.
void startOpener(std::string path)
{
    std::string program = "xdg-open";
    char* arguments[] = { program.data(), path.data(), nullptr };
    // The main queue blocks the signals it takes; the browser must not inherit that.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    // posix_spawnp returns the error number itself, so errno is not looked at.
    int failed = ::posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        Log::line("Studio: xdg-open is not available; open the address above in a browser.");
        return;
    }
    // A finished child stays a zombie until it is waited for; the detached thread does that
    // without holding up the caller.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
}

}

std::filesystem::path OpenAddress::pageFolder()
{
    // Only an absolute path counts: /run/user/1000 gives /run/user/1000/dioravel, while an empty
    // or relative value falls through to the next choice.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::filesystem::path(runtime) / "dioravel";
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::filesystem::path(cache) / "dioravel";
    return Files::home() / ".cache" / "dioravel";
}

void OpenAddress::withDesktop(const std::string& address)
{
    Result<OwnFolder> folder = OwnFolder::open(pageFolder());
    Result<void> written = folder ? folder->rewrite(openerPageName, redirectPage(address)) : Result<void>(folder.error());
    if (!written) {
        Log::line("Studio: " + written.error().message + "; open the address above in a browser.");
        return;
    }
    startOpener((folder->path() / openerPageName).string());
}

}
