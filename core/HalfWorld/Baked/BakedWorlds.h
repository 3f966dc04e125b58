#pragma once

#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Foundation/Theme.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace dioravel {

// Finding and loading the one pre-rendered world ("worlds/kestrow-campus"). The folder is looked
// for once and loaded at most once; a folder that fails to load is not tried again. The program
// uses the shared catalog; tests make their own.
class BakedWorlds {
public:
    static constexpr const char* environmentKey = "HAVRELLE_KESTROW_WORLD";
    static constexpr const char* folderName = "worlds/kestrow-campus";
    static constexpr int searchDepth = 10;

    // Where the search starts when the environment does not name the folder.
    explicit BakedWorlds(std::vector<std::filesystem::path> starts);
    static BakedWorlds& shared();
    // The current folder, then the folder of the program's executable (links resolved).
    static std::vector<std::filesystem::path> programStarts();

    // The environment's folder when it holds a manifest (and then nothing else), else the first
    // "worlds/kestrow-campus" with a manifest in a start folder or up to ten folders above it.
    std::optional<std::filesystem::path> locate() const;
    // locate(), worked out once.
    const std::optional<std::filesystem::path>& folder();
    // The baked theme when the folder was found; none otherwise. Worked out once.
    const std::vector<Theme>& themes();
    // The loaded world of a baked spec; none for other layouts or when there is none to load.
    std::shared_ptr<const LoadedBakedWorld> world(const WorldSpec& spec);

    // Makes the shared catalog the source of baked worlds and themes; before the first listing.
    static void install();

private:
    std::mutex m_mutex;
    std::vector<std::filesystem::path> m_starts;
    std::optional<std::optional<std::filesystem::path>> m_folder;
    std::optional<std::vector<Theme>> m_themes;
    std::shared_ptr<const LoadedBakedWorld> m_loaded;
    bool m_failed = false;
};

}
