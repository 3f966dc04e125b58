/*
 * Builds a fallen log and a cut stump from the same bark colour and the palette's cut-wood colour.
 * Each model function places limbs and other shapes and attaches a paint step, and its partner
 * passes the result to finished. The log can be mirrored by seed, while the stump has one fixed
 * orientation.
 */
#include "core/HalfWorld/Props/PaintSteps.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "core/Primitives/Canvas.h"

#include <cmath>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr double barkTowardWood = 0.6;
constexpr int ringAngles = 32;
// 32 steps of 0.2 end at 6.2 radians, just short of a full turn of about 6.28, so the ring closes.
constexpr double ringStep = 0.2;
constexpr PropArt::Point crack[] = { { 13, 9 }, { 14, 8 }, { 15, 8 }, { 16, 7 }, { 17, 6 } };

// Cut wood's bark: the palette's second bark shade warmed toward its wood.
RGBA barkColour(const Palette& pal)
{
    return pal.bark[1].mix(pal.wood, barkTowardWood);
}

}

Sculpted logModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(44, 20);
    Sculpt& m = *out.model;
    mirrorBySeed(m, draw.seed);
    int bark = standardMat(m, pal, barkColour(pal), Tex::bark);
    int endGrain = standardMat(m, pal, pal.woodTop, Tex::wood);
    int moss = standardMat(m, pal, pal.moss, Tex::leaf);

    m.limb(8, 12, 0, 38, 11, 0, 5.5, 5, bark);
    m.ball(7, 12, 5, 2.6, 5.2, 1, endGrain);
    m.ball(24, 7.5, 4, 6, 2, 1.5, moss);
    m.limb(30, 8, 2, 33, 3, 2, 1, 0.6, bark);

    // This painter is given the model and the draw; the stump's needs just two colours.
    out.paint = LogPaint { .model = m, .draw = draw };
    return out;
}

PropArt log(Draw& draw)
{
    return finished(logModel(draw), draw);
}

Sculpted stumpModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(26, 24);
    Sculpt& m = *out.model;
    int bark = standardMat(m, pal, barkColour(pal), Tex::bark);
    int cutTop = standardMat(m, pal, pal.woodTop, Tex::wood);

    m.limb(6, 19, 1, 1, 22, 1, 2, 1, bark);
    m.limb(19, 19, 1, 25, 22, 1, 2, 1, bark);
    // The cut-wood material goes in as the lid, so the top differs from the bark sides.
    m.cyl(13, 9, 19, 8, 0, bark, cutTop, 0.42, true);
    m.limb(12, 20, 6, 13, 22.5, 6, 2, 1, bark);

    RGBA ring = pal.wood;
    RGBA crackColour = pal.woodDark;
    out.paint = [ring, crackColour](Canvas& canvas) {
        for (int k = 0; k < ringAngles; ++k) {
            // Truncation toward zero keeps the outer ring even about column 13: 4.5 becomes 4 at
            // angle 0, giving column 17, and -4.45 becomes -4 at angle 3, giving column 9.
            double theta = k * ringStep;
            // Each product is truncated before the centre is added.
            canvas.set(13 + int(4.5 * std::cos(theta)), 9 + int(1.8 * std::sin(theta)), ring);
            canvas.set(13 + int(2 * std::cos(theta)), 9 + int(0.8 * std::sin(theta)), ring);
        }
        // Painted after the rings, so the crack wins where they share a pixel, as at (14, 8).
        for (PropArt::Point p : crack)
            canvas.set(p.x, p.y, crackColour);
    };
    return out;
}

PropArt stump(Draw& draw)
{
    return finished(stumpModel(draw), draw);
}

}
