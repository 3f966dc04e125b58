/*
 * Builds the function SceneRule::make runs for a top-down theme. Settings common to the run are
 * gathered once, when the maker is made. The returned function copies them for a screen, adds the
 * debug log and a clock pinned to the theme's time, then builds the scene and works out its zoom.
 */
#include "core/App/Scenes/HalfWorldScenes.h"

#include "core/App/Settings/AppLog.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/World/ChatMoodFeed.h"
#include "core/World/SkyClock.h"
#include "core/World/SkyDefaults.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Defaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dioravel::HalfWorldScenes {

SceneRule::HalfWorldMaker maker(const Defaults& defaults, ScenePlugins::List plugins, std::optional<double> clockHour,
    MoodSoundtrack* soundtrack)
{
    HalfWorldSettings settings;
    settings.plugins = std::move(plugins);
    settings.moodFile = ChatMoodFeed::defaultPath();
    settings.soundtrack = soundtrack;
    settings.skyEnabled = SkyDefaults::isEnabled(defaults);
    settings.timing = RunConfig::current().timing;
    return [settings, clockHour, defaults = &defaults](const Screen& screen, Size viewSize, const AvatarSet& avatarSet,
               const Theme& theme, bool debug) {
        // A copy, because the captured settings serve later screens too and this one is moved into
        // the scene below.
        HalfWorldSettings forScene = settings;
        if (debug)
            forScene.debugLog = &AppLog::debug;
        auto clock = std::make_shared<LocalSkyClock>(clockHour, [defaults] { return SkyDefaults::followsClock(*defaults); });
        // Has to come before the move on the next line, which leaves `clock` empty.
        clock->pinTime(theme.spec.time);
        forScene.clock = std::move(clock);
        ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
        // The zoom below joins both magnifications: 1.5 points per art pixel at a screen scale of
        // 2 gives 3.
        auto scene = HalfWorldWallpaper::make(geometry, viewSize, avatarSet, theme, std::move(forScene));
        // Device pixels per art pixel; a magnification that is not whole (tiles of another size than
        // 16 or 32) is shown at the nearest whole zoom.
        int zoom = std::max(1, int(std::lround(scene->sceneCamera().pointsPerPixel * screen.backingScaleFactor)));
        return ReadyScene { scene, zoom, "top-down world " + theme.spec.name, scene };
    };
}

}
