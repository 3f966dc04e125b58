#pragma once

#include "core/SideView/AvatarSet.h"
#include "core/SideView/WorldPlanes.h"
#include "core/World/WallpaperScene.h"
#include "platform/display/Screen.h"

#include <functional>
#include <memory>
#include <string>

namespace dioravel {

class Defaults;

// Picks what a screen shows, for the windows and the export alike: a loaded folder world as a
// side-view scene; otherwise the world "wallpaperWorld" chooses. The top-down, lake and campus
// scenes are not there yet, so for them it says so once and shows the side-view placeholder world.
class SceneRule {
public:
    // Makes the side-view scene of one screen for a view of `viewSize` points.
    using SideViewMaker = std::function<WallpaperScene(const Screen&, Size viewSize, const WorldPlanes&,
        const AvatarSet&, bool debug)>;

    SceneRule(const Defaults& defaults, SideViewMaker sideView);

    WallpaperScene make(const Screen& screen, Size viewSize, const WorldPlanes& world, const AvatarSet& avatarSet,
        bool debug);

private:
    const Defaults& m_defaults;
    SideViewMaker m_sideView;
    bool m_saidStandIn = false;
};

}
