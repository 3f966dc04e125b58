#pragma once

#include "core/HalfWorld/Village/VillagePaint.h"
#include "core/Primitives/Canvas.h"

#include <cstdint>

// Small helpers the village ground passes share.
namespace dioravel::GroundPixels {

// The props' colour maker and stone colours, the same entities, so that a file seeing both
// namespaces finds one of each.
using VillagePaint::rgb;
using VillagePaint::stoneBase;
using VillagePaint::stoneLight;
using VillagePaint::stoneOutline;
using VillagePaint::stoneTop;

// Stores an opaque colour; points outside the canvas are skipped.
inline void put(Canvas& canvas, int x, int y, RGBA colour)
{
    if (canvas.contains(x, y))
        canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)] = colour;
}

// Stores an opaque colour over columns x0 ... x1 of row y, both ends included.
inline void run(Canvas& canvas, int x0, int x1, int y, RGBA colour)
{
    for (int x = x0; x <= x1; ++x)
        put(canvas, x, y, colour);
}

// Colours the ground shares between its passes.
inline constexpr RGBA grassDark = rgb(93, 114, 38);
inline constexpr RGBA grassMid = rgb(112, 134, 44);
inline constexpr RGBA grassLight = rgb(126, 149, 49);
inline constexpr RGBA grassBright = rgb(145, 167, 58);
inline constexpr RGBA grassTip = rgb(177, 191, 85);
inline constexpr RGBA stoneShade = rgb(110, 107, 98);
inline constexpr RGBA stoneFace = rgb(161, 157, 144);
inline constexpr RGBA stoneLit = rgb(190, 186, 172);
inline constexpr RGBA stoneCrack = rgb(78, 75, 69);
inline constexpr RGBA mortar = rgb(92, 89, 82);
inline constexpr RGBA dirtEdge = rgb(138, 94, 56);

}
