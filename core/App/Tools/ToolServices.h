#pragma once

#include "core/App/Run/RunFlags.h"
#include "core/App/Settings/Arguments.h"
#include "platform/base/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace dioravel {

struct SoundtrackRequest {
    std::string mood;
    double intensity = 0;
    double seconds = 0;
    double thunderEvery = 0; // seconds between thunder claps; 0 for none
    std::filesystem::path output;
};

// The work of the tool modes that lies in other parts of the program. An empty function is a
// part this build does not have yet: its mode says so and fails rather than pretend.
struct ToolServices {
    // The consent step, run first by --ask-accessibility: the exit status when a re-spawned
    // child ran in this process's place.
    std::function<std::optional<int>()> becomeResponsible;
    // The user's consent to errands on the Desktop: whether it is given, and giving it.
    std::function<bool()> errandsAllowed;
    std::function<void()> allowErrands;
    // The loose Desktop files the auto sort carries once errands are allowed: none while it is off.
    std::function<std::size_t()> filesToSort;
    // Asks the user in the terminal and gives the answer line; absent when no terminal is attached.
    std::function<std::optional<std::string>(std::string_view question)> askInTerminal;

    // The other running copies of this user on this X or Wayland display, and how many run on
    // other displays or sessions, which --quit-all leaves alone.
    std::function<std::vector<pid_t>()> otherWallpapers;
    std::function<std::size_t()> wallpapersElsewhere;
    std::function<void(pid_t)> terminate;

    // Seconds the synthesis took, or why the file could not be written.
    std::function<Result<double>(const SoundtrackRequest&)> renderSoundtrack;

    // The made worlds (their ids, oldest first), the folder that keeps them and the preview
    // drawing that stores "previews/<id>.png" there.
    std::function<std::vector<std::string>()> madeWorldIds;
    std::function<std::filesystem::path()> worldLibraryFolder;
    std::function<void(const std::string& id)> drawPreview;

    // Sends the course folders back to the side, to its end: the result lines.
    std::function<std::vector<std::string>()> returnFolders;
    // Reads the schedule image when given, then places the course folders: the exit status.
    std::function<int(const std::optional<std::filesystem::path>& scheduleImage)> organize;

    std::function<void(const std::optional<std::string>& avatarFolder)> errandProbe;

    // The export modes' exit statuses; the render shows the run's start folders, mood and clock.
    std::function<int(const std::filesystem::path& folder)> exportArt;
    std::function<int(const std::filesystem::path& png, const RunFlags& flags)> exportRender;

    // The services of the running program.
    static ToolServices system(const Arguments& arguments);
};

}
