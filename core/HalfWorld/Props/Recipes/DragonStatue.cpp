/*
 * Builds a winged dragon on a plinth, in a requested material, mossy bronze or statue stone.
 * dragonStatueModel takes the look from lookOf, stacks the shapes, and leaves a paint step for the
 * wing ribs, eye and plaque. The shapes follow the model's mirror flag, but the paint step works
 * in final canvas columns and flips them itself. dragonStatue asks lookOf again to decide whether
 * the eye glows, so lookOf must depend on nothing but the draw.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "core/Primitives/Canvas.h"

#include <cmath>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;
using ChainPoint = Sculpt::ChainPoint;

// Serves as both the model width and the base of the mirror sums, so the painted ribs and eye stay
// on the body if it changes.
constexpr int dragonWidth = 56;
constexpr RGBA dragonBronze { 140, 106, 62, 255 };
constexpr double bronzeMoss = 0.25;
constexpr double dragonWingShade = 0.92;
constexpr double inkShade = 0.6;
constexpr RGBA eyeGold { 232, 176, 74, 255 };
constexpr RGBA dragonPupil { 58, 36, 24, 255 };
constexpr int eyeX = 17;
constexpr int eyeY = 9;

constexpr Point backWing[] = { { 26, 26 }, { 16, 6 }, { 10, 4 }, { 6, 12 }, { 9, 18 }, { 12, 24 }, { 18, 28 } };
constexpr Point frontWing[] = { { 30, 27 }, { 38, 4 }, { 46, 2 }, { 52, 10 }, { 50, 18 }, { 46, 24 }, { 40, 30 } };
constexpr ChainPoint neck[] = { { 22, 28, 3, 4.2 }, { 18, 21, 4, 3.6 }, { 17, 15, 4, 3.2 }, { 19, 11, 5, 3.0 } };
constexpr Point spineRoots[] = { { 23, 20 }, { 25, 25 }, { 29, 28 }, { 34, 28.5 }, { 39, 30 } };
constexpr ChainPoint tail[] = { { 41, 37, 2, 3.2 }, { 46, 41, 4, 2.6 }, { 47, 47, 8, 2.0 }, { 44, 52, 9, 1.5 }, { 39, 53, 9, 1.0 }, { 36, 51, 9, 0.6 } };
constexpr Point ribEnds[] = { { 44, 20 }, { 48, 14 }, { 41, 26 } };
// The ribs fan from the front wing's top joint.
constexpr Point ribRoot { 38, 5 };

// The body may carry moss while base stays plain; the wings and rib ink derive from base, so moss
// never reaches them.
struct DragonLook {
    RGBA body;
    RGBA base;
    bool bronze;
};

DragonLook lookOf(const Draw& draw)
{
    // A requested material is tested first, so it rules out bronze for any seed.
    if (auto material = requestMaterial(draw))
        return { *material, *material, false };
    if (draw.seed % 3 == 2) // the remainder takes the seed's sign: negative seeds are never bronze
        return { dragonBronze.mix(draw.pal.moss, bronzeMoss), dragonBronze, true };
    return { statueStone(draw.pal), statueStone(draw.pal), false };
}

int eyeColumn(bool mirrored)
{
    // Column x maps to 55 - x: the eye at 17 moves to 38.
    return mirrored ? dragonWidth - 1 - eyeX : eyeX;
}

}

Sculpted dragonStatueModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(dragonWidth, 64);
    Sculpt& m = *out.model;
    mirrorBySeed(m, draw.seed);
    DragonLook look = lookOf(draw);
    int body = standardMat(m, pal, look.body, look.bronze ? Tex::metal : Tex::scales);
    int wing = standardMat(m, pal, look.base.scaled(dragonWingShade), Tex::stone);
    int masonry = plinthMat(m, pal);

    plinth(m, masonry, 12, 44, 32, 12);
    // Each wing's struts lie 2 in front of its membrane, -12 over -14 here and -4 over -6 for the
    // front wing, so they stay visible on it.
    m.poly(backWing, -14, -0.2, -0.3, 1, wing);
    m.limb(26, 26, -12, 16, 6, -12, 1.6, 1.0, wing);
    m.limb(16, 6, -12, 8, 6, -12, 1.0, 0.6, wing);
    m.poly(frontWing, -6, 0.15, -0.3, 1, wing);
    m.limb(30, 27, -4, 38, 4, -4, 1.8, 1.1, wing);
    m.limb(38, 4, -4, 47, 2, -4, 1.1, 0.6, wing);
    m.limb(38, 4, -4, 51, 12, -4, 0.8, 0.5, wing);
    m.ball(33, 35, 0, 9, 7.5, 8, body);
    m.ball(23, 31, 2, 6.5, 7, 6, body);
    m.chain(neck, body);
    m.ball(19, 10, 6, 4.6, 3.8, 4, body);
    m.limb(17, 10, 7, 10, 12, 7, 2.8, 2.0, body);
    m.limb(17, 13, 6, 11, 14.5, 6, 1.6, 1.2, body);
    m.limb(21, 7, 4, 26, 2, 3, 1.3, 0.5, body);
    m.limb(19, 7, 6, 22, 1, 5, 1.2, 0.4, body);
    for (Point root : spineRoots)
        m.limb(root.x, root.y, 1, root.x + 1.5, root.y - 3.5, 1, 1.2, 0.3, body);
    m.limb(22, 34, 6, 20, 44, 7, 2.6, 2.0, body);
    m.ball(19, 44, 8, 3, 1.6, 2, body);
    m.ball(36, 38, 5, 5.5, 5, 5, body);
    m.limb(36, 40, 6, 33, 45, 7, 2.4, 2.0, body);
    m.ball(32, 45, 8, 3, 1.6, 2, body);
    m.chain(tail, body);

    // Copied out so that the paint step holds plain values and no reference to the model or
    // palette.
    bool mirrored = m.mirror;
    RGBA ink = look.base.scaled(inkShade);
    RGBA plaqueEdge = pal.stoneDark;
    RGBA plaqueFace = pal.stone.scaled(0.85);
    out.paint = [mirrored, ink, plaqueEdge, plaqueFace](Canvas& canvas) {
        for (Point end : ribEnds) {
            for (int k = 0;; ++k) {
                // Computed afresh from k, so rounding errors do not add up. The samples run from
                // 0.10 (k = 0) to 0.94 (k = 14); k = 15 gives 1.0 and ends the loop just short of
                // the rib's end.
                double t = std::fma(double(k), 0.06, 0.1);
                if (t >= 0.95)
                    break;
                // For the rib to { 44, 20 }, t = 0.1 gives (38.6, 6.5), which becomes pixel (38,
                // 6).
                auto x = int(ribRoot.x + (end.x - ribRoot.x) * t); // truncation
                auto y = int(ribRoot.y + (end.y - ribRoot.y) * t);
                int column = mirrored ? dragonWidth - 1 - x : x;
                // Ribs only cross the membrane, never the clear pixels beside it.
                if (canvas.contains(column, y) && canvas.get(column, y).a != 0)
                    canvas.set(column, y, ink);
            }
        }
        int ex = eyeColumn(mirrored);
        canvas.set(ex, eyeY, eyeGold);
        // The pupil flips along with the eye: column 18 beside 17, or 37 beside 38.
        canvas.set(mirrored ? ex - 1 : ex + 1, eyeY, dragonPupil);
        // Columns 22 to 33 sit centred in the 56, so the plaque needs no mirroring.
        canvas.rect(22, 48, 12, 6, plaqueEdge);
        canvas.rect(23, 49, 10, 4, plaqueFace);
        canvas.hline(24, 50, 8, plaqueEdge);
        canvas.hline(24, 51, 5, plaqueEdge);
        canvas.hline(24, 52, 8, plaqueEdge);
    };
    return out;
}

PropArt dragonStatue(Draw& draw)
{
    Sculpted sculpted = dragonStatueModel(draw);
    PropArt art = finished(sculpted, draw);
    // The glow reuses eyeColumn with the model's own flag, which keeps it on the painted eye.
    if (!lookOf(draw).bronze)
        art.glow = { { eyeColumn(sculpted.model->mirror), eyeY } };
    return art;
}

}
