#pragma once

#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <cstdint>

// The East-Asian parts several painters share.
namespace dioravel::Houses {

// Paper panes of lattice windows and doors, two shades each, and the red of paper lanterns.
inline constexpr std::array<RGBA, 2> paperPanes { { { 232, 224, 204, 255 }, { 244, 238, 222, 255 } } };
inline constexpr std::array<RGBA, 2> litPanes { { { 242, 184, 80, 255 }, { 255, 220, 134, 255 } } };
inline constexpr RGBA lanternRed { 200, 56, 44, 255 };

// A sweeping tiled roof over wall columns x0 ..< x1, overhanging by ov: a flat middle falling to
// both ends, eave corners lifted by curl, a tiled ridge with upturned ends and hip lines. Its eave
// row is eaveY at the middle, its top eaveY - height. Tiles take Houses::snowRamp(paint) in snow; the
// ridge ramp is never replaced. At least 6 tile and 5 ridge shades; x1 + ov - 1 >= x0 - ov.
void curvedRoof(Canvas& c, int x0, int x1, int eaveY, int height, int ov, int curl, const Ramp& tiles, const Ramp& ridge, std::int64_t seed, const PaintContext& paint);
// A ribbed paper lantern hanging from a cord, its body's top row y and centre column x. Returns
// its glow point (x, y + 3); callers add it only when the lantern is lit.
PropArt::Point paperLantern(Canvas& c, int x, int y, bool lit, RGBA colour);

}
