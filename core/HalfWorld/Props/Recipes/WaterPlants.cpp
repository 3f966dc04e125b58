/*
 * Builds floating lily pads, a lotus and a clump of swaying reeds. A model function registers its
 * materials, stamps balls and limbs into a Sculpt and may leave a paint step. The matching recipe
 * renders that model, then hands model and canvas together to a finish. Paint steps run on the
 * shaded canvas, so they address whole pixels.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/SeededRNG.h"

#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA lilyPadGreen { 78, 154, 74, 255 };
constexpr RGBA budPink { 244, 184, 208, 255 };
constexpr RGBA budShine { 255, 240, 160, 255 };
constexpr RGBA petalPink { 244, 160, 192, 255 };
constexpr RGBA lotusBud { 250, 216, 228, 255 };
constexpr RGBA stamen { 248, 224, 112, 255 };
constexpr RGBA reedGreen { 122, 138, 58, 255 };
constexpr RGBA cattail { 106, 68, 40, 255 };

struct Pad {
    double x, y, r;
};

constexpr Pad pads[] = { { 9, 9, 6 }, { 22, 7, 5 }, { 27, 13, 4.5 }, { 15, 14, 3.5 } };
constexpr int petals = 7;
constexpr int stems = 11;
constexpr std::uint64_t reedSeedOffset = 3;
constexpr double reedSway = 0.1;
constexpr int reedRoot = 32;

// The green of a floating leaf in this palette's light.
RGBA padColour(const Palette& pal)
{
    return tint(pal, pal.leaves[2].mix(lilyPadGreen, 0.5));
}

}

Sculpted lilyPadsModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(36, 18);
    Sculpt& m = *out.model;
    int pad = standardMat(m, pal, padColour(pal), Tex::leaf);
    for (Pad p : pads)
        m.ball(p.x, p.y, 0, p.r, 0.5 * p.r, 0.6, pad);
    int bud = standardMat(m, pal, tint(pal, budPink), Tex::smooth);
    // Starting at height 2, the bud stays ahead of the pad below it, which bulges only to 0.6.
    m.ball(22, 5.5, 2, 2.2, 1.6, 1.5, bud);

    // Copied into the lambda, because the paint step runs after this function has returned.
    RGBA vein = pal.leaves[4];
    out.paint = [vein](Canvas& canvas) {
        // Centre and offset are truncated separately: the pad at (9, 9) with r 6 gets its vein
        // pixel at (7, 8), up and left of its centre.
        for (Pad p : pads)
            canvas.set(int(p.x) - int(0.4 * p.r), int(p.y) - 1, vein); // truncations
        storePixel(canvas, 22, 4, budShine);
    };
    return out;
}

PropArt lilyPads(Draw& draw)
{
    Sculpted sculpted = lilyPadsModel(draw);
    return padFinish(*sculpted.model, sculpted.render(draw.seed, draw.paint()));
}

Sculpted lotusModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(26, 18);
    Sculpt& m = *out.model;
    int leaf = standardMat(m, pal, padColour(pal), Tex::leaf);
    RGBA petalBase = requestColour(draw).value_or(petalPink);
    int petal = standardMat(m, pal, tint(pal, petalBase), Tex::smooth);
    int bud = standardMat(m, pal, tint(pal, lotusBud), Tex::smooth);

    m.ball(13, 13, -3, 11, 4, 1, leaf);
    for (int a = 0; a < petals; ++a) {
        // The 6 is petals - 1, so the last petal ends the fan exactly at 1.95 pi. Rows grow
        // downward, so a = 3, at 1.5 pi, points straight up with its tip at (13, 5).
        double theta = (double(a) / 6 * 0.9 + 1.05) * std::numbers::pi; // 1.05 pi to 1.95 pi
        m.limb(13, 11, 0, 13 + 7 * std::cos(theta), 11 + 6 * std::sin(theta), a == 3 ? 3 : 1, 1.2, 2.0, petal);
    }
    m.ball(13, 9, 3, 3, 3.5, 2.5, bud);

    out.paint = [](Canvas& canvas) {
        storePixel(canvas, 13, 7, stamen);
        storePixel(canvas, 12, 8, stamen);
    };
    return out;
}

PropArt lotus(Draw& draw)
{
    Sculpted sculpted = lotusModel(draw);
    return padFinish(*sculpted.model, sculpted.render(draw.seed, draw.paint()));
}

Sculpted reedsModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(28, 34);
    Sculpt& m = *out.model;
    int stem = standardMat(m, pal, pal.leaves[1].mix(reedGreen, 0.4), Tex::smooth);
    int paleStem = standardMat(m, pal, pal.leaves[3], Tex::smooth);
    int head = standardMat(m, pal, tint(pal, cattail), Tex::fur);

    // A negative seed seeds by its bit pattern; the sum wraps.
    SeededRNG rng(seedBits(draw.seed) + reedSeedOffset);
    for (int i = 0; i < stems; ++i) {
        // The order of these three draws is part of the look: swapping or adding one reshapes the
        // reeds of existing seeds.
        double a = rng.realThrough(-1, 1);
        double h = rng.realThrough(14, 30);
        double lean = rng.realThrough(-4, 4);
        double b = 4 + 2 * i + a;
        double z = i % 3;
        m.limb(b, reedRoot, z, b + lean, reedRoot - h, z, 0.7, 0.4, i % 3 == 0 ? paleStem : stem);
        // Stems 1, 4, 7 and 10 carry a head from 0.8 to 0.95 of their height: h = 20 puts it
        // between rows 16 and 13. The extra 0.5 in z brings it ahead of its own stem.
        if (i % 3 == 1)
            m.limb(b + 0.9 * lean, reedRoot - 0.8 * h, z + 0.5, b + 0.8 * lean, reedRoot - 0.95 * h, z + 0.5, 1.3, 1.2, head);
    }
    return out;
}

PropArt reeds(Draw& draw)
{
    Sculpted sculpted = reedsModel(draw);
    PropArt art = zeroBlockerFinish(*sculpted.model, sculpted.render(draw.seed, draw.paint()));
    art.sway = reedSway;
    return art;
}

}
