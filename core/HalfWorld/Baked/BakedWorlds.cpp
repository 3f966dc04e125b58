/*
 * Finds the folder of the pre-rendered world, lists its theme and loads it on first demand.
 * install() hooks themes() and world() of the shared catalog into Theme and BakedWorld. Both lock
 * m_mutex and go through folder(), which remembers what locate() found.
 */
#include "core/HalfWorld/Baked/BakedWorlds.h"

#include "platform/base/RunConfig.h"
#include "platform/process/ExecutablePath.h"

#include <cstdlib>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

constexpr const char* manifestName = "manifest.json";

bool holdsManifest(const fs::path& folder)
{
    // With an error code, a folder that cannot be examined counts as having no manifest instead of
    // throwing.
    std::error_code error;
    return fs::is_regular_file(folder / manifestName, error);
}

}

BakedWorlds::BakedWorlds(std::vector<fs::path> starts)
    : m_starts(std::move(starts))
{
}

BakedWorlds& BakedWorlds::shared()
{
    // Built on the first call, so the current folder at that moment is the one searched.
    static BakedWorlds catalog(programStarts());
    return catalog;
}

std::vector<fs::path> BakedWorlds::programStarts()
{
    std::vector<fs::path> starts;
    std::error_code error;
    if (fs::path current = fs::current_path(error); !error)
        starts.push_back(current);
    std::string executable = ExecutablePath::own("");
    if (!executable.empty())
        starts.push_back(fs::path(ExecutablePath::folderOf(executable)));
    return starts;
}

std::optional<fs::path> BakedWorlds::locate() const
{
    // A named folder settles the search: if it holds no manifest the answer is none, and the start
    // folders are not tried.
    if (const auto& named = RunConfig::current().kestrowWorld) {
        fs::path folder(*named);
        return holdsManifest(folder) ? std::optional(folder) : std::nullopt;
    }
    for (const fs::path& start : m_starts) {
        fs::path tried = start.lexically_normal();
        // Tries the start itself and then at most nine folders above it.
        for (int step = 0; step < searchDepth; ++step) {
            fs::path candidate = tried / folderName;
            if (holdsManifest(candidate))
                return candidate;
            // A root is its own parent, so without this test the same folder would be tried again.
            if (!tried.has_parent_path() || tried.parent_path() == tried)
                break;
            tried = tried.parent_path();
        }
    }
    return std::nullopt;
}

const std::optional<fs::path>& BakedWorlds::folder()
{
    // The outer optional tells whether the search has run and the inner one whether it found
    // anything, so a failed search is remembered too. No lock is taken here, because themes() and
    // world() already hold m_mutex and a thread cannot lock it twice.
    if (!m_folder)
        m_folder = locate();
    return *m_folder;
}

const std::vector<Theme>& BakedWorlds::themes()
{
    std::lock_guard lock(m_mutex);
    if (!m_themes) {
        m_themes.emplace();
        if (folder())
            m_themes->push_back(Theme { WorldSpec::kestrow() });
    }
    return *m_themes;
}

std::shared_ptr<const LoadedBakedWorld> BakedWorlds::world(const WorldSpec& spec)
{
    if (spec.layout != WorldSpec::Layout::baked)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // After a failure m_loaded is null, so this returns the remembered outcome either way.
    if (m_loaded || m_failed)
        return m_loaded;
    if (!folder())
        return nullptr;
    m_loaded = LoadedBakedWorld::load(*folder());
    m_failed = m_loaded == nullptr;
    return m_loaded;
}

void BakedWorlds::install()
{
    BakedWorld::setSource([](const WorldSpec& spec) -> std::shared_ptr<const BakedWorld> { return shared().world(spec); });
    Theme::setBakedThemes([] { return shared().themes(); });
}

}
