/*
 * Builds the campfire with its hanging pot and the tent. Both layer flat polygons by depth, flames
 * over logs and doorway over cloth, and leave the smallest marks to a paint step. The campfire
 * looks the same way round for any seed, while the tent takes both its side and its cloth from the
 * seed. The paint step is not mirrored with the model, so the tent passes the chosen side on to
 * tentDetails.
 */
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

constexpr int fireStones = 9;

constexpr int tentWidth = 52;
constexpr int tentCloths = 3; // every third seed has the banner cloth

// The pennant on the pole and the guy rope from the near corner, placed by hand for either side.
void tentDetails(Canvas& canvas, const Palette& pal, bool mirrored)
{
    // The pole stands at column 20, or 52 - 1 - 20 = 31 when mirrored. The pennant flies to the
    // right in both cases, so it is moved and not flipped.
    int pennantX = mirrored ? 31 : 20;
    canvas.set(pennantX, 1, pal.banner);
    canvas.set(pennantX + 1, 1, pal.banner);
    canvas.set(pennantX + 2, 2, pal.banner);

    double end = mirrored ? 49 : 3;
    // The rope leaves the cloth's corner and steps outwards one column at a time: from 3 through 2
    // and 1 on the left, or from 49 through 50 and 51 when mirrored.
    double run = mirrored ? 3 : -3;
    canvas.set(int(std::round(end)), 36, pal.woodDark);
    canvas.set(int(std::round(end + run / 3)), 37, pal.woodDark);
    canvas.set(int(std::round(end + 2 * run / 3)), 37, pal.woodDark);
    canvas.set(mirrored ? tentWidth : 0, 38, pal.woodDark); // off the canvas when mirrored
}

}

Sculpted campfireModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(34, 36);
    Sculpt& model = *out.model;
    int stone = standardMat(model, pal, pal.stone, Tex::stone);
    int log = standardMat(model, pal, pal.wood, Tex::bark);
    int iron = standardMat(model, pal, { 52, 50, 58, 255 }, Tex::metal);
    int flame = glowMat(model, { 240, 138, 42, 255 });
    int flameCore = glowMat(model, { 255, 216, 96, 255 });
    int tripod = standardMat(model, pal, pal.woodDark, Tex::wood);
    model.limb(6, 32, -6, 17, 6, -2, 0.8, 0.7, tripod);
    model.limb(28, 32, -6, 17, 6, -2, 0.8, 0.7, tripod);
    int hook = standardMat(model, pal, { 90, 86, 80, 255 }, Tex::smooth);
    model.limb(17, 7, -1, 17, 14, -1, 0.35, 0.35, hook);
    // The ring of stones; the near ones stand higher.
    for (int k = 0; k < fireStones; ++k) {
        // Nine stones, 40 degrees apart, on a flattened ring. The sine drives both row and depth,
        // so a stone lower on the canvas is also nearer and covers those behind; k = 0 lies at the
        // right end, (27, 30).
        double a = double(k) / fireStones * (2 * std::numbers::pi);
        model.ball(17 + 10 * std::cos(a), 30 + 3.4 * std::sin(a), 4 * std::sin(a), 2.6, 2, 2, stone);
    }
    model.limb(10, 30, 1, 24, 27, 1, 1.6, 1.4, log);
    model.limb(11, 27, 2, 23, 30, 2, 1.6, 1.4, log);
    constexpr std::array<Sculpt::Point, 7> flames { { { 11, 28 }, { 13, 20 }, { 15, 23 }, { 17, 15 }, { 19, 22 }, { 21, 19 }, { 23, 28 } } };
    constexpr std::array<Sculpt::Point, 5> core { { { 14, 28 }, { 16, 22 }, { 17, 24 }, { 19, 20 }, { 20, 28 } } };
    // The core is one step nearer than the flames, and the pot at depth 5 hangs in front of both.
    // The recipe table places the light at (17, 24), inside this fire.
    model.poly(flames, 3, 0, 0, 1, flame, 0);
    model.poly(core, 4, 0, 0, 1, flameCore, 0);
    // Only rows from 14 down are kept, which opens the pot at the top. The short cylinder on rows
    // 14 to 15 then forms the rim, with the stew as its top face.
    model.ball(17, 17, 5, 4.5, 3.6, 3.5, iron, 14);
    int stew = standardMat(model, pal, { 106, 138, 64, 255 }, Tex::smooth);
    model.cyl(17, 14, 15, 4, 6, iron, stew, 0.35, true);
    out.paint = [](Canvas& c) {
        c.set(16, 13, { 232, 240, 192, 255 });
        c.set(18, 12, { 216, 232, 176, 255 });
    };
    return out;
}

Sculpted tentModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(tentWidth, 40);
    Sculpt& model = *out.model;
    // Needed before the paint step is created, because that copies model.mirror at that moment.
    mirrorBySeed(model, draw.seed);
    RGBA cloth = draw.seed % tentCloths == 0 ? pal.banner.mix(pal.flower, 0.35) : pal.flower.mix({ 216, 200, 168, 255 }, 0.5);
    int front = standardMat(model, pal, cloth, Tex::cloth);
    // The same cloth darkened, so the long side reads as turned away from the front.
    int shade = standardMat(model, pal, cloth.scaled(0.85), Tex::cloth);
    int pole = standardMat(model, pal, pal.wood, Tex::wood);
    int doorway = standardMat(model, pal, { 42, 32, 38, 255 }, Tex::smooth);
    constexpr std::array<Sculpt::Point, 4> side { { { 20, 6 }, { 44, 10 }, { 50, 36 }, { 28, 36 } } };
    constexpr std::array<Sculpt::Point, 3> face { { { 20, 6 }, { 3, 36 }, { 37, 36 } } };
    constexpr std::array<Sculpt::Point, 3> door { { { 20, 16 }, { 13, 36 }, { 27, 36 } } };
    constexpr std::array<Sculpt::Point, 4> flap { { { 20, 16 }, { 13, 36 }, { 16, 36 }, { 20, 22 } } };
    // Depth decides what shows: the side at -4, the face at 2, the doorway at 3 and the flap at 4.
    // The flap reuses the front cloth, so it looks like part of the face folded back.
    model.poly(side, -4, 0.7, -0.4, 0.7, shade, 0);
    model.poly(face, 2, -0.3, -0.25, 1, front, 0);
    model.poly(door, 3, 0, 0, 1, doorway, 0);
    model.poly(flap, 4, -0.5, 0, 1, front, 0);
    model.limb(20, 2, 4, 20, 8, 4, 0.7, 0.7, pole);
    // The palette and the side are copied because the step runs after this function has returned.
    out.paint = [pal, mirrored = model.mirror](Canvas& c) { tentDetails(c, pal, mirrored); };
    return out;
}

}
