#pragma once

#include "platform/process/Responsibility.h"

#include <cstdio>
#include <string>
#include <vector>

// The front door `dioravel`: starts the main program with the launcher's arguments, stands in for
// it while it runs and ends with its exit status.
namespace dioravel::Launcher {

struct Target {
    std::string core; // the main program to start
    std::vector<std::string> rest; // the arguments passed on to it
};

// The first argument names the main program when it holds a "/" and is executable; otherwise
// "dioravel-core" beside the launcher (`me`) gets every argument.
Target chooseCore(const std::vector<std::string>& arguments, const std::string& me);

// The exit status for a finished wait: the child's, or 1 with a line on `errors` when the wait
// itself failed (a child whose end is unknown is not a success).
int finish(const ChildProcess::Ended& ended, std::FILE* errors);

// The whole launch: the consent re-spawn when the system asks for one, then the main program with
// HAVRELLE_LAUNCHED set and its heap on huge pages, which ends when the launcher does, even by
// SIGKILL. Returns the exit status to end with; failures are written to `errors`.
int run(const std::vector<std::string>& arguments, const std::string& me, const Responsibility& responsibility,
    std::FILE* errors);

}
