#pragma once

#include "core/App/Settings/Arguments.h"
#include "core/App/Settings/StudioSelection.h"
#include "core/SideView/Mood.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// What reading the flags asks of the rest of the program; tests give their own.
struct RunFlagSources {
    bool isShippedApp = false;
    std::function<std::optional<SavedSelection>()> loadSelection;
    std::function<std::optional<std::string>()> defaultAvatarFolder;

    // The running program's own sources; `ownExecutable` is the program's file.
    static RunFlagSources system(const std::string& ownExecutable);
};

// The values one run is configured with. main reads them once, after the tool modes and the
// consent step, and hands them to what needs them.
struct RunFlags {
    bool debugMode = false;
    bool errandsMode = false;
    // --fish: the lake on the wallpaper and a fishing run over the Desktop once it shows.
    bool fishMode = false;
    bool autoSortOffThisRun = false;
    bool syncWallpaperMode = false;
    std::optional<std::string> worldFolder;
    std::optional<std::string> avatarFolder;
    bool studioMode = false;
    // --autostart: a start at login. It never opens the studio, and when a wallpaper already runs
    // on the display it ends without a word to that copy.
    bool autostart = false;
    std::optional<SavedSelection> savedSelection;
    std::optional<std::string> startWorldFolder;
    std::optional<std::string> startAvatarFolder;
    // The side-view mood of --mood; a value that names no mood gives calm.
    Mood mood = Mood::calm;
    // The --clock time in hours (HAVRELLE_SKY_HOUR still goes before it); none without one, and
    // none after the sentence for a value that does not read.
    std::optional<double> clockHour;

    // Reads the flags in their fixed order, printing the sentences for --no-sort, for a --world
    // or --avatar without a folder, for a --mood that names no mood and for a --clock that is no time.
    static RunFlags read(const Arguments& arguments, const RunFlagSources& sources);

    // The rule behind `mood`, for any command line; a value that names no mood prints a sentence.
    static Mood moodFrom(const Arguments& arguments);
};

// The folder "avatars/fox-01" whose manifest is found first looking from each start folder and
// up to five of its parents.
std::optional<std::filesystem::path> findDefaultAvatarFolder(std::initializer_list<std::filesystem::path> startFolders);

}
