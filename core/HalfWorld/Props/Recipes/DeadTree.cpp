/*
 * Builds a bare tree from tapering chains and limbs that share one bark material. deadTreeModel
 * sets up the shapes and a paint step for the knot hole, and deadTree finishes the model with a
 * blocker factor and then sets the sway on the resulting art.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using ChainPoint = Sculpt::ChainPoint;

constexpr RGBA greyBrown { 90, 78, 72, 255 };
constexpr RGBA knotHole { 30, 22, 24, 255 };
constexpr double sway = 0.5;
constexpr double deadTreeBlockerFactor = 0.5;

constexpr ChainPoint trunk[] = { { 28, 74, 0, 4.5 }, { 27, 58, 0, 3.8 }, { 29, 44, 0, 3.2 }, { 26, 32, 0, 2.6 } };
constexpr ChainPoint leftBough[] = { { 26, 33, 0, 2.4 }, { 18, 24, -1, 1.8 }, { 10, 20, -1, 1.2 }, { 5, 12, -1, 0.7 } };
// Starts on the second point of leftBough, but thinner (1.3 against 1.8), so the fork stays
// joined. Moving that point means moving both; rightTwig hangs on rightBough the same way.
constexpr ChainPoint leftTwig[] = { { 18, 24, -1, 1.3 }, { 16, 14, -1, 0.9 }, { 19, 6, -1, 0.5 } };
constexpr ChainPoint rightBough[] = { { 28, 44, 1, 2.2 }, { 38, 34, 1, 1.7 }, { 46, 30, 1, 1.1 }, { 52, 22, 1, 0.6 } };
constexpr ChainPoint rightTwig[] = { { 38, 34, 1, 1.1 }, { 40, 22, 1, 0.8 }, { 36, 12, 1, 0.5 } };
constexpr ChainPoint crown[] = { { 26, 32, 0, 1.6 }, { 29, 18, 0, 1.2 }, { 27, 8, 0, 0.6 } };

}

Sculpted deadTreeModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(56, 76);
    Sculpt& m = *out.model;
    mirrorBySeed(m, draw.seed);
    int bark = standardMat(m, pal, pal.bark[2].mix(greyBrown, 0.6), PropMat::Tex::bark);

    m.chain(trunk, bark);
    m.limb(24, 73, 1, 16, 75, 1, 2, 1, bark);
    m.limb(32, 73, 1, 40, 75, 2, 2, 1, bark);
    m.chain(leftBough, bark);
    m.chain(leftTwig, bark);
    m.chain(rightBough, bark);
    m.chain(rightTwig, bark);
    m.chain(crown, bark);
    m.limb(10, 20, -1, 7, 24, -1, 0.7, 0.4, bark);

    // The knot hole keeps its columns on a mirrored tree, where the trunk still covers it.
    out.paint = [](Canvas& canvas) {
        // Around row 50 the trunk is centred near column 28 with a radius of about 3.5, so columns
        // 27 to 29 fall on it whichever way the 56-wide tree faces.
        storeBlock(canvas, 27, 50, 3, 4, knotHole);
    };
    return out;
}

PropArt deadTree(Draw& draw)
{
    Sculpted sculpted = deadTreeModel(draw);
    PropArt art = finished(sculpted, draw, deadTreeBlockerFactor);
    art.sway = sway;
    return art;
}

}
