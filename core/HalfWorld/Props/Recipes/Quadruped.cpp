/*
 * Builds a side view of one four-legged animal from a spec of lengths and colours and finishes it
 * as a prop. quadrupedModel sizes the model, works out the joints from the ground up, registers
 * the materials and then lays the parts at depths from -4 for the far legs to 10 for the tusks.
 * addTail and addEars draw the parts that vary by style and share the registered material indices,
 * so registration has to come first. Eye and nose are not sculpted: their places go into a paint
 * step that runs when the model is rendered.
 */
#include "core/HalfWorld/Props/Recipes/Quadrupeds.h"

#include "core/HalfWorld/Props/PaintSteps.h"
#include "core/HalfWorld/Props/PropDraw.h"

namespace dioravel::PropLibrary {

namespace {

using Ears = Quad::Ears;
using Tail = Quad::Tail;
using Tex = PropMat::Tex;
using ChainPoint = Sculpt::ChainPoint;

constexpr double margin = 22;
constexpr double longTailWidth = 6;
constexpr double longEarHeight = 5;
constexpr double antlerHeight = 7;
constexpr double headroom = 10;
constexpr double shadeFactor = 0.82;
constexpr RGBA tuskColor { 242, 234, 216, 255 };
constexpr RGBA antlerColor { 216, 198, 160, 255 };
constexpr RGBA hornColor { 230, 220, 196, 255 };
constexpr RGBA eyeColor { 28, 22, 20, 255 };
constexpr double noseShade = 0.7;
// Hooves show only under legs longer than this.
constexpr double hoofLegLength = 6;
// Narrower than the standard 0.75: feet spanning 30 pixels block a strip 18 wide.
constexpr double quadrupedBlockerFactor = 0.6;

// Marks a material that was not registered. Test for it, or go through the methods of Materials,
// before handing mane or leg to the sculpt.
constexpr int absent = -1;

// The materials a quadruped registers up front (mane and leg may be absent), and the roles its
// parts play.
struct Materials {
    int body;
    int shade;
    int dark;
    int mane;
    int leg;

