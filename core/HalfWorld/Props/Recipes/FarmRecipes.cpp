/*
 * Builds the models for a wagon, haystack, fence, scarecrow and windmill. Each function registers
 * its materials with the new model, uses the returned indices when adding shapes, and hands back
 * the unrendered result. All but the fence also leave a paint step for small details that are set
 * pixel by pixel. In these models a larger z lies nearer the viewer, and that, more than the order
 * of the calls, layers the parts.
 */
#include "core/HalfWorld/Props/PaintSteps.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr std::array wagonHoops { 12.0, 26.0, 40.0 };
constexpr std::array fencePosts { 4.0, 18.0, 32.0, 46.0 };

struct Tuft {
    double x, y;
};

constexpr std::array<Sculpt::Point, 4> coatOutline { { { 9, 18 }, { 23, 18 }, { 25, 34 }, { 7, 34 } } };
constexpr std::array strawTufts { Tuft { 2, 23 }, Tuft { 30, 23 }, Tuft { 12, 36 }, Tuft { 16, 37 }, Tuft { 20, 36 } };
constexpr double scarecrowMiddle = 16;

constexpr std::array<Sculpt::Point, 4> towerOutline { { { 22, 34 }, { 42, 34 }, { 46, 88 }, { 18, 88 } } };
// Shares the right edge of towerOutline, from { 42, 34 } to { 46, 88 }; change both together, or
// the shaded side leaves the tower's silhouette.
constexpr std::array<Sculpt::Point, 4> towerSideOutline { { { 36, 34 }, { 42, 34 }, { 46, 88 }, { 39, 88 } } };
constexpr std::array<Sculpt::Point, 3> roofOutline { { { 20, 36 }, { 32, 20 }, { 44, 36 } } };
// Likewise shares the tip and right corner of roofOutline.
constexpr std::array<Sculpt::Point, 3> roofSideOutline { { { 32, 20 }, { 44, 36 }, { 38, 36 } } };
constexpr int sailCount = 4;
constexpr int sailTurns = 5; // the seed turns the sails by one of these tenths of a radian, either way

// One arm of the windmill with its sail, from 6 to 30 pixels out along angle theta.
void sail(Sculpt& model, double theta, int timber, int cloth)
{
    // Rows grow downwards, so a larger theta turns the arm clockwise. The cloth is the outer arm
    // pushed 6 pixels along (-s, c), at right angles to it: for theta 0 its corners are (38, 34),
    // (62, 34), (62, 40) and (38, 40).
    double c = std::cos(theta);
    double s = std::sin(theta);
    model.limb(32, 34, 10, 32 + 30 * c, 34 + 30 * s, 10, 0.9, 0.7, timber);
    std::array<Sculpt::Point, 4> quad { {
        { 32 + 6 * c, 34 + 6 * s },
        { 32 + 30 * c, 34 + 30 * s },
        { 32 + 30 * c - 6 * s, 34 + 30 * s + 6 * c },
        { 32 + 6 * c - 6 * s, 34 + 6 * s + 6 * c },
    } };
    // At z 9 the cloth hangs just behind its arm at z 10.
    model.poly(quad, 9, 0, 0, 1, cloth, 0);
}

}

Sculpted wagonModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(56, 42);
    Sculpt& model = *out.model;
    mirrorBySeed(model, draw.seed);
    int body = standardMat(model, pal, pal.wood, Tex::planks);
    int bedTop = standardMat(model, pal, pal.woodTop, Tex::wood);
    int cover = standardMat(model, pal, pal.flower.mix({ 224, 210, 180, 255 }, 0.6), Tex::cloth);
    model.limb(42, 30, 0, 54, 33, 0, 1, 0.9, body);
    model.box(8, 22, 36, 8, 5, 0, body, bedTop);
    // Centred on row 20 with a radius of 12, the cover would reach row 32, but the bed begins at
    // row 22; the limit of 21 cuts it off above.
    model.ball(26, 20, -2, 18, 12, 10, cover, -noRowLimit, 21); // kept off the bed's front
    for (double x : wagonHoops) {
        int hoop = standardMat(model, pal, pal.woodDark, Tex::smooth);
        model.limb(x, 9, 6, x, 21, 6, 0.6, 0.6, hoop);
    }
    // The wagon is the one model here that mirrors, so its paint step is told which way it faces.
    out.paint = WagonPaint { draw, model.mirror };
    return out;
}

Sculpted haystackModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(38, 34);
    Sculpt& model = *out.model;
    int straw = standardMat(model, pal, tint(pal, { 216, 176, 80, 255 }), Tex::hay);
    int crown = standardMat(model, pal, tint(pal, { 192, 154, 64, 255 }), Tex::hay);
    // The three balls shrink and step forward (z 0, 3, 5) as they rise, so each shows in front of
    // the one below. This lowest one would reach row 33 and is cut at 31.
    model.ball(19, 24, 0, 16, 9, 10, straw, -noRowLimit, 31);
    model.ball(19, 16, 3, 11, 8, 8, straw);
    model.ball(19, 10, 5, 6, 5, 5, crown);
    int handle = standardMat(model, pal, pal.wood, Tex::wood);
    // Starts at column 30, under the middle tine painted below; move the two together.
    model.limb(30, 4, 6, 26, 28, 8, 0.6, 0.6, handle);
    // The pitchfork's three tines, the middle one a row higher.
    out.paint = [hoop = pal.hoop](Canvas& c) {
        for (int a = 0; a < 3; ++a) {
            int top = a == 1 ? 1 : 2;
            for (int y = top; y < top + 3; ++y)
                c.set(29 + a, y, hoop);
        }
    };
    return out;
}

