#pragma once

#include "core/Primitives/Canvas.h"

#include <cstdint>

// The weather's pictures, painted once per weather layer in the worlds' pixel-art style: soft
// gradients (light shafts, aurora curtains, the sunset glow) broken into a few opacity steps by a
// 2 x 2 ordered dither, tiny hand-placed shapes (hearts, rain streaks, glints, splashes), seeded
// zigzag lightning bolts and noisy fog banks. Pure functions of their arguments.
namespace dioravel::WeatherTextures {

// Diagonal warm bands repeating every 96 pixels along x.
Canvas shaft(int width, int height);
// A curtain whose lower edge waves across the width; green at the edge, teal and violet above.
Canvas aurora(int width, int height, std::int64_t seed);
// 8 pixels wide: a glow strongest at the top and gone at 62 % of the height.
Canvas sunset(int height);
// 7 x 6 (big) or 5 x 4, colours as 0xRRGGBB; the shade on the lower right.
Canvas heart(bool big, std::uint32_t main, std::uint32_t shade);
// 3 x 7 (steep) or 4 x 6, brightening toward the lower end.
Canvas streak(bool steep);
// A plus-shaped sparkle, 7 x 7 (big) or 3 x 3.
Canvas glint(bool big);
// 64 pixels wide: a main stroke down every row and up to three branches.
Canvas bolt(int height, std::int64_t seed);
// 240 x 90: a soft, ragged bank.
Canvas fog();
// 5 x 2: two droplets over a small crown.
Canvas splash();

}
