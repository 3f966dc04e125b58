// The colour of one liquid pixel by kind: depth bands joined by ordered dithering, textures,
// glints and the shore treatment of each kind.

#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"

#include <cmath>

namespace dioravel {

namespace {

// One pixel together with the liquid's seed. The last argument k shifts the seed, so each number
// gives a layer unrelated to the others; reusing one within a liquid ties two textures together.
struct LiquidNoise {
    int x;
    int y;
    std::int64_t seed;

    double n(double a, double b, std::int64_t k) const { return Noise::value(a, b, seed + k); }
    double h(std::int64_t a, std::int64_t b, std::int64_t k) const { return GroundPaint::hash(a, b, seed + k); }
};

// A band from a to b over [lo, ...) with step s: b where the dither threshold is passed.
RGBA band(RGBA a, RGBA b, double v, double lo, double step, double threshold)
{
    // With the sea's first step (lo = 9, step 1/5), v = 11.5 gives 0.5. That passes the thresholds
    // 0 and 0.25 but not 0.5 and 0.75, so half of the pixels take b.
    return (v - lo) * step > threshold ? b : a;
}

// Bands of a depth value: shallow, a dithered step, middle, a dithered step, deep.
RGBA depthBands(double v, double threshold, RGBA shallow, RGBA middle, RGBA deep, const double (&edges)[4], double firstStep, double secondStep)
{
    // The edges must ascend, and each step should be 1 over the width of its band, as in 1/5 for 9
    // to 14, so that the mix runs from all a to nearly all b.
    if (v < edges[0])
        return shallow;
    if (v < edges[1])
        return band(shallow, middle, v, edges[0], firstStep, threshold);
    if (v < edges[2])
        return middle;
    if (v < edges[3])
        return band(middle, deep, v, edges[2], secondStep, threshold);
    return deep;
}

RGBA sea(const LiquidNoise& q, double depth, double threshold, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    int x = q.x, y = q.y;
    const RGBA shallow = p.sea.mix({ 159, 227, 214, 255 }, 0.38);
    // Noise moves the band borders by up to 4 pixels either way. The foam below uses the plain
    // depth instead, so it keeps to the shoreline.
    double v = (q.n(x / 9.0, y / 7.0, 0) - 0.5) * 8 + depth;
    RGBA colour = depthBands(v, threshold, shallow, p.sea, p.seaDeep, { 9, 14, 30, 38 }, 1.0 / 5, 0.125);
    // Draws thin pale lines where the noise crosses 0.5, in the shallower water only.
    if (v < 16 && std::abs(q.n(x / 6.0, y / 5.0, 1) - 0.5) < 0.035)
        colour = colour.mix(opaqueWhite, 0.28);
    // Dividing x by 14 but y by 2.5 stretches the glints into flat streaks. The hash, shared by
    // three pixels in a row, breaks up the brightest ones.
    double glint = q.n(x / 14.0, y / 2.5, 2);
    if (glint > 0.8 && q.h(x / 3, y, 3) < 0.5)
        colour = p.seaLight.mix(opaqueWhite, 0.3);
    else if (glint > 0.74)
        colour = colour.mix(p.seaLight, 0.5);
    // The foam tests come last and return, so foam covers bands and glints. Pixels touching the
    // shore have depth 1 or 1.33 and are solid foam.
    if (depth < 1.5)
        return { 244, 246, 240, 255 };
    // The chance of foam thins out with depth: 0.55 at 1.5, 0.35 at 2.5 and 0.15 at 3.5.
    if (depth < 3.5 && q.h(x, y, 4) < 0.55 - (depth - 1.5) * 0.2)
        return { 226, 238, 234, 255 };
    if (depth < 7 && std::abs(q.n(x * 0.25, y / 3.0, 5) - 0.5) < 0.05)
        return colour.mix(opaqueWhite, 0.45);
    return colour;
}

RGBA pond(const LiquidNoise& q, double depth, double threshold, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    int x = q.x, y = q.y;
    const RGBA deep = p.seaDeep.mix({ 30, 66, 62, 255 }, 0.3);
    const RGBA mid = p.sea.mix({ 46, 100, 88, 255 }, 0.22);
    // Shallow water takes some of the grass colour, so a pond blends with the land around it.
    const RGBA shallow = mid.mix(p.grass, 0.25).mix({ 184, 216, 200, 255 }, 0.12);
    double v = (q.n(x / 11.0, y / 9.0, 0) - 0.5) * 6 + depth;
    RGBA colour = depthBands(v, threshold, shallow, mid, deep, { 4, 8, 18, 26 }, 0.25, 0.125);
    double glint = q.n(x / 22.0, y / 1.6, 2);
    if (glint > 0.86 && q.h(x / 4, y, 3) < 0.6)
        colour = colour.mix(p.seaLight.mix({ 255, 244, 216, 255 }, 0.4), 0.55);
    else if (glint > 0.8)
        colour = colour.mix(p.seaLight, 0.22);
    // Only pixels with a dry pixel directly beside, above or below them have depth 1 and get the
    // dark rim; a diagonal contact gives 1.33 and does not.
    return depth < 1.2 ? colour.scaled(0.62) : colour;
}

RGBA swamp(const LiquidNoise& q, double depth, const PaintContext& paint)
{
    int x = q.x, y = q.y;
    const RGBA base = paint.palette.sea.mix({ 44, 56, 38, 255 }, 0.55);
    double n = q.n(x / 10.0, y * 0.125, 0);
    // Three flat tones without dithering, which is why this liquid takes no threshold.
    RGBA colour = n < 0.4 ? base.scaled(0.84) : n < 0.7 ? base
                                                        : base.mix({ 74, 82, 48, 255 }, 0.35);
    // The coarse layer places the patches and the fine one, at 30%, frays their outline.
    double patch = q.n(x / 7.0, y / 5.0, 6) * 0.7 + q.n(x / 2.5, y / 2.5, 7) * 0.3;
    // Lowers both limits by 0.08 at the shore, by 0.04 at depth 11 and by nothing from 22 on.
    double growth = std::max(0.0, 1 - depth / 22) * 0.08; // patches gather toward the shore
    if (patch > 0.76 - growth)
        colour = RGBA { 110, 122, 60, 255 }.mix(base, 0.25);
    else if (patch > 0.71 - growth)
        colour = colour.mix({ 94, 106, 52, 255 }, 0.6);
    if (q.n(x / 18.0, y / 3.0, 8) > 0.82)
        colour = colour.mix({ 154, 168, 138, 255 }, 0.18);
    return depth < 1.5 ? colour.scaled(0.6) : colour;
}

RGBA lava(const LiquidNoise& q, double depth)
{
    constexpr RGBA charred { 28, 20, 18, 255 };
    constexpr RGBA red { 226, 66, 26, 255 };
    constexpr RGBA crust { 46, 26, 22, 255 };
    constexpr RGBA yellow { 255, 211, 74, 255 };
    constexpr RGBA orange { 255, 138, 30, 255 };
    int x = q.x, y = q.y;
    if (depth < 2)
        return charred;
    double warp = q.n(x / 13.0, y / 13.0, 0);
    // The warp bends the cell borders so that the plates look irregular, and the factor 1.2 on y
    // makes them flatter than wide.
    Noise::Cell cell = Noise::cell(x + 6 * warp, 1.2 * y, 14, q.seed + 9);
    // The gap between the two nearest cell points shrinks to 0 on the border between cells, so
    // small values of e mark the cracks between plates.
    double e = cell.second - cell.nearest;
    if (depth < 4)
        return e < 1.4 ? red : crust;
    double c = q.n(x / 26.0 + y / 90.0, y / 14.0, 10);
    if (c > 0.62 && depth > 6) {
        // Rescales the hot streams: c = 0.62 gives 0 and 0.82 gives 1. Orange therefore starts
        // above c = 0.69 and mostly yellow above 0.76, while cracks stay yellow throughout.
        double t = (c - 0.62) / 0.2;
        if ((t > 0.7 && q.h(x, y, 11) < 0.7) || e < 1.6)
            return yellow;
        return t > 0.35 ? orange : red;
    }
    // From the crack inward the colour cools from yellow through orange to dull red before the
    // crust begins.
    if (e < 0.8)
        return yellow;
    if (e < 1.6)
        return orange;
    if (e < 2.4)
        return red.mix(crust, 0.4);
    // True where the two offsets sum to less than -2.25, which browns one side of each plate and
    // gives it relief.
    if ((cell.offsetX + cell.offsetY) / -9 > 0.25)
        return { 74, 42, 30, 255 };
    return q.h(x, y, 12) < 0.05 ? red.mix(crust, 0.6) : crust;
}

RGBA ice(const LiquidNoise& q, double depth, double threshold, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    int x = q.x, y = q.y;
    if (depth < 1.2)
        return p.grassLight; // the bank
    const RGBA top = p.iceLight.mix(opaqueWhite, 0.35);
    const RGBA crack = p.ice.mix(p.iceDeep, 0.35);
    double v = (q.n(x / 14.0, y / 10.0, 0) - 0.5) * 6 + depth;
    RGBA colour;
    // Same scheme as depthBands but with four tones: a bright rim, then dithered steps from 3 to 7
    // and from 22 to 30.
    if (v < 3)
        colour = top;
    else if (v < 7)
        colour = band(p.iceLight, p.ice, v, 3, 0.25, threshold);
    else if (v < 22)
        colour = p.ice;
    else
        colour = v < 30 ? band(p.ice, crack, v, 22, 0.125, threshold) : crack;
    // Slanted stripes of light, about 70 rows apart; the noise adds up to 2 radians and bends
    // them.
    double sheen = std::sin(q.n(x / 30.0, y / 30.0, 1) * 2 + (0.6 * x + y) * 0.09);
    if (sheen > 0.93)
        colour = colour.mix(p.iceShine, 0.55);
    else if (sheen > 0.85)
        colour = colour.mix(p.iceShine, 0.25);
    if (depth > 4) {
        double n = q.n(x / 22.0, y * 0.0625, 2);
        // A bright crack with a dark line along one side: the ranges overlap, and the first test
        // leaves the second only values from about 0.506 to 0.511.
        if (std::abs(n - 0.5) < 0.006)
            colour = p.iceShine;
        else if (std::abs(n - 0.507) < 0.004)
            colour = colour.mix(p.iceDeep, 0.5);
    }
    // Snow patches come last so that they cover cracks and sheen.
    if (q.n(x / 9.0, y / 6.0, 3) > 0.74)
        colour = colour.mix({ 244, 248, 252, 255 }, 0.6);
    return colour;
}

}

double GroundRenderer::ditherThreshold(int x, int y)
{
    static constexpr double thresholds[2][2] = { { 0, 0.5 }, { 0.75, 0.25 } };
    // The lowest bit of each coordinate picks the entry, so the 2 x 2 pattern repeats without a
    // seam across tiles.
    return thresholds[y & 1][x & 1];
}

RGBA GroundRenderer::liquidPixel(Liquids::Kind kind, int x, int y, double depth, std::int64_t seed, const PaintContext& paint)
{
    // The result depends on the arguments alone, so pixels can be painted in any order.
    const LiquidNoise noise { x, y, seed };
    const double threshold = ditherThreshold(x, y);
    switch (kind) {
    case Liquids::Kind::sea:
        return sea(noise, depth, threshold, paint);
    case Liquids::Kind::pond:
        return pond(noise, depth, threshold, paint);
    case Liquids::Kind::swamp:
        return swamp(noise, depth, paint);
    case Liquids::Kind::lava:
        return lava(noise, depth);
    case Liquids::Kind::ice:
        return ice(noise, depth, threshold, paint);
    }
    return {};
}

}
