#include "core/App/Scenes/SceneRule.h"

#include "core/App/Settings/WallpaperWorld.h"
#include "platform/base/Log.h"

namespace dioravel {

// With a world folder given, the sentence counts as said from the start; followChosenWorld()
// resets both flags.
SceneRule::SceneRule(const Defaults& defaults, SideViewMaker sideView, HalfWorldMaker halfWorld, bool worldFolderGiven,
    LakeMaker lake, PaintedMaker kestrowMap)
    : m_defaults(defaults)
    , m_sideView(std::move(sideView))
    , m_halfWorld(std::move(halfWorld))
    , m_lake(std::move(lake))
    , m_kestrowMap(std::move(kestrowMap))
    , m_worldFolderGiven(worldFolderGiven)
    , m_saidStandIn(worldFolderGiven)
{
}

ReadyScene SceneRule::make(const Screen& screen, Size viewSize, const WorldPlanes& world,
    const AvatarSet& avatarSet, bool debug)
{
    bool standIn = !world.generated;
    // A world folder that did not load was reported as giving way to the placeholder world: show it.
    if (standIn && !m_worldFolderGiven) {
        // Read on each such call, so a changed choice counts from the next scene made.
        WallpaperWorld chosen = WallpaperWorld::current(m_defaults);
        if (const Theme* theme = chosen.theme(); theme && m_halfWorld)
            return m_halfWorld(screen, viewSize, avatarSet, *theme, debug);
        if (chosen.kind() == WallpaperWorld::Kind::lake && m_lake)
            return m_lake(screen, viewSize, debug);
        if (chosen.kind() == WallpaperWorld::Kind::kestrowMap && m_kestrowMap)
            return m_kestrowMap(screen, viewSize, debug);
    }
    if (standIn && !m_saidStandIn) {
        Log::line("The " + WallpaperWorld::current(m_defaults).name()
            + " world is not available yet; showing the side-view placeholder world.");
        m_saidStandIn = true;
    }
    ReadyScene made = m_sideView(screen, viewSize, world, avatarSet, debug);
    made.label = standIn ? "side-view placeholder world" : "side-view world";
    return made;
}

}
