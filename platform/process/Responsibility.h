#pragma once

#include "platform/process/ChildProcess.h"

#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// The two private system functions that decide which process is held responsible for another's
// consent requests. They are looked up by name; a system without them (Linux among them) gets
// no re-spawn at all. Tests install their own functions to drive the re-spawn chain.
struct Responsibility {
    using ResponsibleFn = pid_t (*)(pid_t);
    using DisclaimFn = int (*)(posix_spawnattr_t*, int);

    ResponsibleFn responsibleFn = nullptr; // "responsibility_get_pid_responsible_for_pid"
    DisclaimFn disclaimFn = nullptr; // "responsibility_spawnattrs_setdisclaim"; 0 on success

    // Both functions from the process's loaded images; either may be absent.
    static Responsibility lookUp();

    // True when both functions exist and another process is responsible for `self`.
    bool shouldRespawn(pid_t self) const;

    // Starts `program` with the disclaim attribute, `marker` set to "1" in the environment, and
    // waits for it. Absent when the child could not be started; `marker` is then removed again.
    std::optional<ChildProcess::Ended> respawnDisclaimed(const std::string& program,
        const std::vector<std::string>& arguments, const char* marker) const;
};

}
