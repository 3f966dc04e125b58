/*
 * Works out how far a world's art is magnified to cover a screen, then builds the scene for it.
 * The map comes first, because the zoom depends on its size in pixels. The scene gets the view
 * divided by that zoom, and its camera the same zoom as points per pixel, so the two must change
 * together. make() does not prepare the scene itself.
 */
#include "core/HalfWorld/Scene/HalfWorldWallpaper.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/World/AvatarSet.h"
#include "platform/base/RunConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dioravel::HalfWorldWallpaper {

namespace {

constexpr double followMargin = 1.2;
constexpr double bakedMinimum = 2;

}

bool followCameraDefault()
{
    static const bool follow = RunConfig::current().followCamera;
    return follow;
}

double magnification(Size viewSize, Size mapSize, int tile, bool baked, bool follow)
{
    double minimum = baked ? bakedMinimum : 2 / (tile * 0.0625);
    double k = follow ? followMargin : 1.0;
    // Rounding up the larger ratio covers both sides: a 1920 x 1080 view over a 1280 x 640 map
    // needs 1.5 and 1.69, so 2; with follow 1.8 and 2.03, so 3.
    double z = std::ceil(std::max(viewSize.width * k / mapSize.width, viewSize.height * k / mapSize.height));
    return std::max(z, minimum);
}

std::shared_ptr<HalfWorldScene> make(const ScreenGeometry& screen, Size viewSize, const AvatarSet& avatarSet,
    const Theme& theme, HalfWorldSettings settings)
{
    auto map = std::make_shared<const WorldMap>(theme);
    Size mapSize { double(map->tile) * map->cols, double(map->tile) * map->rows };
    bool follow = followCameraDefault();
    double zoom = magnification(viewSize, mapSize, map->tile, map->baked != nullptr, follow);
    Size sceneSize { viewSize.width / zoom, viewSize.height / zoom };
    auto scene = std::make_shared<HalfWorldScene>(sceneSize, theme, std::move(map), std::move(settings));
    scene->autopilot().on = true;
    scene->sceneCamera().follow = follow;
    scene->sceneCamera().screenFrame = screen.frame;
    scene->sceneCamera().visibleFrame = screen.visibleFrame;
    scene->sceneCamera().pointsPerPixel = zoom;
    scene->sceneCamera().backingScale = screen.backing;
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::fromAvatarSet(avatarSet) };
    return scene;
}

}
