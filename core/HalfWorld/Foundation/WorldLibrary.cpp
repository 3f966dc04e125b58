/*
 * Puts one process-wide WorldFolder behind free functions, so that their callers share its cache
 * and a save through one is seen by the next listing.
 */
#include "core/HalfWorld/Foundation/WorldLibrary.h"

#include "platform/base/RunConfig.h"
#include "platform/files/UserFolders.h"

#include <cstdlib>

namespace dioravel::WorldLibrary {

namespace {

WorldFolder& shared()
{
    static WorldFolder library = [] {
        const std::optional<std::string>& chosen = RunConfig::current().worlds2d;
        // An empty setting counts as unset.
        if (!chosen || chosen->empty())
            return WorldFolder(UserFolders::data() / "worlds2d");
        std::error_code error;
        // Resolved once, so a later change of working directory cannot move the library.
        std::filesystem::path path = std::filesystem::absolute(*chosen, error);
        return WorldFolder(error ? std::filesystem::path(*chosen) : path);
    }();
    return library;
}

}

const std::filesystem::path& folder() { return shared().path(); }

const std::vector<WorldSpec>& saved() { return shared().saved(); }

Result<void> save(const WorldSpec& spec) { return shared().save(spec); }

void remove(std::string_view id) { shared().remove(id); }

}
