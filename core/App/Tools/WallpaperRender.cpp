/*
 * Renders one wallpaper picture off screen and writes it as a PNG. The shorter overload opens the
 * display, builds the scene rule from the saved defaults and the run's flags, and passes both on.
 * The longer one lets the rule choose the scene for the first screen, presents it in a view of
 * that screen's size and scale, and saves the image. Failures come back as exit status 1.
 */
#include "core/App/Tools/WallpaperRender.h"

#include "core/App/Run/RunFlags.h"
#include "core/App/Scenes/CampusScenes.h"
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/App/Scenes/LakeScenes.h"
#include "core/App/Scenes/SideViewScenes.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "core/SideView/AvatarSource.h"
#include "core/SideView/WorldSource.h"
#include "platform/base/Log.h"
#include "platform/display/Display.h"
#include "platform/display/View.h"
#include "platform/files/Defaults.h"
#include "platform/image/Image.h"
#include "platform/runloop/MainQueue.h"

#include <string>

namespace dioravel::WallpaperRender {

int run(const std::vector<Screen>& screens, MainQueue& queue, SceneRule& rule, const std::filesystem::path& png,
    const std::optional<std::filesystem::path>& worldFolder, const std::optional<std::filesystem::path>& avatarFolder)
{
    if (screens.empty()) {
        Log::line("No screen to size the export for.");
        return 1;
    }
    const Screen& screen = screens.front();
    WorldPlanes world = WorldSource::load(worldFolder);
    AvatarSet avatarSet = AvatarSource::load(avatarFolder);
    View view({ screen.frame.width, screen.frame.height }, screen.backingScaleFactor, queue);
    ReadyScene made = rule.make(screen, view.size(), world, avatarSet, false);
    // The scene must be presented before render is called, since the view draws what it was given.
    view.presentScene(made.scene, made.zoom);

    Result<Image> image = view.render();
    if (!image) {
        Log::line("Could not render the wallpaper scene.");
        return 1;
    }
    // The error code overload reports failure without throwing. It returns an empty path then, so
    // the path as given is used instead.
    std::error_code error;
    std::filesystem::path output = std::filesystem::absolute(png, error);
    if (error)
        output = png;
    if (auto written = ImageIO::writePng(output, *image); !written) {
        Log::line("Could not write " + output.string() + ": " + written.error().message);
        return 1;
    }
    Log::line("Exported " + made.label + " " + std::to_string(image->width) + "x" + std::to_string(image->height)
        + " to " + output.string());
    return 0;
}

int run(const std::filesystem::path& png, const RunFlags& flags)
{
    MainQueue& queue = MainQueue::shared();
    std::unique_ptr<Display> display = Display::open(queue);
    if (!display)
        return 1;
    const Defaults& defaults = Defaults::shared();
    // The same clock hour goes to all four makers, so the picture follows it whichever kind of
    // scene the rule picks.
    SceneRule rule(defaults, SideViewScenes::maker(SideViewScenes::settings(flags.mood, flags.clockHour, defaults, nullptr)),
        HalfWorldScenes::maker(defaults, HalfWorlds::plugins(), flags.clockHour), flags.startWorldFolder.has_value(),
        LakeScenes::maker(defaults, flags.clockHour), CampusScenes::maker(defaults, flags.clockHour));
    // Keeps an absent folder absent, so the loaders can tell it from a given path.
    auto asPath = [](const std::optional<std::string>& folder) {
        return folder ? std::optional<std::filesystem::path>(*folder) : std::nullopt;
    };
    return run(display->screens(), queue, rule, png, asPath(flags.startWorldFolder), asPath(flags.startAvatarFolder));
}

}
