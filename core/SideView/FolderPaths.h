#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace dioravel {

// The path made absolute from the current folder, or as given when that folder cannot be read.
std::filesystem::path absolutePath(const std::filesystem::path& path);

// A file a manifest names, always inside its folder: a leading "/" does not leave it, and a name
// that climbs out with ".." is refused.
Result<std::filesystem::path> fileIn(const std::filesystem::path& folder, std::string_view name);

// The text of a folder's "manifest.json", or one sentence on what stands in the way: no such
// folder, not a folder, no manifest, a manifest too large or not a regular file.
Result<std::string> readManifest(const std::filesystem::path& folder, std::size_t maxBytes);

}
