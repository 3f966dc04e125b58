#pragma once

#include <filesystem>

// The "--export" tool mode: placeholder art as files, or a PNG of the wallpaper.
namespace dioravel {

struct RunFlags;

namespace Export {

// Writes the placeholder world planes, every placeholder avatar frame and a loadable avatar
// folder into `folder`. Returns the process exit status: 0, or 1 when a file could not be
// written (the line printed names it).
int run(const std::filesystem::path& folder);

// Renders the wallpaper the program would show on the main screen, with the run's start folders,
// mood and clock, into `png`. Returns the process exit status.
int renderWallpaper(const std::filesystem::path& png, const RunFlags& flags);

}

}
