/*
 * Builds an armed figure on a plinth in one of two poses: the hero raises a blade and wears a
 * cape, the other rests a blade point down and carries a shield. Both share the legs, torso and
 * head, and one stone or metal colour from which the cloth and blade shades derive. Shapes follow
 * the model's mirror flag, while the paint step picks its own columns for the emblem and visor.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr RGBA figureBronze { 140, 110, 68, 255 };
constexpr double clothShade = 0.92;
constexpr double bladeShine = 0.15;
constexpr double visorShade = 0.5;
constexpr int shieldLeft = 9;
// The shield spans 9 to 17, so in the 40-wide model its mirrored left edge is 40 - 17 = 23.
// Recompute this if the width or the shield's outline changes.
constexpr int shieldLeftMirrored = 23;

constexpr Point cape[] = { { 16, 22 }, { 24, 22 }, { 30, 40 }, { 31, 52 }, { 22, 53 }, { 12, 50 }, { 11, 38 } };
constexpr Point shield[] = { { 9, 25 }, { 17, 25 }, { 17, 35 }, { 13, 40 }, { 9, 35 } };

RGBA figureStone(const Draw& draw)
{
    if (auto material = requestMaterial(draw))
        return *material;
    // Seeds 1, 4 and 7 give bronze; a negative seed never leaves a remainder of 1, so it always
    // gets stone.
    if (draw.seed % 3 == 1) // the remainder takes the seed's sign
        return figureBronze;
    return statueStone(draw.pal);
}

// Bronze, and any request material other than the palette's stone, look like metal.
Tex bodyTexture(const Draw& draw, RGBA S)
{
    // The colour is compared, not its source, so a requested material equal to the palette's stone
    // keeps the stone texture.
    return S == figureBronze || (requestMaterial(draw) && S != draw.pal.stone) ? Tex::metal : Tex::stone;
}

}

Sculpted figureStatueModel(const Draw& draw, bool hero)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(40, 70);
    Sculpt& m = *out.model;
    mirrorBySeed(m, draw.seed);
    RGBA S = figureStone(draw);
    int body = standardMat(m, pal, S, bodyTexture(draw, S));
    int cloth = standardMat(m, pal, S.scaled(clothShade), Tex::cloth);
    int masonry = plinthMat(m, pal);

    plinth(m, masonry, 9, 54, 22, 11);
    // At z -8 the cape stays behind the body.
    if (hero)
        m.poly(cape, -8, 0.1, -0.2, 1, cloth);
    m.limb(17, 38, 0, 16, 53, 1, 2.6, 2.2, body);
    m.limb(23, 38, 0, 24, 53, 1, 2.6, 2.2, body);
    m.ball(16, 53, 2, 3, 1.5, 1.5, body);
    m.ball(24, 53, 2, 3, 1.5, 1.5, body);
    m.ball(20, 36, 1, 6, 5, 4, cloth);
    m.ball(20, 29, 2, 6, 7, 5, body);
    m.ball(14.5, 24, 3, 3, 2.6, 2.5, body);
    m.ball(25.5, 24, 3, 3, 2.6, 2.5, body);
    m.ball(20, 17, 4, 4, 4.6, 4, body);

    if (hero) {
        m.limb(25, 24, 4, 30, 14, 6, 2, 1.6, body);
        int blade = standardMat(m, pal, S.mix(opaqueWhite, bladeShine), Tex::metal);
        // The blade starts where the raised arm ends, at (30, 14, 6), so moving the hand means
        // moving both.
        m.limb(30, 14, 6, 31, 1, 6, 1.1, 0.7, blade);
        m.limb(27, 15, 7, 34, 13, 7, 0.9, 0.9, body);
        m.limb(15, 24, 4, 12, 33, 5, 2, 1.6, body);
    } else {
        m.limb(20, 3, 3, 20, 13, 3, 1.2, 0.6, cloth);
        int blade = standardMat(m, pal, S.mix(opaqueWhite, bladeShine), Tex::metal);
        // The tip at row 54 meets the plinth's top row.
        m.limb(28, 34, 6, 28, 54, 6, 1, 0.6, blade);
        m.limb(25, 33, 7, 31, 33, 7, 0.9, 0.9, body);
        m.limb(25, 24, 4, 27.5, 32, 7, 1.9, 1.5, body);
        int shieldMat = standardMat(m, pal, pal.banner, Tex::smooth);
        // z 9 puts the shield in front of the other parts, the nearest of which lie at 7.
        m.poly(shield, 9, -0.2, 0, 1, shieldMat);
    }

    bool mirrored = m.mirror;
    RGBA emblem = pal.emblem;
    RGBA visor = pal.stoneDark.scaled(visorShade);
    out.paint = [hero, mirrored, emblem, visor](Canvas& canvas) {
        if (!hero) {
            int sx = mirrored ? shieldLeftMirrored : shieldLeft;
            // The cross is centred on the shield: column 13, or 27 when mirrored, with its bar two
            // columns to either side.
            canvas.vline(sx + 4, 27, 10, emblem);
            canvas.hline(sx + 2, 30, 5, emblem);
        }
        canvas.hline(18, 17, 4, visor); // the head is centred, so the slit never mirrors
    };
    return out;
}

PropArt figureStatue(Draw& draw, bool hero)
{
    return finished(figureStatueModel(draw, hero), draw);
}

}
