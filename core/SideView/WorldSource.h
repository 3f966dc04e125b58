#pragma once

#include "core/Primitives/RGBA.h"
#include "core/SideView/WorldPlanes.h"
#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string_view>

// Reads a side-view world folder ("manifest.json" and the planes it names) into WorldPlanes.
namespace dioravel::WorldSource {

inline constexpr int planeWidth = 896;
inline constexpr int planeHeight = 512;
inline constexpr RGBA placeholderSkyTop { 126, 200, 240, 255 };
inline constexpr RGBA placeholderHorizon { 216, 240, 255, 255 };

// Never fails: without a folder the placeholder world, silently; a folder that cannot be loaded
// gives the placeholder world after a line that says why.
WorldPlanes load(const std::optional<std::filesystem::path>& folder);
// The error's message is the readable reason.
Result<WorldPlanes> loadFolder(const std::filesystem::path& folder);
// The drawn placeholder world.
WorldPlanes placeholders();
// "#rrggbb" or "rrggbb", spaces and tabs around it ignored.
std::optional<RGBA> color(std::string_view hex);

}
