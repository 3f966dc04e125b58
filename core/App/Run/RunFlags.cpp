/*
 * Turns one command line into the settings of a run. RunFlags::read takes the folders named
 * outright first, then derives the start folders from them, so the order of its steps matters. It
 * calls the two functions in RunFlagSources only when needed: the saved selection when neither
 * --world nor --avatar is given, the default avatar search when nothing else settled the avatar. A
 * missing or unknown value leads to a fallback and does not stop the run.
 */
#include "core/App/Run/RunFlags.h"

#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/StudioSelection.h"
#include "core/SideView/Scene/DayClock.h"
#include "platform/base/Log.h"
#include "platform/text/Text.h"

#include <system_error>

namespace dioravel {

namespace {

// Counts the parents above a start folder, so at most six folders are looked at for each start.
constexpr int avatarSearchParents = 5;

}

RunFlagSources RunFlagSources::system(const std::string& ownExecutable)
{
    RunFlagSources sources;
    sources.isShippedApp = AppPaths::isShippedApp();
    sources.loadSelection = [] { return StudioSelection::load(StudioSelection::file()); };
    sources.defaultAvatarFolder = [ownExecutable]() -> std::optional<std::string> {
        std::error_code error;
        std::filesystem::path here = std::filesystem::current_path(error);
        std::filesystem::path program = ownExecutable;
        // The current folder wins over the program's own. Either path may be empty, after a failed
        // current_path or for a program named without a folder, and the search skips it.
        auto found = findDefaultAvatarFolder({ here, program.parent_path() });
        if (!found)
            return std::nullopt;
        return found->string();
    };
    return sources;
}

RunFlags RunFlags::read(const Arguments& arguments, const RunFlagSources& sources)
{
    RunFlags flags;
    flags.debugMode = arguments.has("--debug");
    flags.fishMode = arguments.has("--fish");
    flags.errandsMode = arguments.has("--errands") || flags.fishMode;
    if (arguments.has("--no-sort")) {
        flags.autoSortOffThisRun = true;
        Log::line("Auto sort is off for this run (--no-sort).");
    }
    flags.syncWallpaperMode = arguments.has("--sync-wallpaper");
    flags.worldFolder = arguments.flagValue("--world");
    if (arguments.has("--world") && !flags.worldFolder)
        Log::line("--world needs a folder, like --world worlds/forest-01. Using the placeholder world.");
    flags.avatarFolder = arguments.flagValue("--avatar");
    bool avatarWithoutFolder = arguments.has("--avatar") && !flags.avatarFolder;
    if (avatarWithoutFolder)
        Log::line("--avatar needs a folder, like --avatar avatars/fox-01. Using the placeholder avatar.");
    // A shipped program opened with no arguments at all was started from the desktop, not a shell.
    flags.studioMode = arguments.has("--studio") || (sources.isShippedApp && arguments.size() == 1);
    flags.autostart = arguments.has("--autostart");
    // Either flag, even without its folder, keeps the whole saved selection out: with --world
    // alone the saved avatar is not used either.
    if (!arguments.has("--world") && !arguments.has("--avatar"))
        flags.savedSelection = sources.loadSelection();

    flags.startWorldFolder = flags.worldFolder;
    if (!flags.startWorldFolder && flags.savedSelection)
        flags.startWorldFolder = flags.savedSelection->world;

    // A bare --avatar ends here without a folder, as its sentence announced, and does not go on to
    // the default search.
    if (flags.avatarFolder)
        flags.startAvatarFolder = flags.avatarFolder;
    else if (avatarWithoutFolder)
        flags.startAvatarFolder = std::nullopt;
    else if (flags.savedSelection && flags.savedSelection->avatar)
        flags.startAvatarFolder = flags.savedSelection->avatar;
    else
        flags.startAvatarFolder = sources.defaultAvatarFolder();
    flags.mood = moodFrom(arguments);
    // Minutes become hours, so 720 gives 12.
    if (auto minutes = DayClock::fixedMinutes(arguments.flagValue("--clock")))
        flags.clockHour = *minutes / 60;
    return flags;
}

Mood RunFlags::moodFrom(const Arguments& arguments)
{
    auto value = arguments.flagValue("--mood");
    if (!value)
        return Mood::calm;
    if (auto mood = moodNamed(Text::lowercased(*value)))
        return *mood;
    Log::line("--mood needs calm, happy, sad, or icy. Using calm.");
    return Mood::calm;
}

std::optional<std::filesystem::path> findDefaultAvatarFolder(std::initializer_list<std::filesystem::path> startFolders)
{
    std::error_code error;
    for (const std::filesystem::path& start : startFolders) {
        if (start.empty())
            continue;
        std::filesystem::path folder = start;
        for (int level = 0; level <= avatarSearchParents; ++level) {
            std::filesystem::path candidate = folder / "avatars" / "fox-01";
            // With the error code, a folder that cannot be read counts as not found and nothing is
            // thrown.
            if (std::filesystem::exists(candidate / "manifest.json", error))
                return candidate;
            // A root is its own parent, and so is the empty path that a relative start such as
            // build/bin ends in after two steps.
            if (folder == folder.parent_path())
                break;
            folder = folder.parent_path();
        }
    }
    return std::nullopt;
}

}
