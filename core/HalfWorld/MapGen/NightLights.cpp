#include "core/HalfWorld/MapGen/NightLights.h"

#include "core/HalfWorld/Foundation/Theme.h"

namespace dioravel {

namespace {

LightMoodSource& moodSource()
{
    static LightMoodSource registered;
    return registered;
}

}

void setLightMoodSource(LightMoodSource source)
{
    moodSource() = std::move(source);
}

bool Pal::nightLights()
{
    const WorldSpec& spec = Theme::current.spec;
    if (spec.layout != WorldSpec::Layout::generated || !moodSource())
        return false;
    std::optional<LightMood> mood = moodSource()(spec);
    return mood == LightMood::night || mood == LightMood::dusk || mood == LightMood::dawn;
}

}
