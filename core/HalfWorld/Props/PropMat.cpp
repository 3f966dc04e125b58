/*
 * Derives a material's shades from one colour, darkening and tinting below the middle entry and
 * lightening above it, with the colour itself unchanged at index 2.
 */
#include "core/HalfWorld/Props/PropMat.h"

#include "core/HalfWorld/Foundation/Palette.h"

namespace dioravel {

namespace {

constexpr RGBA shadowTintTarget { 42, 32, 64, 255 };
constexpr RGBA cream { 255, 241, 207, 255 };

}

PropMat::Ramp PropMat::rampFor(RGBA c, const Palette& palette)
{
    RGBA tint = palette.shadowInk.mix(shadowTintTarget, 0.3);
    return {
        c.scaled(0.48).mix(tint, 0.3),
        c.scaled(0.74).mix(tint, 0.12),
        c,
        c.scaled(1.1).mix(cream, 0.2),
        c.mix(cream, 0.55),
    };
}

}
