#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include <cstdlib>

namespace dioravel {

namespace {

constexpr const char* foregroundKey = "HAVRELLE_FOREGROUND";
constexpr const char* noPostEffectKey = "HAVRELLE_NO_POSTFX";

}

void HalfWorldScene::addForeground()
{
    // The strip belongs to the post-effect look: generated worlds, unless the effect is switched off.
    const bool postEffect = theme.spec.layout == WorldSpec::Layout::generated && !std::getenv(noPostEffectKey);
    if (!postEffect || !std::getenv(foregroundKey))
        return;
    foregroundLayer.emplace(theme.spec, size, *cam);
    foregroundLayer->update(cam->position, size, sceneHeight());
}

}
