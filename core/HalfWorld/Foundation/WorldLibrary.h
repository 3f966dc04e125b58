#pragma once

#include "core/HalfWorld/Foundation/WorldFolder.h"

#include <filesystem>
#include <string_view>
#include <vector>

// The library of worlds the user made: the folder named by HAVRELLE_WORLDS2D (relative to the
// current directory), else $XDG_DATA_HOME/dioravel/worlds2d, fixed on first use for the whole run.
namespace dioravel::WorldLibrary {

const std::filesystem::path& folder();
const std::vector<WorldSpec>& saved();
Result<void> save(const WorldSpec& spec);
void remove(std::string_view id);

}
