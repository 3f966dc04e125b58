/*
 * Runs the program a second time as a child with the disclaim attribute and waits for its end.
 * shouldRespawn must have returned true first, because respawnDisclaimed calls disclaimFn without
 * testing it for null.
 */
#include "platform/process/Responsibility.h"

#include <cstdlib>
#include <dlfcn.h>

namespace dioravel {

namespace {

constexpr int disclaimFlag = 1;

}

Responsibility Responsibility::lookUp()
{
    Responsibility found;
    found.responsibleFn = reinterpret_cast<ResponsibleFn>(dlsym(RTLD_DEFAULT, "responsibility_get_pid_responsible_for_pid"));
    found.disclaimFn = reinterpret_cast<DisclaimFn>(dlsym(RTLD_DEFAULT, "responsibility_spawnattrs_setdisclaim"));
    return found;
}

bool Responsibility::shouldRespawn(pid_t self) const
{
    return responsibleFn && disclaimFn && responsibleFn(self) != self;
}

std::optional<ChildProcess::Ended> Responsibility::respawnDisclaimed(const std::string& program,
    const std::vector<std::string>& arguments, const char* marker) const
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return std::nullopt;
    if (disclaimFn(&attributes, disclaimFlag) != 0) {
        posix_spawnattr_destroy(&attributes);
        return std::nullopt;
    }
    // Set before the start because the child is given this process's environment as it then is;
    // after a successful start it stays set here.
    setenv(marker, "1", 1);
    ChildProcess::Started started = ChildProcess::start(program, arguments, &attributes);
    posix_spawnattr_destroy(&attributes);
    if (started.error != 0) {
        unsetenv(marker);
        return std::nullopt;
    }
    // A failed wait comes back as an Ended carrying its error, not as an absent result.
    return ChildProcess::wait(started.pid);
}

}
