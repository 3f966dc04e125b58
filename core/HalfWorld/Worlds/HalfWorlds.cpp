/*
 * Gathers the parts of the top-down worlds: one call installs what must be in place before a world
 * is made, the others supply the plug-ins and previews.
 */
#include "core/HalfWorld/Worlds/HalfWorlds.h"

#include "core/HalfWorld/Ambient/AmbientLife.h"
#include "core/HalfWorld/Ambient/CampusLife.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/Village/Village.h"

namespace dioravel::HalfWorlds {

void install()
{
    BakedWorlds::install();
    Village::installGround();
}

ScenePlugins::List plugins()
{
    return { Village::plugin(), AmbientLife::plugin(), CampusLife::plugin() };
}

ThemePreviews& previews()
{
    // Built on the first call and shared afterwards, so its plug-in list is made once.
    static ThemePreviews shown(WorldLibrary::folder(), plugins());
    return shown;
}

}
