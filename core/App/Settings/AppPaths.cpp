/*
 * Finds the installed content and turns the user's data folder into the place an installed run
 * works in. bootstrap() drives it: old files are moved, dead links dropped, then shippedRoot()
 * prepares the folder and enter() switches the process to it. The two found folders are kept in
 * statics, so the search and the preparation run once per process. File-system errors are passed
 * over through error codes.
 */
#include "core/App/Settings/AppPaths.h"

#include "core/App/Settings/FolderMove.h"
#include "platform/base/RunConfig.h"
#include "platform/files/UserFolders.h"
#include "platform/process/ExecutablePath.h"

#include <cstdlib>
#include <system_error>

namespace dioravel::AppPaths {

namespace fs = std::filesystem;

namespace {

// Every file-system failure here is ignored: a partly prepared folder still lets the run go on.
void linkEntries(const fs::path& from, const fs::path& into)
{
    std::error_code error;
    for (fs::directory_iterator entry(from, error), end; !error && entry != end; entry.increment(error)) {
        // Names starting with a dot are left out, so hidden files do not show up as worlds or
        // avatars.
        std::string name = entry->path().filename().string();
        if (!name.empty() && name.front() != '.')
            link(into / name, entry->path());
    }
}

// <prefix>/share/dioravel, the folder an installed copy reads its content from.
bool isInstalledContent(const fs::path& folder)
{
    return folder.filename() == "dioravel" && folder.parent_path().filename() == "share";
}

// Removes a link only if it can be read, is absolute, passes `ours` and leads nowhere.
void dropIfDangling(const fs::path& at, bool (*ours)(const fs::path& target))
{
    std::error_code error;
    fs::path target = fs::read_symlink(at, error);
    if (error || !target.is_absolute() || !ours(target.lexically_normal()))
        return;
    // status() follows the link and so tests the target, while remove() takes away the link
    // itself.
    if (!fs::exists(fs::status(at, error)))
        fs::remove(at, error);
}

// Into the environment too, so the programs this one starts find the same folders.
void setIfUnset(const char* name, const std::optional<std::string>& current, const fs::path& value)
{
    if (!current)
        setenv(name, value.c_str(), 1);
}

}

std::optional<fs::path> resourcesFor(const fs::path& executable)
{
    std::error_code error;
    // Resolved first, so a link to the program elsewhere still leads to the real prefix:
    // /opt/x/bin/dioravel-core gives /opt/x/share/dioravel. A program whose folder is not named
    // "bin" counts as a development run.
    fs::path resolved = fs::canonical(executable, error);
    if (error || resolved.parent_path().filename() != "bin")
        return std::nullopt;
    fs::path candidate = resolved.parent_path().parent_path() / "share" / "dioravel";
    if (!fs::exists(candidate / "library" / "index.json", error) || !fs::exists(candidate / "worlds", error))
        return std::nullopt;
    return candidate;
}

void link(const fs::path& at, const fs::path& to)
{
    std::error_code error;
    // Reading succeeds only on a link. One that already names `to` is kept, and one naming another
    // place is replaced.
    fs::path destination = fs::read_symlink(at, error);
    if (!error) {
        if (destination == to)
            return;
        fs::remove(at, error);
    } else if (fs::exists(fs::symlink_status(at, error))) {
        // Something that is not a link holds the name, so it stays and no link is made.
        return;
    }
    fs::create_symlink(to, at, error);
}

void dropDanglingLinks(const fs::path& support)
{
    dropIfDangling(support / "library", [](const fs::path& target) {
        return target.filename() == "library" && isInstalledContent(target.parent_path());
    });
    for (const char* folder : { "worlds", "avatars" }) {
        std::error_code error;
        for (fs::directory_iterator entry(support / folder, error), end; !error && entry != end; entry.increment(error)) {
            // For a target such as <prefix>/share/dioravel/worlds/<name>, the parent gives the
            // kind and the folder above it must be the installed content.
            dropIfDangling(entry->path(), [](const fs::path& target) {
                const fs::path kind = target.parent_path();
                return (kind.filename() == "worlds" || kind.filename() == "avatars") && isInstalledContent(kind.parent_path());
            });
        }
    }
}

fs::path prepare(const fs::path& resources, const fs::path& support)
{
    std::error_code error;
    // All four are real folders, so a user's own worlds can sit beside the links made below;
    // "library" is linked as a whole.
    for (const char* folder : { "worlds", "avatars", "worlds2d", "props-cache" })
        fs::create_directories(support / folder, error);
    link(support / "library", resources / "library");
    for (const char* folder : { "worlds", "avatars" })
        linkEntries(resources / folder, support / folder);
    return support;
}

void enter(const fs::path& root, const fs::path& resources)
{
    std::error_code error;
    // Changes the whole process: relative paths resolve under `root` from here on.
    fs::current_path(root, error);
    const RunConfig& config = RunConfig::current();
    setIfUnset("HAVRELLE_WORLDS2D", config.worlds2d, root / "worlds2d");
    setIfUnset("HAVRELLE_PROPS_CACHE", config.propsCache, root / "props-cache");
    setIfUnset("HAVRELLE_LIBRARY", config.library, resources / "library");
    // Has to follow the variables set above, so that the configuration read anew includes them.
    RunConfig::reload();
}

const std::optional<fs::path>& bundledResources()
{
    static const std::optional<fs::path> resources = resourcesFor(ExecutablePath::own(std::string()));
    return resources;
}

fs::path dataFolder() { return UserFolders::data(); }

fs::path configFolder() { return UserFolders::config(); }

const std::optional<fs::path>& shippedRoot()
{
    // The first call prepares the folder on disk, not just the value; later calls return the same
    // path.
    static const std::optional<fs::path> root = [] {
        if (!bundledResources())
            return std::optional<fs::path>();
        return std::optional<fs::path>(prepare(*bundledResources(), dataFolder()));
    }();
    return root;
}

bool isShippedApp() { return bundledResources().has_value(); }

void bootstrap()
{
    // The order matters. Moving first lets links brought over from old folders be checked next,
    // and keeps links made by prepare() from taking names the move needs. The first two steps run
    // in a development run too.
    FolderMove::once();
    dropDanglingLinks(dataFolder());
    if (shippedRoot())
        enter(*shippedRoot(), *bundledResources());
}

}
