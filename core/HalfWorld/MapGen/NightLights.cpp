/*
 * Answers whether windows glow by asking PostFX for the current world's mood, which a world not
 * laid out by generation never reaches.
 */
#include "core/HalfWorld/MapGen/NightLights.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Light/PostFX.h"

namespace dioravel {

bool Pal::nightLights()
{
    const WorldSpec& spec = Theme::current.spec;
    if (spec.layout != WorldSpec::Layout::generated)
        return false;
    const PostFX::Mood mood = PostFX::mood(spec);
    return mood == PostFX::Mood::night || mood == PostFX::Mood::dusk || mood == PostFX::Mood::dawn;
}

}
