#pragma once

#include "core/App/Arguments.h"
#include "core/SideView/Mood.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// The studio's saved choice of side-view world and avatar folders.
struct SavedSelection {
    std::optional<std::string> world;
    std::optional<std::string> avatar;
};

// What reading the flags asks of the rest of the program; tests give their own.
struct RunFlagSources {
    bool isShippedApp = false;
    std::function<std::optional<SavedSelection>()> loadSelection;
    std::function<std::optional<std::string>()> defaultAvatarFolder;

    // The running program's own sources.
    static RunFlagSources system();
};

// The values one run is configured with. main reads them once, after the tool modes and the
// consent step; the rest of the program only reads them.
struct RunFlags {
    bool debugMode = false;
    bool errandsMode = false;
    bool autoSortOffThisRun = false;
    bool syncWallpaperMode = false;
    std::optional<std::string> worldFolder;
    std::optional<std::string> avatarFolder;
    bool studioMode = false;
    std::optional<SavedSelection> savedSelection;
    std::optional<std::string> startWorldFolder;
    std::optional<std::string> startAvatarFolder;

    // Reads the flags in their fixed order, printing the sentences for --no-sort and for a
    // --world or --avatar without a folder.
    static RunFlags read(const Arguments& arguments, const RunFlagSources& sources);

    static const RunFlags& current();
    // Makes `flags` the process's values and switches debug lines on or off with them.
    static void setCurrent(RunFlags flags);

    // The side-view mood of --mood, read on first use; a value that names no mood prints a
    // sentence then and gives calm.
    static Mood currentMood();
    // The text after --clock, read on first use.
    static const std::optional<std::string>& fixedClock();

    // The rule behind currentMood(), for any command line.
    static Mood moodFrom(const Arguments& arguments);
};

// The folder "avatars/fox-01" whose manifest is found first looking from each start folder and
// up to five of its parents.
std::optional<std::filesystem::path> findDefaultAvatarFolder(std::initializer_list<std::filesystem::path> startFolders);

}
