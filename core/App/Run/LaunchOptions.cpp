/*
 * Gathers one run's options from the command line, the given flags and the environment; without
 * --snapshot the path stays unset.
 */
#include "core/App/Run/LaunchOptions.h"

namespace dioravel {

LaunchOptions LaunchOptions::read(const Arguments& arguments, const RunFlags& flags)
{
    LaunchOptions options;
    options.flags = flags;
    options.voiceTest = arguments.flagValue("--voice-test");
    if (auto path = arguments.flagValue("--snapshot"))
        options.snapshot = *path;
    options.snapshotFilter = SnapshotFilter::fromEnvironment();
    return options;
}

}
