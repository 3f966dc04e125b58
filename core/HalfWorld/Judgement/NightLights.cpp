/*
 * Answers for the current world: the layout test comes first, so other layouts return false
 * without asking for the current judgement.
 */
#include "core/HalfWorld/Judgement/NightLights.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel {

bool Pal::nightLights()
{
    if (Theme::current.spec.layout != WorldSpec::Layout::generated)
        return false;
    const LightKind mood = WorldJudgement::current().light;
    return mood == LightKind::night || mood == LightKind::dusk || mood == LightKind::dawn;
}

}
