#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel::Files {

// $HOME, else the password database's home folder.
std::filesystem::path home();
// $XDG_DATA_HOME when absolute, else ~/.local/share.
std::filesystem::path dataHome();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::filesystem::path configHome();
// $XDG_CACHE_HOME when absolute, else ~/.cache.
std::filesystem::path cacheHome();

// The whole file or a failure; files larger than maxBytes are refused.
Result<std::string> readWhole(const std::filesystem::path& path, std::size_t maxBytes = 64u << 20);

// Writes a temporary file beside the target and renames it over the target, so a reader sees the
// old file or the new one, never a part. Parent folders are made as needed. With `permissions`
// the temporary file has them before a byte is written (a secret is never readable by others,
// not even for a moment); without, a replaced file keeps its own.
Result<void> writeAtomically(const std::filesystem::path& path, std::string_view bytes,
    std::optional<unsigned> permissions = std::nullopt);

// Renames a file that did not read to the first free name of "<file>.corrupt", "<file>.corrupt-2"
// ... beside it, never over another file, so that a later write cannot take what it held.
// Returns the new name.
Result<std::filesystem::path> moveAside(const std::filesystem::path& path);

}
