/*
 * Connects the top-down scene to its prop placement and dressing, and makes the scenes themselves.
 * installNeighbours fills the hooks of the shared SceneNeighbours; maker returns a function that
 * builds a wallpaper scene for a given screen and theme. Settings read in maker are fixed for all
 * scenes it makes, while the clock choice is looked up through the defaults later, which is why
 * those must stay alive.
 */
#include "core/App/HalfWorldScenes.h"

#include "core/App/AppLog.h"
#include "core/App/SideViewScenes.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"
#include "core/HalfWorld/Scene/SceneNeighbours.h"
#include "core/HalfWorld/Village/Village.h"
#include "core/World/SkyClock.h"
#include "core/World/SkyDefaults.h"
#include "platform/files/Defaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dioravel::HalfWorldScenes {

namespace {

// Placement and dressing speak of the same item (art, foot x, foot y) under their own name.
std::vector<PlacedItem> asSceneItems(const std::vector<Dressing::Placed>& placed)
{
    std::vector<PlacedItem> items;
    items.reserve(placed.size());
    for (const Dressing::Placed& prop : placed)
        items.push_back({ prop.art, prop.x, prop.y });
    return items;
}

}

void installNeighbours()
{
    BakedWorlds::install();
    Village::install();
    SceneNeighbours& scene = SceneNeighbours::shared();
    scene.placeProps = [](const WorldMap& map) { return asSceneItems(PropPlacer::place(map)); };
    // Dressing works on its own item type, so the items are converted on the way in and back on
    // the way out. They arrive by value, which lets their art be moved.
    scene.dress = [](std::vector<PlacedItem> items, const WorldMap& map) {
        std::vector<Dressing::Placed> placed;
        placed.reserve(items.size());
        for (PlacedItem& item : items)
            placed.push_back({ std::move(item.art), item.x, item.y });
        return asSceneItems(Dressing::dress(placed, map));
    };
}

SceneRule::HalfWorldMaker maker(const Defaults& defaults, const std::optional<std::string>& clockFlag)
{
    HalfWorldSettings settings;
    settings.skyEnabled = SkyDefaults::isEnabled(defaults);
    // Only the variable's presence counts; even an empty value turns timing on.
    settings.timing = std::getenv("HAVRELLE_TIMING") != nullptr;
    std::optional<double> clockHour = SideViewScenes::fixedHour(clockFlag);
    return [settings, clockHour, defaults = &defaults](const Screen& screen, Size viewSize, const AvatarSet& avatarSet,
               const Theme& theme, bool debug) {
        // A copy for each scene, so that one scene's debug log and clock do not reach the next.
        HalfWorldSettings forScene = settings;
        if (debug)
            forScene.debugLog = &AppLog::debug;
        // The callback reads the defaults whenever the clock asks, so a changed setting can reach
        // a scene already made.
        auto clock = std::make_shared<LocalSkyClock>(clockHour, [defaults] { return SkyDefaults::followsClock(*defaults); });
        clock->pinTime(theme.spec.time);
        forScene.clock = std::move(clock);
        ScreenGeometry geometry { screen.frame, screen.visibleFrame, screen.backingScaleFactor };
        auto scene = HalfWorldWallpaper::make(geometry, viewSize, avatarSet, theme, std::move(forScene));
        // Device pixels per art pixel; a magnification that is not whole (tiles of another size than
        // 16 or 32) is shown at the nearest whole zoom.
        int zoom = std::max(1, int(std::lround(scene->pointsPerPixel * screen.backingScaleFactor)));
        // The scene is moved out here, so the zoom must be worked out before this. For example,
        // 1.5 points per pixel at backing 2 gives zoom 3, and 0.4 at backing 1 rounds to 0 and is
        // raised to 1.
        return WallpaperScene { std::move(scene), zoom, "top-down world " + theme.spec.name };
    };
}

}
