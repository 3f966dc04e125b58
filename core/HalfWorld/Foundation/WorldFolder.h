#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/base/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel {

// What listing a folder of made worlds may read: an honest made world is a few kilobytes, and a
// parsed file costs about ten times its size while it is read.
struct WorldFolderLimits {
    std::uintmax_t fileBytes = 1 << 20;
    std::uintmax_t totalBytes = 16 << 20;
    std::size_t files = 4096;
};

// A folder of made worlds: one "<id>.json" spec per world (sorted keys, pretty-printed, written
// atomically), listed oldest first and cached until the next save or removal. Other subsystems
// keep "previews" and "props" inside it; only the top-level JSON files are read here.
class WorldFolder {
public:
    using Limits = WorldFolderLimits;

    // When a file was made, in nanoseconds since the epoch.
    using FileTime = std::function<std::int64_t(const std::filesystem::path&)>;

    explicit WorldFolder(std::filesystem::path path, Limits limits = {}, FileTime fileTime = creationTime);

    const std::filesystem::path& path() const { return m_path; }

    // The generated worlds of the folder, by creation time, oldest first. Files that cannot be
    // read or decoded, and worlds of other layouts, are skipped; a missing folder lists nothing.
    // Files are read in name order within the limits; a file beyond them is skipped, and the
    // message names it.
    // The list stays valid until the next save or removal.
    const std::vector<WorldSpec>& saved();
    Result<void> save(const WorldSpec& spec);
    // Removes the world's file, ignoring failure; previews and props stay.
    void remove(std::string_view id);

    // An id names a file inside the folder: not empty, no "/" or NUL, no leading ".".
    static bool isSafeId(std::string_view id);
    // The bytes of a saved world file.
    static std::string encode(const WorldSpec& spec);
    // The file's birth time; where the file system keeps none, its last change, which for these
    // atomically replaced files is the time of the last save.
    static std::int64_t creationTime(const std::filesystem::path& file);

private:
    std::filesystem::path m_path;
    Limits m_limits;
    FileTime m_fileTime;
    std::optional<std::vector<WorldSpec>> m_cache;
};

}