    // A leg colour wins, then wool takes the dark material. Otherwise the far legs get the shade
    // where nearLegs gets the body's own material, which keeps the two pairs apart to the eye.
    int farLegs(bool wool) const { return leg != absent ? leg : (wool ? dark : shade); }
    int nearLegs(bool wool) const { return leg != absent ? leg : (wool ? dark : body); }
    int headParts(bool wool) const { return wool ? dark : body; }
    // A flowing or tufted tail needs a material even when the spec has no mane colour.
    int maneParts() const { return mane != absent ? mane : dark; }
};

// A material of a colour tinted to the palette.
int tintedMat(Sculpt& m, const Palette& pal, RGBA colour, Tex tex)
{
    return standardMat(m, pal, tint(pal, colour), tex);
}

// The tail from its root at (tX, tY).
void addTail(Sculpt& m, const Palette& pal, const Quad& spec, const Materials& mats, double tX, double tY)
{
    // Chain points are x, y, depth and radius. The chains run at depth -1 or -2, behind the middle
    // of the body at depth 0.
    switch (spec.tail) {
    case Tail::hanging: {
        const ChainPoint tail[] = { { tX, tY, -1, 0.9 }, { tX + 3, tY + 3, -1, 0.7 }, { tX + 3.5, tY + 7, -1, 0.6 } };
        m.chain(tail, mats.body);
        break;
    }
    case Tail::bushy: {
        const ChainPoint tail[] = { { tX - 1, tY, -2, 1.8 }, { tX + 4, tY + 1, -2, 2.8 }, { tX + 8, tY + 3, -2, 2.4 } };
        m.chain(tail, mats.body);
        // The tip is centred one pixel beyond the last chain point and one unit nearer, so it
        // covers the end of the brush instead of sinking into it.
        if (spec.tailTipColor)
            m.ball(tX + 9, tY + 3.5, -1, 2.2, 2, 1.8, tintedMat(m, pal, *spec.tailTipColor, Tex::fur));
        break;
    }
    case Tail::tufted: {
        const ChainPoint tail[] = { { tX, tY, -1, 0.8 }, { tX + 2, tY + 4, -1, 0.6 }, { tX + 2.5, tY + 8, -1, 0.6 } };
        m.chain(tail, mats.body);
        m.ball(tX + 2.5, tY + 9, -1, 1.4, 2, 1.2, mats.maneParts());
        break;
    }
    case Tail::puff:
        m.ball(tX, tY, 0, 1.8, 1.6, 1.5, spec.bellyColor ? tintedMat(m, pal, *spec.bellyColor, Tex::fur) : mats.body);
        break;
    case Tail::none:
        break;
    case Tail::curled: {
        const ChainPoint tail[] = { { tX, tY, -1, 0.9 }, { tX + 3, tY - 3, -1, 0.8 }, { tX + 2, tY - 6, -1, 0.7 }, { tX, tY - 5, -1, 0.6 } };
        m.chain(tail, mats.body);
        break;
    }
    case Tail::flowing: {
        const ChainPoint tail[] = { { tX, tY, -1, 1.4 }, { tX + 3, tY + 4, -1, 1.8 }, { tX + 3.5, tY + 10, -1, 1.6 }, { tX + 3, tY + 13, -1, 1 } };
        m.chain(tail, mats.maneParts());
        break;
    }
    }
}

// The ears, antlers or horns from the ear point (eX, eY).
void addEars(Sculpt& m, const Palette& pal, const Quad& spec, const Materials& mats, RGBA bodyColour, double eX, double eY)
{
    const bool wool = spec.tex == Tex::wool;
    const bool statue = spec.statue;
    switch (spec.ears) {
    case Ears::pointed:
        m.limb(eX, eY + 1, 5, eX + 0.5, eY - 2.6, 5, 1.2, 0.4, mats.headParts(wool));
        m.limb(eX + 2, eY + 1.5, 3, eX + 2.8, eY - 2, 3, 1.1, 0.4, mats.shade);
        break;
    case Ears::round:
        m.ball(eX + 1, eY + 0.3, 5, 1.5, 1.5, 1.2, mats.headParts(wool));
        break;
    case Ears::floppy:
        m.limb(eX + 0.8, eY + 0.6, 7, eX + 1.8, eY + 4.5, 8, 1.2, 1.3, mats.dark);
        break;
    case Ears::antlers: {
        // bodyColour arrives tinted, so a statue's antlers take it as given; a second tint would
        // shift them away from the body. Only the fixed antler colour still needs tinting.
        int antler = standardMat(m, pal, statue ? bodyColour : tint(pal, antlerColor), statue ? Tex::stone : Tex::bark);
        const ChainPoint near[] = { { eX, eY + 0.5, 4, 0.8 }, { eX + 1, eY - 4, 4, 0.7 }, { eX + 3.5, eY - 8, 4, 0.5 } };
        m.chain(near, antler);
        m.limb(eX + 1, eY - 4, 4, eX - 2, eY - 6.5, 4, 0.6, 0.4, antler);
        m.limb(eX + 2.2, eY - 6, 4, eX + 5.5, eY - 6.5, 4, 0.6, 0.4, antler);
        const ChainPoint far[] = { { eX + 2, eY + 0.5, 2, 0.7 }, { eX + 4, eY - 4, 2, 0.6 }, { eX + 6.5, eY - 7, 2, 0.4 } };
        m.chain(far, antler);
        // The ear itself: both ends share x and y and differ only in depth, which leaves a round
        // stub.
        m.limb(eX + 1.5, eY - 1.5, 4, eX + 1.5, eY - 1.5, 5, 1, 1, mats.headParts(wool));
        break;
    }
    case Ears::horns: {
        int horn = standardMat(m, pal, statue ? bodyColour : tint(pal, hornColor), statue ? Tex::stone : Tex::smooth);
        const ChainPoint curve[] = { { eX, eY + 1, 5, 0.9 }, { eX + 1.5, eY - 1.5, 5, 0.7 }, { eX + 3.5, eY - 2.2, 5, 0.5 } };
        m.chain(curve, horn);
        break;
    }
    case Ears::long_:
        m.limb(eX, eY + 1, 5, eX - 0.5, eY - 6, 5, 1.1, 0.9, mats.headParts(wool));
        m.limb(eX + 1.6, eY + 1, 3, eX + 2.6, eY - 5.5, 3, 1, 0.8, mats.shade);
        break;
    }
}

}

Sculpted quadrupedModel(const Draw& draw, const Quad& spec)
{
    const Palette& pal = draw.pal;
    const double Rx = spec.bodyRx, Ry = spec.bodyRy, L = spec.legRadius, hr = spec.headRadius;
    const double sl = spec.snoutLength, sr = spec.snoutRadius, nl = spec.neckLength, rise = spec.neckRise;
    const bool wool = spec.tex == Tex::wool;
    const bool statue = spec.statue;

    // Truncated sums, left to right in the grouping shown.
    double a = (spec.tail == Tail::bushy || spec.tail == Tail::flowing) ? longTailWidth : 0;
    double b = spec.ears == Ears::long_ ? longEarHeight : 0;
    double c = spec.ears == Ears::antlers ? antlerHeight : 0;
    // The flat share of the neck adds width, the rising share height. Body radius 12, neck 6
    // rising by 0.5, head radius 5, snout 4 and a hanging tail give 24 + 3 + 10 + 4 + 22 = 63.
    auto W = int(2 * Rx + (1 - rise) * nl + 2 * hr + sl + margin + a);
    // With a vertical body radius of 7 and legs of 10, the same animal gets 14 + 10 + 4.2 + 10 +
    // 10 = 48.2, cut to 48.
    auto H = int(b + (2 * Ry + spec.legLength + nl * rise * 1.4 + 2 * hr + headroom + c) + spec.hump);
    Sculpted out = emptyModel(W, H);
    Sculpt& m = *out.model;
    // All coordinates below are for an animal facing left. Set the flag before the first part is
    // laid; the paint step gets it too.
    mirrorBySeed(m, draw.seed);
    m.ground = H - 2;
    const double G = H - 2;

    const double bX = 0.5 * W + 0.6 * hr + 2;
    // A standing body's underside lies 0.45 * Ry below the line legLength above the ground, so it
    // overlaps the tops of the legs. Crouching lowers the body, by 0.35 * Ry.
    const double bY = G - spec.legLength - (spec.crouching ? 0.9 : 0.55) * Ry;
    const double fX = bX - 0.58 * Rx, hX = bX + 0.6 * Rx;
    const double tX = bX + 0.95 * Rx, tY = bY - 0.4 * Ry;
    // A neckRise of 0 pushes the head forward only, 1 lifts it almost straight up. The factor 1.4
    // is also in the sum for H, so change both together.
    const double nX = fX - 0.9 * (1 - rise) * nl - 1, nY = tY - 1.4 * nl * rise;
    const double hx = nX - 0.3 * hr, hy = nY - 0.2 * hr;
    const double sX = hx - 0.5 * hr - sl, sY = hy + 0.15 * hr + 0.35 * sl;
    const double eX = hx + 0.25 * hr, eY = hy - 0.75 * hr;

    RGBA bodyColour = tint(pal, spec.color);
    // Built without registering it, so that the pattern colour can still be added before m.mat
    // takes it.
    PropMat bodyMaterial = standardMaterial(pal, bodyColour, statue ? Tex::stone : spec.tex);
    if (spec.patternColor)
        bodyMaterial.alt = PropMat::rampFor(tint(pal, *spec.patternColor), pal);
    Materials mats {
        .body = m.mat(bodyMaterial),
        .shade = standardMat(m, pal, bodyColour.scaled(shadeFactor), wool ? Tex::fur : (statue ? Tex::stone : Tex::fur)),
        .dark = tintedMat(m, pal, spec.darkColor, statue ? Tex::stone : Tex::smooth),
        .mane = spec.maneColor ? tintedMat(m, pal, *spec.maneColor, statue ? Tex::stone : Tex::fur) : absent,
        .leg = spec.legColor ? tintedMat(m, pal, *spec.legColor, Tex::fur) : absent,
    };

    if (!spec.crouching) {
        // The far legs stand a little further back than the near ones, so they show beside them
        // instead of being hidden.
        m.limb(fX + 2, bY, -4, fX + 1.5, G - 0.5, -4, 1.25 * L, 0.9 * L, mats.farLegs(wool));
        m.limb(hX + 1.5, bY, -4, hX + 2.5, G - 0.5, -4, 1.4 * L, 0.9 * L, mats.farLegs(wool));
    }

    addTail(m, pal, spec, mats, tX, tY);

    m.ball(bX, bY, 0, Rx, Ry, Ry, mats.body);
    if (spec.crouching)
        m.ball(bX + 0.4 * Rx, bY + 0.4 * Ry, 1, 0.7 * Rx, 0.8 * Ry, 0.8 * Ry, mats.body);
    // The ball's centre lies inside the body, so only part of the hump shows: with Ry 8 and hump 5
    // it rises 5 - 0.3 * 8 = 2.6 above the back.
    if (spec.hump > 0)
        m.ball(bX + 0.5, bY - 0.7 * Ry, 1, 0.45 * Rx, spec.hump, 0.9 * spec.hump, mats.body);
    if (spec.bellyColor)
        m.ball(bX - 0.5, bY + 0.45 * Ry, 1.5, 0.7 * Rx, 0.42 * Ry, 0.5 * Ry, tintedMat(m, pal, *spec.bellyColor, Tex::fur));
    if (spec.crouching) {
        m.ball(fX + 1, G - 1, 4, 2.4, 1.6, 1.4, mats.headParts(wool));
        m.ball(hX - 1, G - 1.2, 4, 3.4, 1.8, 1.6, mats.headParts(wool));
    } else {
        m.limb(fX, bY + 1, 4, fX - 0.5, G - 0.5, 4, 1.35 * L, L, mats.nearLegs(wool));
        m.limb(hX, bY, 4, hX + 0.8, G - 0.5, 4, 1.6 * L, L, mats.nearLegs(wool));
        // The hooves repeat the foot points of the two limbs above, one unit nearer; move a foot
        // and its hoof together.
        if (!spec.legColor && !wool && !statue && spec.legLength > hoofLegLength) {
            m.ball(fX - 0.5, G - 0.5, 5, 1.1 * L, 1, 1, mats.dark);
            m.ball(hX + 0.8, G - 0.5, 5, 1.1 * L, 1, 1, mats.dark);
        }
    }
    m.limb(fX + 1, bY - 0.3 * Ry, 2, nX, nY, 4, 0.6 * Ry, 0.7 * hr, mats.headParts(wool));
    // Round ears get a mane all around the head, other ears a strip along the back of the neck.
    // With head radius 5 the round mane comes forward to depth 3 + 7 = 10 and the head to 6 + 4.5
    // = 10.5, so the face stays in front.
    if (mats.mane != absent && !spec.trunk) {
        if (spec.ears == Ears::round)
            m.ball(hx + 1.5, hy + 0.5, 3, 1.9 * hr, 2 * hr, 1.4 * hr, mats.mane);
        else
            m.limb(fX + 2.5, bY - 0.9 * Ry, 1, nX + 1.6, nY - 0.6 * hr, 2.5, 1.6, 1.4, mats.mane);
    }
    m.ball(hx, hy, 6, hr, 0.92 * hr, 0.9 * hr, mats.headParts(wool));
    // A trunk does not switch the snout off; a spec that wants the trunk alone must leave
    // snoutLength at 0.
    if (sl > 0) {
        bool muzzle = spec.bellyColor && !wool && !statue;
        int snout = muzzle ? tintedMat(m, pal, *spec.bellyColor, Tex::smooth) : mats.headParts(wool);
        m.limb(hx - 0.4 * hr, hy + 0.15 * hr, 7, sX, sY, 7, sr + 0.4, sr, snout);
    }
    if (spec.trunk) {
        // The drop is in fixed pixels: the tip hangs 12 below the head's centre whatever the head
        // radius, so legs and neck must leave room for it.
        const ChainPoint trunk[] = { { hx - 0.7 * hr, hy + 1, 8, 2.2 }, { hx - hr - 1, hy + 5, 8, 1.8 }, { hx - hr - 1.5, hy + 10, 9, 1.4 }, { hx - hr - 3, hy + 12, 9, 1.2 } };
        m.chain(trunk, mats.body);
        m.ball(hx + 0.8, hy + 0.5, 7.5, 0.75 * hr, 0.95 * hr, 1.2, mats.shade);
        if (spec.tusks) {
            int tusk = standardMat(m, pal, tuskColor, Tex::smooth);
            const ChainPoint tusks[] = { { hx - 0.6 * hr, hy + 3, 10, 0.9 }, { hx - hr - 2.5, hy + 6, 10, 0.7 }, { hx - hr - 4, hy + 4, 10, 0.5 } };
            m.chain(tusks, tusk);
        }
    }

    // Each ear style draws something, so an animal with a trunk gets these ears as well as its
    // flap.
    addEars(m, pal, spec, mats, bodyColour, eX, eY);

    // Positions are handed over unmirrored, with the mirror flag and the width beside them. The
    // colours are not tinted here, unlike those of the sculpted materials.
    out.paint = QuadrupedPaint {
        .mirrored = m.mirror,
        .width = W,
        .eyeX = hx - 0.45 * hr,
        .eyeY = hy - 0.2 * hr,
        .eyeColor = statue ? spec.color.scaled(statueEyeShade) : eyeColor,
        .snoutLength = sl,
        .trunk = spec.trunk,
        .statue = statue,
        .bodyColor = spec.color,
        .noseX = sX - 0.6 * sr,
        .noseY = sY,
        .noseColor = spec.darkColor.scaled(noseShade),
    };
    return out;
}

PropArt quadruped(const Draw& draw, const Quad& spec)
{
    return finished(quadrupedModel(draw, spec), draw, quadrupedBlockerFactor);
}

}
