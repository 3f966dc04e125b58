/*
 * Computes the tint for a time of day and folds stacked tints into the one colour and factor a
 * sprite is given.
 */
#include "core/World/Tint.h"

#include "core/World/Mix.h"
#include "platform/stage/SpriteNode.h"

namespace dioravel {

namespace {

constexpr double blendEpsilon = 0.0001;

}

Tint Tint::at(double minutes, double nightFactor, SunTimes sun)
{
    SkyLight light = SkyClock::light(minutes / 60, sun);
    double n = light.night;
    double w = light.warm;
    return { mix(1, 0.10, n), mix(1 - 0.45 * w, 0.14, n), mix(1 - 0.75 * w, 0.40, n), mix(0.25 * w, nightFactor, n) };
}

Tint Tint::over(const Tint& bottom) const
{
    double combined = f + bottom.f - f * bottom.f;
    if (!(combined > blendEpsilon))
        return neutral();
    // What the top tint lets through. With both factors 0.5, combined is 0.75 and under 0.25, so
    // the top colour weighs 2/3 and the bottom 1/3.
    double under = bottom.f * (1 - f);
    return { (r * f + bottom.r * under) / combined, (g * f + bottom.g * under) / combined,
        (b * f + bottom.b * under) / combined, combined };
}

void Tint::apply(SpriteNode& sprite) const
{
    sprite.setColor({ r, g, b, 1 });
    sprite.setColorBlendFactor(f);
}

}
