/*
 * Builds the models of the chest, pumpkins, torch, beehive, snowman and totem. Each builder opens
 * an empty model of fixed size, registers materials that take their colours from the palette or
 * from literals, and adds solids that name a material by the index registration returned. Details
 * too small for a solid go into a paint step, which works on the canvas in pixel coordinates and
 * so must be moved by hand whenever the solids under it move. Nothing is rendered here:
 * drawVillageKind calls the builder, renders the result and applies the finish. The paint steps
 * capture nothing, so they do not depend on the context that built them.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <memory>
#include <optional>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

// x and y are the centre on the canvas. r scales the lobes and the stem's foot, and y also sets
// the depth, so a pumpkin lower on the canvas stands nearer.
struct Pumpkin {
    double x, y, r;
};

// Largest first: where a later lobe only ties an earlier one, the earlier keeps the pixel.
constexpr std::array pumpkinPatch { Pumpkin { 10, 13, 6.5 }, Pumpkin { 21, 14, 4.5 }, Pumpkin { 5, 16, 3 } };

// Both flames stand on row 8, the top of the torch's head cylinder, so raising or lowering the
// head means shifting these points too.
constexpr std::array<Sculpt::Point, 6> outerFlame { { { 4, 8 }, { 5, 3 }, { 7, 5 }, { 8, 0 }, { 10, 4 }, { 10, 8 } } };
constexpr std::array<Sculpt::Point, 4> innerFlame { { { 6, 8 }, { 7, 4 }, { 8, 6 }, { 9, 8 } } };

constexpr int hiveTiers = 5;
// A bee is two pixels wide: this point in gold and the one to its right in dark. The last usable
// column for a point is therefore one short of the canvas edge.
constexpr std::array<PropArt::Point, 3> bees { { { 3, 6 }, { 18, 9 }, { 16, 3 } } };
constexpr RGBA hiveDark { 42, 32, 24, 255 };
constexpr RGBA beeGold { 240, 192, 48, 255 };

constexpr int totemSegments = 4;
constexpr std::array<Sculpt::Point, 3> leftWing { { { 2, 14 }, { 10, 10 }, { 10, 16 } } };
constexpr std::array<Sculpt::Point, 3> rightWing { { { 32, 14 }, { 24, 10 }, { 24, 16 } } };

// Entry i colours segment i, counted from the bottom. Entry 1 also colours the wings and entry 3
// the ledge, so reordering changes those as well. Raising totemSegments without adding a colour
// here still compiles and leaves the extra entries value-initialised.
std::array<RGBA, totemSegments> totemColours(const Palette& pal)
{
    return { pal.wood, pal.banner.mix(pal.wood, 0.4), pal.woodLight, RGBA { 74, 122, 138, 255 }.mix(pal.wood, 0.3) };
}

// A carved face on the segment whose eyes sit on row eyeRow; the first and third show teeth.
void totemFace(Canvas& canvas, int segment, int eyeRow)
{
    constexpr RGBA eyeWhite { 240, 232, 216, 255 };
    constexpr RGBA pupil { 26, 20, 24, 255 };
    constexpr RGBA mouth { 42, 26, 24, 255 };
    constexpr RGBA teeth { 232, 224, 208, 255 };
    canvas.rect(13, eyeRow, 3, 2, eyeWhite);
    canvas.rect(19, eyeRow, 3, 2, eyeWhite);
    // The pupil sits in the middle column of the lower eye row: the left eye covers columns 13 to
    // 15, so its pupil is at 14.
    canvas.set(14, eyeRow + 1, pupil);
    canvas.set(20, eyeRow + 1, pupil);
    canvas.hline(14, eyeRow + 5, 7, mouth);
    // Segments count from 0, so the even ones are the first and third. The teeth lie one row under
    // the mouth and are one pixel shorter at either end.
    if (segment % 2 == 0)
        canvas.hline(15, eyeRow + 6, 5, teeth);
}

}

Sculpted chestModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(24, 22);
    Sculpt& model = *out.model;
    int body = standardMat(model, pal, pal.banner.mix(pal.wood, 0.55), Tex::planks);
    int fittings = standardMat(model, pal, pal.emblem, Tex::metal);
    model.box(3, 10, 18, 9, 3, 0, body);
    model.cyl(12, 6, 9, 9, -4, body, std::nullopt, squash, false);
    // The last two arguments limit the rows that are kept: no limit above, and none past row 9.
    // Unclipped, the ball would reach row 12.5 (8 + 4.5) and bulge over the body, which starts at
    // row 10.
    model.ball(12, 8, -3, 9, 4.5, 3, body, -noRowLimit, 9);
    // The fittings are layered by their depth: the band at 0.5, the two straps at 1 and the lock
    // plate at 1.5, all in front of the body at 0. Equal depths would leave the overlaps to
    // drawing order.
    model.box(3, 10, 18, 1.2, 0, 0.5, fittings);
    model.box(4, 5, 2, 14, 0, 1, fittings);
    model.box(18, 5, 2, 14, 0, 1, fittings);
    model.box(10.5, 10, 3, 3, 0, 1.5, fittings);
    // The keyhole and a glint on the lock plate.
    out.paint = [](Canvas& c) {
        c.set(11, 12, { 42, 32, 32, 255 });
        c.set(12, 11, { 255, 242, 192, 255 });
    };
    return out;
}

Sculpted pumpkinsModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(30, 20);
    Sculpt& model = *out.model;
    int flesh = standardMat(model, pal, tint(pal, { 224, 120, 42, 255 }), Tex::smooth);
    int stem = standardMat(model, pal, pal.leaves[1], Tex::smooth);
    int foliage = standardMat(model, pal, pal.leaves[2], Tex::leaf);
    model.ball(20, 12, -3, 6, 4.5, 4, foliage);
    for (auto [x, y, r] : pumpkinPatch) {
        // Three overlapping lobes make one ribbed pumpkin, the middle one a step nearer so that it
        // covers the inner edges of the others. For the largest, 0.42 * 6.5 puts the lobe centres
        // at x = 7.27, 10 and 12.73, each 3.575 to either side.
        for (int j : { -1, 0, 1 }) {
            double z = (y - 10) + (j == 0 ? 1 : 0);
            model.ball(x + 0.42 * j * r, y, z, 0.55 * r, 0.72 * r, 0.6 * r, flesh);
        }
        double stemY = y - 0.7 * r;
        // The stem starts inside the middle lobe, whose half height is 0.72 * r against the 0.7 *
        // r used here, so no gap shows. Its depth, y - 7, is 2 in front of that lobe's centre.
        model.limb(x, stemY, y - 7, x + 1, stemY - 2, y - 7, 0.8, 0.6, stem);
    }
    return out;
}

Sculpted torchModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(14, 36);
    Sculpt& model = *out.model;
    int handle = standardMat(model, pal, pal.wood, Tex::wood);
    int head = standardMat(model, pal, pal.hoopDark, Tex::metal);
    int flame = glowMat(model, { 240, 138, 42, 255 });
    int flameCore = glowMat(model, { 255, 224, 112, 255 });
    model.limb(7, 10, 0, 7, 34, 0, 1.1, 1.3, handle);
    int headTop = standardMat(model, pal, { 58, 42, 32, 255 }, Tex::smooth);
    model.cyl(7, 8, 11, 3.2, 1, head, headTop, squash, true);
    // The flames lie at depths 3 and 4, so the core covers the outer flame and both cover the head
    // at 1. The kind's light point is (7, 5) in the recipe table and has to follow if the flames
    // move.
    model.poly(outerFlame, 3, 0, 0, 1, flame, 0);
    model.poly(innerFlame, 4, 0, 0, 1, flameCore, 0);
    return out;
}

Sculpted beehiveModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(22, 30);
    Sculpt& model = *out.model;
    int straw = standardMat(model, pal, tint(pal, { 216, 176, 96, 255 }), Tex::hay);
    int stand = standardMat(model, pal, pal.wood, Tex::wood);
    model.limb(5, 20, -2, 5, 28, -2, 1, 1, stand);
    model.limb(17, 20, -2, 17, 28, -2, 1, 1, stand);
    model.box(2, 19, 18, 2, 2, 0, stand);
    // Each tier is narrower, higher and nearer than the one below: rx runs 8, 6.6, 5.2, 3.8, 2.4
    // while the centre climbs from row 16 to 5.6. The tiers are 4 rows tall and only 2.6 apart, so
    // they overlap. More tiers would need a smaller step, as rx drops below zero at i = 6.
    for (int i = 0; i < hiveTiers; ++i) {
        double rx = 8 - 1.4 * i;
        model.ball(11, 16 - 2.6 * i, i, rx, 2, 0.8 * rx, straw);
    }
    model.ball(11, 3.5, 5, 2, 1.6, 1.5, straw);
    out.paint = [](Canvas& c) {
        c.rect(9, 15, 3, 2, hiveDark);
        for (PropArt::Point bee : bees) {
            c.set(bee.x, bee.y, beeGold);
            c.set(bee.x + 1, bee.y, hiveDark);
        }
    };
    return out;
}

Sculpted snowmanModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(24, 36);
    Sculpt& model = *out.model;
    int snow = standardMat(model, pal, { 244, 246, 250, 255 }, Tex::smooth);
    int coal = standardMat(model, pal, { 42, 40, 48, 255 }, Tex::smooth);
    int scarf = standardMat(model, pal, pal.banner, Tex::cloth);
    int arms = standardMat(model, pal, pal.woodDark, Tex::wood);
    model.ball(12, 27, 0, 8, 6.5, 7, snow);
    model.ball(12, 17, 2, 6, 5, 5, snow);
    model.limb(6, 17, 0, 1, 12, 0, 0.6, 0.4, arms);
    model.limb(18, 17, 0, 23, 13, 0, 0.6, 0.4, arms);
    // The scarf spans rows 11.5 to 14.5 and hides the seam where the head, ending at 13.2, meets
    // the middle ball, starting at 12.
    model.ball(12, 13, 5, 5, 1.5, 2, scarf);
    model.ball(12, 9, 4, 4.4, 4.2, 4, snow);
    model.cyl(12, 2, 5, 3, 6, coal, std::nullopt, squash, true);
    model.ball(12, 5.5, 6, 5, 1.2, 1, coal);
    int carrot = standardMat(model, pal, { 232, 128, 58, 255 }, Tex::smooth);
    // The head reaches forward to depth 8 (4 + 4), so the carrot at 9 stays clear of it along its
    // whole length. It tapers from radius 0.8 to 0.3 towards the left.
    model.limb(11, 9.5, 9, 7, 10.5, 9, 0.8, 0.3, carrot);
    out.paint = [](Canvas& c) {
        constexpr RGBA eye { 26, 26, 32, 255 };
        constexpr RGBA button { 42, 40, 48, 255 };
        c.set(10, 8, eye);
        c.set(14, 8, eye);
        for (int y : { 17, 20, 25 })
            c.set(12, y, button);
    };
    return out;
}

Sculpted totemModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(34, 64);
    Sculpt& model = *out.model;
    auto colours = totemColours(pal);
    for (int i = 0; i < totemSegments; ++i) {
        int segment = standardMat(model, pal, colours[std::size_t(i)], Tex::wood);
        // Stacks upwards in steps of 12 rows: segment 0 covers rows 48 to 60 and segment 3 rows 12
        // to 24. The paint step uses the same spacing, with the eyes 3 rows below a segment's top
        // (51 = 48 + 3), so both formulas must change together.
        model.box(10, 48 - 12 * i, 14, 12, 0, 0.2 * i, segment);
    }
    // Each wing registers its own feather material.
    int leftFeathers = standardMat(model, pal, colours[1], Tex::feather);
    model.poly(leftWing, 1, -0.3, -0.5, 1, leftFeathers, 0);
    int rightFeathers = standardMat(model, pal, colours[1], Tex::feather);
    model.poly(rightWing, 1, 0.6, -0.5, 1, rightFeathers, 0);
    int ledge = standardMat(model, pal, colours[3], Tex::wood);
    // Lies on the top segment's upper edge, row 12, and overhangs it by one pixel on either side.
    // Its depth of 1 keeps it in front of that segment, which is at 0.6.
    model.box(9, 12, 16, 1, 3, 1, ledge);
    out.paint = [](Canvas& c) {
        for (int a = 0; a < totemSegments; ++a)
            totemFace(c, a, 51 - 12 * a);
    };
    return out;
}

}
