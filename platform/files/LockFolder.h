#pragma once

#include "platform/base/Result.h"

#include <filesystem>

// The folder of the lock files that keep running copies of the program apart.
namespace dioravel::LockFolder {

// $XDG_RUNTIME_DIR, the user's alone; else, as the cache folder may not be, a folder of ours in
// it that only the user may enter.
std::filesystem::path path();

// Makes the folder when missing; refused unless it is the user's alone, where no one else could
// hold a lock in the user's stead.
Result<void> prepare(const std::filesystem::path& folder);

}
