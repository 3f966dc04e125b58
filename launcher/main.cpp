/*
 * Gathers the arguments, finds the launcher's own path and ends the process with the status the
 * launch returns.
 */
#include "launcher/Launcher.h"
#include "platform/process/ExecutablePath.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace dioravel;
    std::vector<std::string> arguments(argv, argv + argc);
    std::string me = ExecutablePath::own(arguments.empty() ? std::string() : arguments[0]);
    return Launcher::run(arguments, me, Responsibility::lookUp(), stderr);
}
