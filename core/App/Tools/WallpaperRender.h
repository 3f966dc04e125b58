#pragma once

#include "core/App/Scenes/SceneRule.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace dioravel {

class MainQueue;
struct RunFlags;

// The wallpaper of the main screen as a PNG: the scene the window would show, rendered off
// screen through the same rule and renderer.
namespace WallpaperRender {

// Renders for the first of `screens` (the main screen) and writes `png`, creating its folder.
// Returns the exit status: 0 once the whole file is written, else 1 after a line saying why.
int run(const std::vector<Screen>& screens, MainQueue& queue, SceneRule& rule, const std::filesystem::path& png,
    const std::optional<std::filesystem::path>& worldFolder, const std::optional<std::filesystem::path>& avatarFolder);

// The same with this machine's screens and the run's start folders, mood and clock.
int run(const std::filesystem::path& png, const RunFlags& flags);

}

}
