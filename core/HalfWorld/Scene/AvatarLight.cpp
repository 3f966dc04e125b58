/*
 * Maps a world's mood to the tint for its avatar: night, dusk and dawn ask for the tint at a fixed
 * hour times 60, so 23 becomes 1380, with sunrise and sunset from a default SunTimes.
 */
#include "core/HalfWorld/Scene/AvatarLight.h"

namespace dioravel {

namespace {

// A side-view world's ground plane: its night tint's factor, and its gloom's.
constexpr double groundNight = 0.35;
constexpr double groundGloom = 0.3;

}

Tint avatarLight(LightKind mood)
{
    const SunTimes sun;
    switch (mood) {
    case LightKind::night:
        return Tint::at(23 * 60, groundNight, sun);
    case LightKind::dusk:
        return Tint::at(sun.set * 60, groundNight, sun);
    case LightKind::dawn:
        return Tint::at(sun.rise * 60, groundNight, sun);
    case LightKind::gloom:
        return Tint::gloom(groundGloom);
    default:
        return Tint::neutral();
    }
}

}
