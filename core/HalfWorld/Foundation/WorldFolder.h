#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/base/Result.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel {

// A folder of made worlds: one "<id>.json" spec per world (sorted keys, pretty-printed, written
// atomically), listed oldest first and cached until the next save or removal. Other subsystems
// keep "previews" and "props" inside it; only the top-level JSON files are read here.
class WorldFolder {
public:
    explicit WorldFolder(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // The generated worlds of the folder, by creation time, oldest first. Files that cannot be
    // read or decoded, and worlds of other layouts, are skipped; a missing folder lists nothing.
    // The list stays valid until the next save or removal.
    const std::vector<WorldSpec>& saved();
    Result<void> save(const WorldSpec& spec);
    // Removes the world's file, ignoring failure; previews and props stay.
    void remove(std::string_view id);

    // An id names a file inside the folder: not empty, no "/" or NUL, no leading ".".
    static bool isSafeId(std::string_view id);
    // The bytes of a saved world file.
    static std::string encode(const WorldSpec& spec);

private:
    std::filesystem::path m_path;
    std::optional<std::vector<WorldSpec>> m_cache;
};

}
