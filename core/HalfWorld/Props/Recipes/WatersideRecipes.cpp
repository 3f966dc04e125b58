/*
 * Models a rowboat, a dock and an arched bridge, and returns each one unrendered. Parts are
 * layered by their z values, so stamping order matters only where heights tie and the first one
 * stays. The seed decides the boat's mirroring and the dock's glints, while the bridge comes out
 * the same for any seed and has no paint step.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/Noise.h"

#include <array>
#include <memory>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

// The corners surround the shaft's lower end at (34, 15), so shaft and blade have to move
// together.
constexpr std::array<Sculpt::Point, 4> oarBlade { { { 32, 13.5 }, { 37, 15 }, { 36, 17 }, { 31, 15.5 } } };
constexpr int rippleStep = 3;

constexpr std::array dockPiles { 6.0, 20.0, 34.0, 48.0 };
constexpr int glintColumns = 17;
constexpr double glintChance = 0.6;

constexpr int bridgePlanks = 16;
constexpr int bridgePosts = 5;
constexpr double postSpacing = 14;

// How far the bridge's arch rises above its ends at column x; the crown is column 32.
double archRise(double x)
{
    // The ends, columns 2 and 62, give t = -1 and 1 and no rise; the crown gives t = 0 and the
    // full 8 rows.
    double t = (x - 32) / 30;
    return 8 * (1 - t * t);
}

// The arch's row at column x.
double arch(double x) { return 16 - archRise(x); }

}

Sculpted rowboatModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(44, 22);
    Sculpt& model = *out.model;
    // Must come before the first shape, because primitives read the mirror flag as they stamp.
    mirrorBySeed(model, draw.seed);
    int hull = standardMat(model, pal, pal.banner.mix(pal.wood, 0.4), Tex::planks);
    int inside = standardMat(model, pal, pal.wood.mix(pal.woodDark, 0.4), Tex::planks);
    int fittings = standardMat(model, pal, pal.woodTop, Tex::wood);
    // At height -5 or lower this lies behind everything else, so it shows only above the hull,
    // whose rows start at 11.
    model.ball(22, 10, -6, 18, 3.6, 1, inside);
    model.ball(22, 9, 0, 20, 8, 3, hull, 11); // the hull below the rim only
    model.limb(2.5, 10.5, 0, 41.5, 10.5, 0, 1, 1, hull);
    model.box(16, 9, 3, 2, 2, -2, fittings);
    model.box(27, 9, 3, 2, 2, -2, fittings);
    model.limb(12, 6, 3, 34, 15, 3, 0.7, 0.7, fittings);
    model.poly(oarBlade, 3.5, 0, 0, 1, fittings, 0);
    // Ripples under the keel, wherever the hull reached row 18.
    out.paint = [ripple = pal.seaLight](Canvas& c) {
        for (int x = rippleStep; x <= 40; x += rippleStep) {
            if (c.get(x, 18).a != 0)
                c.set(x, 19, ripple);
        }
    };
    return out;
}

Sculpted dockModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(56, 34);
    Sculpt& model = *out.model;
    int deckTop = standardMat(model, pal, pal.woodLight, Tex::planks);
    int timber = standardMat(model, pal, pal.wood, Tex::bark);
    int rope = standardMat(model, pal, { 200, 180, 138, 255 }, Tex::smooth);
    for (double x : dockPiles)
        model.limb(x, 16, 2, x, 26, 2, 1.8, 1.8, timber);
    int deck = standardMat(model, pal, pal.wood, Tex::planks);
    // The front fills rows 15 to 17 at height 0 and the top rows 4 to 14, receding to -5.5. The
    // piles, at z 2, therefore pass in front of the deck's face.
    model.box(2, 15, 52, 3, 11, 0, deck, deckTop);
    int water = standardMat(model, pal, pal.sea, Tex::water);
    model.ball(28, 27, -8, 27, 3.5, 1, water);
    model.limb(8, 4, 4, 8, 13, 4, 2, 2, timber);
    model.limb(46, 5, 4, 46, 13, 4, 2, 2, timber);
    model.limb(6, 8, 7, 10, 8, 7, 0.8, 0.8, rope);
    // Glints on the water, the same columns for the same seed.
    out.paint = [glint = pal.seaLight.mix(opaqueWhite, 0.4), seed = draw.seed](Canvas& c) {
        // Columns run from 3 to 51, all within the water, and each is decided by its own hash, so
        // changing the count leaves the other glints alone.
        for (int k = 1; k <= glintColumns; ++k) {
            int x = 3 * k;
            if (Noise::hash(x, 0, seed) < glintChance)
                c.set(x, 26, glint);
        }
    };
    return out;
}

Sculpted bridgeModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(64, 36);
    Sculpt& model = *out.model;
    int plankTop = standardMat(model, pal, pal.woodLight, Tex::planks);
    int plank = standardMat(model, pal, pal.wood, Tex::planks);
    int rail = standardMat(model, pal, pal.woodDark.mix(pal.wood, 0.5), Tex::wood);
    for (int i = 0; i < bridgePlanks; ++i) {
        // Planks are 4 wide but 3.75 apart, so rounding to whole columns may overlap neighbours
        // but leaves no gap.
        double x = 2 + 3.75 * i;
        // Row 22 less the 6 top rows is row 16, so a plank's back edge follows arch(x), where the
        // posts stand.
        model.box(x, 22 - archRise(x), 4, 4, 6, i % 2, plank, plankTop);
    }
    for (int v = 0; v < bridgePosts; ++v) {
        double x = 4 + postSpacing * v;
        model.limb(x, arch(x) - 6, 4, x, arch(x) + 1, 4, 0.9, 0.9, rail);
        // The last post has no successor, so five posts carry four rails.
        if (v + 1 < bridgePosts)
            model.limb(x, arch(x) - 5, 4, x + postSpacing, arch(x + postSpacing) - 5, 4, 0.7, 0.7, rail);
    }
    return out;
}

}
