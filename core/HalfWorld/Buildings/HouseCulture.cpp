/*
 * Builds the shade ramps the house painters index into and turns a light mood into a chance of lit
 * windows. Nothing here keeps state.
 */
#include "core/HalfWorld/Buildings/HouseCulture.h"

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel::Houses {

namespace {

constexpr RGBA darkViolet { 28, 20, 40, 255 };
constexpr RGBA warmLight { 255, 240, 200, 255 };

}

Ramp ramp(RGBA c, int n)
{
    if (n <= 0)
        return {};
    if (n == 1)
        return { c };
    Ramp shades;
    shades.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // t runs from 0 to 1, and n is at least 2 here, so the divisor is never zero. Five shades
        // mix 0.65 and 0.325 toward violet, leave the middle as c, then mix 0.225 and 0.45 toward
        // the warm light.
        double t = double(i) / double(n - 1);
        shades.push_back(t < 0.5 ? c.mix(darkViolet, (0.5 - t) * 1.3) : c.mix(warmLight, (t - 0.5) * 0.9));
    }
    return shades;
}

Ramp snowRamp(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    return { p.snowShade.scaled(0.72), p.snowShade, p.cap, p.capTop, p.grassTip, opaqueWhite, opaqueWhite };
}

double litChance(LightKind mood)
{
    // Painters also read 0 as no light burning at all, so a small chance in place of a 0 would
    // light their lanterns too.
    switch (mood) {
    case LightKind::night:
        return 0.85;
    case LightKind::gloom:
        return 0.7;
    case LightKind::snow:
        return 0.5;
    case LightKind::dusk:
        return 0.6;
    case LightKind::dawn:
        return 0.35;
    case LightKind::day:
    case LightKind::arid:
    case LightKind::tropical:
        return 0;
    }
    return 0;
}

}