Sculpted fenceModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(50, 22);
    Sculpt& model = *out.model;
    int post = standardMat(model, pal, pal.woodLight, Tex::wood);
    // The posts stand 14 apart, and the rails from 3 to 47 reach one column past the outer post
    // centres.
    for (double x : fencePosts) {
        model.limb(x, 4, 0, x, 20, 0, 1.4, 1.5, post);
        model.ball(x, 3.5, 1, 1.4, 1.2, 1.2, post);
    }
    // Each rail registers its own material.
    for (double y : { 7.0, 13.0 }) {
        int rail = standardMat(model, pal, pal.wood, Tex::planks);
        model.box(3, y, 44, 2, 0, 2, rail);
    }
    return out;
}

Sculpted scarecrowModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(32, 50);
    Sculpt& model = *out.model;
    int pole = standardMat(model, pal, pal.wood, Tex::wood);
    int straw = standardMat(model, pal, tint(pal, { 224, 192, 96, 255 }), Tex::hay);
    int coat = standardMat(model, pal, pal.banner.mix({ 90, 106, 154, 255 }, 0.5), Tex::cloth);
    int head = standardMat(model, pal, { 216, 196, 154, 255 }, Tex::cloth);
    int hat = standardMat(model, pal, pal.woodDark.mix({ 90, 74, 48, 255 }, 0.5), Tex::cloth);
    // The figure is layered by z from back to front: pole -2, crossbar -1, coat 1, sleeves 2,
    // straw 3, hat brim 5.
    model.limb(16, 14, -2, 16, 48, -2, 1.3, 1.3, pole);
    model.limb(3, 20, -1, 29, 20, -1, 1.1, 1.1, pole);
    model.poly(coatOutline, 1, 0, 0, 1, coat, 0);
    model.limb(9, 19, 2, 3, 22, 2, 2, 1.6, coat);
    model.limb(23, 19, 2, 29, 22, 2, 2, 1.6, coat);
    for (Tuft t : strawTufts) {
        // Straw leans away from the middle: the tuft at 2 goes left and the one at 30 right. The
        // tuft at exactly 16 fails the test and leans right.
        double lean = t.x < scarecrowMiddle ? -1 : 1;
        model.limb(t.x, t.y - 1, 3, t.x + lean, t.y + 2, 3, 0.8, 0.4, straw);
    }
    model.ball(16, 13, 3, 4.2, 4.6, 4, head);
    model.ball(16, 8.5, 5, 8, 2, 2, hat);
    cone(model, 16, 1, 8, 4.5, 1.8, 6, hat); // the hat's crown
    // Eyes, mouth and a patch on the coat.
    out.paint = [patch = pal.emblem.mix(pal.banner, 0.5)](Canvas& c) {
        c.set(14, 12, { 42, 32, 32, 255 });
        c.set(18, 12, { 42, 32, 32, 255 });
        c.hline(14, 15, 5, { 90, 64, 48, 255 });
        c.rect(12, 26, 3, 3, patch);
    };
    return out;
}

Sculpted windmillModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(64, 92);
    Sculpt& model = *out.model;
    int stone = standardMat(model, pal, pal.flower.mix(pal.stoneTop, 0.5), Tex::stone);
    int roof = standardMat(model, pal, pal.banner.mix(pal.woodDark, 0.45), Tex::planks);
    int timber = standardMat(model, pal, pal.wood, Tex::wood);
    int cloth = standardMat(model, pal, pal.flower.mix({ 232, 220, 192, 255 }, 0.5), Tex::cloth);
    model.poly(towerOutline, 0, 0, 0.1, 1, stone, 0);
    model.poly(towerSideOutline, 0.5, 0.8, 0, 0.6, stone, 0);
    model.poly(roofOutline, 3, -0.2, -0.7, 0.7, roof, 0);
    model.poly(roofSideOutline, 3.5, 0.7, -0.5, 0.6, roof, 0);
    // The remainder keeps the seed's sign, so negative seeds turn the sails the other way.
    double turn = double(draw.seed % sailTurns) * 0.1;
    // The arms are a quarter turn apart, starting from a diagonal cross. Seed 7 adds 7 % 5 = 2
    // tenths, 0.2 radians, and seed -7 takes away as much, so the turn stays within 0.4 either
    // way.
    for (int k = 0; k < sailCount; ++k)
        sail(model, k * std::numbers::pi * 0.5 + std::numbers::pi / 4 + turn, timber, cloth);
    // The hub at z 11 covers the centre, where all four arms begin at z 10.
    model.ball(32, 34, 11, 2.6, 2.6, 2, timber);
    out.paint = WindmillPaint { draw };
    return out;
}

}
