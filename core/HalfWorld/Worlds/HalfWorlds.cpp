#include "core/HalfWorld/Worlds/HalfWorlds.h"

#include "core/HalfWorld/Ambient/AmbientLife.h"
#include "core/HalfWorld/Ambient/CampusLife.h"
#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Village/Village.h"

namespace dioravel::HalfWorlds {

void install()
{
    BakedWorlds::install();
    Village::installGround();
    ScenePlugins::install({ Village::plugin(), AmbientLife::plugin(), CampusLife::plugin() });
}

}
