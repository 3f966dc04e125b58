#include "core/HalfWorld/Judgement/NightLights.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel {

bool Pal::nightLights()
{
    if (Theme::current.spec.layout != WorldSpec::Layout::generated)
        return false;
    const Light::Mood mood = WorldJudgement::current().mood;
    return mood == Light::Mood::night || mood == Light::Mood::dusk || mood == Light::Mood::dawn;
}

}
