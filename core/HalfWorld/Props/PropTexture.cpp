/*
 * Computes the tone of a single pixel from its surface texture. The work is one switch in shade,
 * which holds no state, so what it returns depends on its arguments and the Noise lookups alone.
 * Textures with an irregular look take noise at the pixel's position, some after stretching or
 * dividing the coordinates to give the pattern a grain, while feather and scales use plain
 * remainders of x and y. Metal and crystal also read the light in the sample.
 */
#include "core/HalfWorld/Props/PropTexture.h"

#include "core/Primitives/Noise.h"

#include <cmath>

namespace dioravel::PropTexture {

namespace {

using Tex = PropMat::Tex;

}

double shade(Tex tex, double tone, const Sample& p, std::int64_t seed)
{
    int x = p.x;
    int y = p.y;
    switch (tex) {
    case Tex::smooth:
    case Tex::spots:
    case Tex::stripes:
    case Tex::glow:
        return tone;
    case Tex::stone:
        // Integer halving gives a 2x2 block one hash: pixels (4,6) and (5,7) both read (2,3). The
        // pits below use the full coordinates and another seed offset, so they fall independently
        // of the blocks.
        tone += 0.6 * (Noise::hash(x / 2, y / 2, Noise::seedPlus(seed, 3)) - 0.5);
        if (Noise::hash(x, y, Noise::seedPlus(seed, 4)) < 0.05)
            tone -= 0.9;
        return tone;
    case Tex::masonry: {
        // Stretching y by 1.5 makes the stones wider than they are tall.
        Noise::Cell c = Noise::cell(double(x), 1.5 * double(y), 4.5, Noise::seedPlus(seed, 5));
        // The two distances become equal where two cells meet, so a small difference marks a
        // joint.
        double edge = c.second - c.nearest;
        if (edge < 0.9)
            return tone - 1.1;
        // Hashing the cell's ID instead of the pixel gives a whole stone one brightness.
        tone += 0.7 * (Noise::hash(c.cellID, 0, seed) - 0.5);
        if (edge > 1.5 && c.offsetY < -1.2)
            tone += 0.35;
        return tone;
    }
    case Tex::marble:
        if (std::abs(Noise::value(double(x) / 5, double(y) / 9, Noise::seedPlus(seed, 6)) - 0.5) < 0.03)
            tone -= 0.7;
        return tone;
    case Tex::wood:
        return tone + 0.9 * (Noise::value(double(x) / 7, 1.4 * double(y), Noise::seedPlus(seed, 7)) - 0.5);
    case Tex::planks: {
        // Six rows share a shift, so the seams jog from band to band. A shift of 2 puts them at x
        // = 3, 8 and 13.
        int shift = int(3 * Noise::hash(y / 6, 0, seed)); // truncation
        if ((x + shift) % 5 == 0)
            tone -= 0.9;
        return tone + 0.6 * (Noise::value(1.3 * double(x), double(y) / 6, Noise::seedPlus(seed, 7)) - 0.5);
    }
    case Tex::fur:
        return tone + 0.55 * (Noise::hash(x, y / 3 + x % 2, Noise::seedPlus(seed, 9)) - 0.5);
    case Tex::wool: {
        Noise::Cell c = Noise::cell(double(x), double(y), 2.6, Noise::seedPlus(seed, 10));
        return tone + (0.2 - 0.18 * c.nearest - 0.35 * c.offsetY);
    }
    case Tex::feather:
        // Marks sit on the last row of each three-row band, staggered by two columns: x = 0, 4, 8
        // on row 2, then x = 2, 6, 10 on row 5.
        if (y % 3 == 2 && (x + 2 * ((y / 3) % 2)) % 4 == 0)
            tone -= 0.8;
        return tone;
    case Tex::leaf: {
        Noise::Cell c = Noise::cell(double(x), double(y), 4.5, Noise::seedPlus(seed, 11));
        return tone + (0.25 - 0.12 * c.nearest - 0.45 * c.offsetY);
    }
    case Tex::metal:
        tone += 0.6 * (p.diffuse - 0.5);
        // For a unit normal, 2z² - 1 exceeds 0.82 once |z| passes about 0.954, so the highlight
        // stays where the surface almost faces the viewer.
        if (2 * p.normal.z * p.normal.z - 1 > 0.82 && p.normal.x < 0.2)
            tone += 1.4;
        return tone;
    case Tex::crystal: {
        Noise::Cell c = Noise::cell(double(x), double(y), 5, Noise::seedPlus(seed, 12));
        tone = 0.8 * p.diffuse + 1.2 + 2.4 * Noise::hash(c.cellID, 1, seed);
        if (c.second - c.nearest < 0.8)
            tone += 1.2;
        return tone;
    }
    case Tex::cloth:
        return tone + 0.35 * std::sin(0.9 * double(x) + 0.15 * double(y));
    case Tex::hay:
        return tone + 1.1 * (Noise::hash(x, y / 4, Noise::seedPlus(seed, 13)) - 0.5);
    case Tex::water:
        if (std::abs(Noise::value(double(x) / 3, double(y) / 6, Noise::seedPlus(seed, 14)) - 0.5) < 0.06)
            tone += 1.2;
        return tone;
    case Tex::bark:
        return tone + 1.3 * (Noise::value(1.2 * double(x), double(y) / 5, Noise::seedPlus(seed, 8)) - 0.5);
    case Tex::scales:
        if (y % 2 == 1) {
            // Dark marks alternate between odd rows: x = 0, 4, 8 on row 1 and x = 2, 6, 10 on row
            // 3.
            if ((x + 2 * ((y / 2) % 2)) % 4 == 0)
                tone -= 0.7;
        } else if (x % 4 == 1) {
            tone += 0.3;
        }
        return tone;
    }
    return tone;
}

}
