/*
 * Builds the table of functions through which the tool modes reach the Desktop, the terminal,
 * other running copies, the world library and the sound renderer. Building it does almost no work:
 * the settings, the display and the process list are consulted when an entry is called, so answers
 * reflect that moment. Entries that need the command line hold their own copy of it, or of the
 * program name alone. Several entries turn a missing resource into a plain value, such as zero
 * files or no screen.
 */
#include "core/App/Tools/ToolServices.h"

#include "core/App/Run/PrivacyGuard.h"
#include "core/App/Tools/CourseModes.h"
#include "core/App/Tools/ErrandProbe.h"
#include "core/App/Tools/Export.h"
#include "core/App/Tools/OtherWallpapers.h"
#include "core/Errands/DesktopSort.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/Sound/OfflineRender.h"
#include "platform/base/Log.h"
#include "platform/desktop/DesktopFolder.h"
#include "platform/display/Display.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RandomSource.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace dioravel {

ToolServices ToolServices::system(const Arguments& arguments)
{
    ToolServices services;
    // Captured by value, because the function may be called after the caller's arguments are gone.
    services.becomeResponsible = [arguments] {
        return PrivacyGuard::becomeResponsible(Responsibility::lookUp(), arguments.ownExecutable(), arguments);
    };
    services.errandsAllowed = [] { return DesktopSortSettings::shared().errandsAllowed(); };
    services.allowErrands = [] { DesktopSortSettings::shared().setErrandsAllowed(true); };
    services.filesToSort = []() -> std::size_t {
        if (!DesktopSortSettings::shared().autoSort())
            return 0;
        // Without a Desktop there is nothing to sort.
        auto desktop = DesktopFolder::locate();
        // Zero therefore means that the auto sort is off, that there is no Desktop, or that
        // nothing loose lies on it.
        return desktop ? DesktopSort::looseFiles(desktop->path()) : 0;
    };
    services.askInTerminal = [](std::string_view question) -> std::optional<std::string> {
        if (!::isatty(STDIN_FILENO))
            return std::nullopt;
        // The answer goes on the question's line.
        std::fwrite(question.data(), 1, question.size(), stdout);
        // The question may end without a newline, so it could stay in the buffer while getline
        // waits for the answer.
        std::fflush(stdout);
        std::string answer;
        // At end of input the answer stays empty, which still differs from the nullopt given when
        // input is no terminal.
        std::getline(std::cin, answer);
        return answer;
    };
    // The argument list can be empty, so its size is checked before element 0 is read.
    std::string program = arguments.size() ? arguments[0] : std::string();
    services.otherWallpapers = [program] { return OtherWallpapers::onThisSeat(program).here; };
    services.wallpapersElsewhere = [program] { return OtherWallpapers::onThisSeat(program).elsewhere; };
    // The pid must be positive, since kill takes 0 and negative values as process groups. SIGTERM
    // can be handled, so the process may still be running when this returns.
    services.terminate = [](pid_t pid) { kill(pid, SIGTERM); };
    services.returnFolders = CourseModes::returnFolders;
    services.organize = [program](const std::optional<std::filesystem::path>& image) { return CourseModes::organize(image, program); };
    services.errandProbe = [arguments](const std::optional<std::string>& avatarFolder) {
        std::unique_ptr<Display> display = Display::open(MainQueue::shared());
        // No display and a display without screens both end as an empty list, and the probe then
        // runs with no screen.
        std::vector<Screen> screens = display ? display->screens() : std::vector<Screen> {};
        std::optional<std::filesystem::path> folder;
        if (avatarFolder)
            folder = *avatarFolder;
        ErrandProbe::run(folder, arguments.flagValue("--errand-probe"),
            screens.empty() ? std::nullopt : std::optional(screens.front()), DesktopSortSettings::shared().errandsAllowed(),
            [](std::string_view line) { Log::line(line); });
    };
    services.exportArt = Export::run;
    services.exportRender = Export::renderWallpaper;
    services.madeWorldIds = [] {
        std::vector<std::string> ids;
        for (const Theme& theme : Theme::allCases()) {
            if (theme.spec.layout == WorldSpec::Layout::generated)
                ids.push_back(theme.id());
        }
        return ids;
    };
    services.worldLibraryFolder = [] { return WorldLibrary::folder(); };
    // An id that names no theme draws nothing and reports nothing.
    services.drawPreview = [](const std::string& id) {
        if (std::optional<Theme> theme = Theme::fromRawValue(id))
            HalfWorlds::previews().preview(*theme);
    };
    services.renderSoundtrack = [](const SoundtrackRequest& request) -> Result<double> {
        std::optional<ChatMood> named = ChatMoods::fromName(request.mood);
        if (!named)
            return Error { "no mood named " + request.mood };
        // The weather sound of the built-in village's weather.
        OfflineRender render { *named, request.intensity, request.seconds, request.thunderEvery,
            Theme::village().spec.snow, request.output };
        // The temporary random source lives until this whole expression ends, so the render can
        // borrow it while it runs.
        return render.run(*RandomSource::makeSystem());
    };
    return services;
}

}
