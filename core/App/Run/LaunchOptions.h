#pragma once

#include "core/App/Run/RunFlags.h"
#include "core/App/Run/SnapshotFilter.h"
#include "core/App/Settings/Arguments.h"

#include <filesystem>
#include <optional>
#include <string>

namespace dioravel {

// What one run of the wallpaper is started with: the run flags, the --voice-test sentence and the
// --snapshot file with its filters.
struct LaunchOptions {
    RunFlags flags;
    std::optional<std::string> voiceTest;
    std::optional<std::filesystem::path> snapshot;
    SnapshotFilter snapshotFilter;

    static LaunchOptions read(const Arguments& arguments, const RunFlags& flags);
};

}
