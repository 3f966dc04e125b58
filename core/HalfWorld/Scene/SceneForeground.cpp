#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/PostEffect/PostFX.h"
#include "platform/base/RunConfig.h"

#include <cstdlib>

namespace dioravel {

namespace {

}

void HalfWorldScene::addForeground()
{
    // The strip belongs to the post-effect look: generated worlds, unless the effect is switched off.
    if (!PostFX::applies(theme.spec) || !RunConfig::current().foreground)
        return;
    foregroundLayer.emplace(theme.spec, paint(), size, *m_camera.node);
    foregroundLayer->update(m_camera.node->position(), size, sceneHeight());
}

}
