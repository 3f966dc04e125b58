#pragma once

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/SideView/WorldPlanes.h"
#include "core/World/AvatarSet.h"
#include "core/World/WallpaperScene.h"
#include "platform/display/Screen.h"

#include <functional>
#include <memory>
#include <string>

namespace dioravel {

class Defaults;

// Picks what a screen shows, for the windows and the export alike: a loaded folder world as a
// side-view scene; otherwise the world "wallpaperWorld" chooses: a top-down world of its theme,
// the lake or the campus map. For a world whose maker the rule was not given, the rule says so
// once and shows the side-view placeholder world.
// When a world folder was given and could not be loaded, its own failure has been told instead,
// and the side-view placeholder world it names is shown.
class SceneRule {
public:
    // Makes the side-view scene of one screen for a view of `viewSize` points.
    using SideViewMaker = std::function<ReadyScene(const Screen&, Size viewSize, const WorldPlanes&,
        const AvatarSet&, bool debug)>;

    // Makes the top-down scene of one theme on one screen.
    using HalfWorldMaker = std::function<ReadyScene(const Screen&, Size viewSize, const AvatarSet&,
        const Theme&, bool debug)>;

    // Makes the scene of one painted world (the lake, the campus map) on one screen.
    using PaintedMaker = std::function<ReadyScene(const Screen&, Size viewSize, bool debug)>;
    using LakeMaker = PaintedMaker;

    SceneRule(const Defaults& defaults, SideViewMaker sideView, HalfWorldMaker halfWorld = {}, bool worldFolderGiven = false,
        LakeMaker lake = {}, PaintedMaker kestrowMap = {});

    // The user chose a world: it shows from now on, even where a world folder was given.
    void followChosenWorld()
    {
        m_worldFolderGiven = false;
        m_saidStandIn = false;
    }

    ReadyScene make(const Screen& screen, Size viewSize, const WorldPlanes& world, const AvatarSet& avatarSet,
        bool debug);

private:
    const Defaults& m_defaults;
    SideViewMaker m_sideView;
    HalfWorldMaker m_halfWorld;
    LakeMaker m_lake;
    PaintedMaker m_kestrowMap;
    bool m_worldFolderGiven;
    bool m_saidStandIn;
};

}
