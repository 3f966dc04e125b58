/*
 * Picks the main program, starts it as a child and turns its end into an exit status. run() first
 * deals with a possible re-spawn of the launcher itself, then gets the program from chooseCore(),
 * and passes either child's end through finish().
 */
#include "launcher/Launcher.h"

#include "platform/base/HugePageHeap.h"
#include "platform/base/RunConfig.h"
#include "platform/process/ExecutablePath.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace dioravel::Launcher {

namespace {

constexpr const char* relaunchMarker = "HAVRELLE_RESPONSIBLE";
constexpr const char* launchedMarker = "HAVRELLE_LAUNCHED";
// The status shells also give for a command that isn't found.
constexpr int cannotStart = 127;
constexpr int waitFailed = 1;

}

int finish(const ChildProcess::Ended& ended, std::FILE* errors)
{
    if (ended.error == 0)
        return ended.exitStatus;
    std::fprintf(errors, "dioravel: wait failed: %s\n", std::strerror(ended.error));
    return waitFailed;
}

Target chooseCore(const std::vector<std::string>& arguments, const std::string& me)
{
    // With `./core -v` the program is `./core` and the rest is `-v`. A bare `core` has no slash,
    // so it is passed on as an argument even if such a file exists.
    if (arguments.size() >= 2 && arguments[1].find('/') != std::string::npos && access(arguments[1].c_str(), X_OK) == 0)
        return { arguments[1], { arguments.begin() + 2, arguments.end() } };
    Target target { ExecutablePath::folderOf(me) + "/dioravel-core", {} };
    if (arguments.size() >= 2)
        target.rest.assign(arguments.begin() + 1, arguments.end());
    return target;
}

int run(const std::vector<std::string>& arguments, const std::string& me, const Responsibility& responsibility,
    std::FILE* errors)
{
    if (!RunConfig::current().responsible && responsibility.shouldRespawn(getpid())) {
        std::vector<std::string> copyArguments { me };
        if (arguments.size() >= 2)
            copyArguments.insert(copyArguments.end(), arguments.begin() + 1, arguments.end());
        // Without a result from the re-spawn, the launch carries on in this process.
        if (auto ended = responsibility.respawnDisclaimed(me, copyArguments, relaunchMarker))
            return finish(*ended, errors);
    }

    Target target = chooseCore(arguments, me);
    if (access(target.core.c_str(), X_OK) != 0) {
        std::fprintf(errors, "dioravel: cannot find %s. Build it first with scripts/setup.\n", target.core.c_str());
        return cannotStart;
    }
    // Both variables are set before the child starts, as changes made here later wouldn't reach
    // it.
    setenv(launchedMarker, "1", 1);
    setenv(HugePageHeap::variable, HugePageHeap::tunables(std::getenv(HugePageHeap::variable)).c_str(), 1);
    // The program's own path goes first, as its argv[0].
    std::vector<std::string> coreArguments { target.core };
    coreArguments.insert(coreArguments.end(), target.rest.begin(), target.rest.end());
    ChildProcess::Started started = ChildProcess::startEndingWithParent(target.core, coreArguments);
    if (started.error != 0) {
        std::fprintf(errors, "dioravel: cannot start %s: %s\n", target.core.c_str(), std::strerror(started.error));
        return cannotStart;
    }
    return finish(ChildProcess::wait(started.pid), errors);
}

}
