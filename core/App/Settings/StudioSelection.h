#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace dioravel {

// The studio's saved choice of side-view world and avatar folders.
struct SavedSelection {
    std::optional<std::string> world;
    std::optional<std::string> avatar;
};

}

// The side-view world and avatar folders the studio keeps for the next start ("selection.json"
// in the data folder): { "avatar": "...", "world": "..." }, each member optional.
namespace dioravel::StudioSelection {

inline constexpr std::size_t maxFileBytes = 64u << 10;

std::filesystem::path file();

// The saved folders that still exist; none when the file is missing or does not read as the
// object above.
std::optional<SavedSelection> load(const std::filesystem::path& path);

// Written whole, pretty-printed with sorted keys; a failure is printed as
// "Could not save the Studio selection: ..." and the old file stays.
void save(const std::filesystem::path& path, const SavedSelection& selection);

}
