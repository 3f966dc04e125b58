#pragma once

#include "core/HalfWorld/Judgement/LightKind.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/Primitives/Canvas.h"

namespace dioravel {

struct WorldSpec;

// The foreground strip: dark silhouettes (bushes, rocks, railings, planters, reeds, bamboo,
// fronds, candy, dead branches) standing on the bottom edge of a transparent canvas, wrapping at
// the sides so copies laid side by side join without a seam. A pure function of the world spec,
// its paint context and the size.
namespace ForegroundHD {

enum class Style { meadow,
    stoneRail,
    lacquerRail,
    planters,
    desert,
    snow,
    swamp,
    volcanic,
    candy,
    shore,
    bamboo,
    autumn };
inline constexpr int styleCount = 12;

// From the ground theme (and the sea for rocky coasts and plains), then the mood, then the
// dressing kind.
Style style(const WorldSpec& spec, const WorldJudgement& judgement);
// width >= 1; the palette must hold at least four needle shades.
Canvas strip(int width, int height, const WorldSpec& spec, const WorldPaintContext& paint);
// The strip of a given style under a light (the world spec gives the seed).
Canvas strip(int width, int height, const WorldSpec& spec, LightKind mood, Style style, const PaintContext& paint);

}

}
