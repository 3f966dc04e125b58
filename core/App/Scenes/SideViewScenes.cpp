/*
 * Prepares the side-view settings of a run and the function that builds a scene from them.
 * settings() makes the clock and callbacks once; maker() then copies that struct for a screen, so
 * its scenes share one clock through the copied pointer.
 */
#include "core/App/Scenes/SideViewScenes.h"

#include "core/App/Settings/AppLog.h"
#include "core/World/ChatMoodFeed.h"
#include "core/World/SkyClock.h"
#include "core/World/SkyDefaults.h"
#include "platform/display/Display.h"
#include "platform/files/Defaults.h"

#include <nlohmann/json.hpp>

namespace dioravel::SideViewScenes {

WorldSceneSettings settings(Mood mood, std::optional<double> clockHour, const Defaults& defaults, Display* display)
{
    WorldSceneSettings settings;
    settings.mood = mood;
    settings.skyEnabled = SkyDefaults::isEnabled(defaults);
    const Defaults* store = &defaults;
    settings.clock
        = std::make_shared<LocalSkyClock>(clockHour, [store] { return SkyDefaults::followsClock(*store); });
    // The callback keeps the bare pointer, so the display must outlive the scenes that use it.
    // With no display the callback stays empty.
    if (display)
        settings.pointer = [display] { return display->pointerLocation(); };
    settings.moodFile = ChatMoodFeed::defaultPath();
    return settings;
}

SceneRule::SideViewMaker maker(WorldSceneSettings settings)
{
    return [settings = std::move(settings)](const Screen& screen, Size viewSize, const WorldPlanes& world,
               const AvatarSet& avatarSet, bool debug) {
        // Copied so that the debug log and the move below leave the captured settings whole for
        // the next screen.
        WorldSceneSettings forScene = settings;
        if (debug)
            forScene.debugLog = &AppLog::debug;
        ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
        auto scene = WorldScene::make(geometry, viewSize, world, avatarSet, std::move(forScene));
        int zoom = scene->zoom();
        return ReadyScene { scene, zoom, {}, scene };
    };
}

}
