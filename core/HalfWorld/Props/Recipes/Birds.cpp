/*
 * Draws many kinds of bird from one parametric model. birdRows holds the proportions and colours,
 * and birdSpec flattens a row into a Bird, which a caller may alter before drawing, as the statue
 * recipe does. birdModel sizes the canvas, works out the joints from the ground upwards, places
 * the solids and leaves a BirdPaint for the details. bird finishes that model and adjusts the
 * shadow. Geometry is written for a bird facing left, with y growing downwards.
 */
#include "core/HalfWorld/Props/Recipes/Birds.h"

#include "core/HalfWorld/Props/PaintSteps.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RowColours.h"

#include <array>
#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

using RowColours::none;
using RowColours::rgb;

// The rows fill these fields by position, and all are doubles, so two swapped values would compile
// without complaint.
struct BirdShape {
    double bodyRx, bodyRy, legLength, neckLength, neckCurve, headRadius, beakLength, beakDroop, tailLift;
};

// Also filled by position: four colours, four flags, then the optional colours, where none means
// the part falls back or is left out.
struct BirdLook {
    RGBA bodyColor, wingColor, beakColor, legColor;
    bool upright, fanTail, comb, oneLeg;
    std::optional<RGBA> headColor, bellyColor, wingTipColor;
};

struct BirdRow {
    Kind kind;
    BirdShape shape;
    BirdLook look;
};

// Every kind that is no bird: a plain white one.
constexpr BirdShape otherShape { 5, 3.6, 6, 4, 0, 2.2, 2, 0.3, 0 };
constexpr BirdLook otherLook { { 240, 236, 224, 255 }, { 216, 212, 200, 255 }, { 232, 154, 58, 255 }, { 232, 154, 58, 255 }, false, false, false, false, none, none, none };

// In the order isBird() lists them.
constexpr std::array birdRows {
    BirdRow { Kind::flamingo, { 5.5, 3.6, 15, 12, 1, 2, 3, 1, 0 },
        { { 242, 134, 154, 255 }, { 216, 90, 120, 255 }, { 42, 34, 38, 255 }, { 232, 120, 144, 255 }, false, false, false, true, none, none, rgb(244, 232, 224) } },
    BirdRow { Kind::duck, { 5, 3.4, 2.5, 2, 0, 2.4, 2.6, 0, 2 },
        { { 168, 138, 104, 255 }, { 110, 90, 72, 255 }, { 232, 176, 64, 255 }, { 232, 154, 58, 255 }, false, false, false, false, rgb(46, 122, 72), none, none } },
    BirdRow { Kind::swan, { 7, 4.5, 2, 9, 1, 2.2, 3, 0.4, 2 },
        { { 246, 244, 238, 255 }, { 226, 222, 212, 255 }, { 232, 128, 58, 255 }, { 58, 52, 52, 255 }, false, false, false, false, none, none, none } },
    BirdRow { Kind::chicken, { 4.5, 4, 3.5, 2.5, 0, 2.2, 1.5, 0.4, 4 },
        { { 244, 238, 224, 255 }, { 224, 214, 194, 255 }, { 232, 176, 64, 255 }, { 232, 176, 64, 255 }, false, false, true, false, none, none, none } },
    BirdRow { Kind::penguin, { 4.5, 7, 1, 0, 0, 3.2, 2, 0.2, 0 },
        { { 42, 42, 52, 255 }, { 30, 30, 38, 255 }, { 232, 144, 58, 255 }, { 232, 144, 58, 255 }, true, false, false, false, none, rgb(242, 240, 234), none } },
    BirdRow { Kind::owl, { 4.5, 5.5, 1.5, 0, 0, 3.6, 1, 1, 0 },
        { { 138, 106, 72, 255 }, { 90, 68, 48, 255 }, { 216, 160, 64, 255 }, { 216, 160, 64, 255 }, true, false, false, false, none, rgb(216, 196, 160), none } },
    BirdRow { Kind::crow, { 4, 3, 3, 1.5, 0, 2, 2.4, 0.3, 1 },
        { { 44, 42, 52, 255 }, { 30, 28, 38, 255 }, { 36, 34, 42, 255 }, { 36, 34, 42, 255 }, false, false, false, false, none, none, none } },
    BirdRow { Kind::parrot, { 3.6, 5, 2, 1, 0, 2.6, 1.8, 1.2, 0 },
        { { 216, 58, 48, 255 }, { 58, 112, 200, 255 }, { 240, 230, 208, 255 }, { 90, 80, 80, 255 }, true, false, false, false, none, rgb(232, 192, 64), none } },
    BirdRow { Kind::peacock, { 5, 4, 6, 5, 0, 2, 1.6, 0.2, 0 },
        { { 42, 112, 184, 255 }, { 46, 138, 106, 255 }, { 200, 176, 128, 255 }, { 138, 122, 106, 255 }, false, true, false, false, none, none, none } },
    BirdRow { Kind::heron, { 5, 3.2, 13, 9, 0.8, 1.8, 5, 0.2, 0 },
        { { 184, 192, 200, 255 }, { 122, 132, 144, 255 }, { 224, 176, 64, 255 }, { 138, 122, 80, 255 }, false, false, false, false, none, none, none } },
};

// Returns a pointer into the constant table, valid for the whole run, or null for a kind with no
// row. isBird and birdSpec both rest on that null.
const BirdRow* birdRowOf(Kind kind)
{
    for (const BirdRow& row : birdRows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

constexpr double fanWidth = 16;
constexpr double fanHeight = 14;
constexpr double combHeight = 2;
constexpr double birdMargin = 18;
constexpr double birdHeadroom = 10;
constexpr RGBA combRed { 216, 58, 48, 255 };
constexpr double wingTipShade = 0.4;
// A face patch goes on upright birds whose body is darker than this in red.
constexpr int darkBodyRed = 80;
constexpr double hookedBeakDroop = 0.8;
constexpr double birdBlockerFactor = 0.5;
constexpr double longLegs = 8;
constexpr double longLegShadow = 0.8;
// Points along the rim; the outline has one more for the root.
constexpr int fanPoints = 11;

}

bool isBird(Kind kind)
{
    return birdRowOf(kind) != nullptr;
}

// The initialiser follows the field order of Bird, not that of the two structs: tailLift comes
// from the shape but sits between upright and fanTail. The lone false is the statue flag, which
// starts off for each kind.
Bird birdSpec(Kind kind)
{
    const BirdRow* row = birdRowOf(kind);
    const BirdShape& shape = row ? row->shape : otherShape;
    const BirdLook& look = row ? row->look : otherLook;
    return {
        shape.bodyRx,
        shape.bodyRy,
        shape.legLength,
        shape.neckLength,
        shape.neckCurve,
        shape.headRadius,
        shape.beakLength,
        shape.beakDroop,
        look.bodyColor,
        look.wingColor,
        look.beakColor,
        look.legColor,
        look.upright,
        shape.tailLift,
        look.fanTail,
        look.comb,
        look.headColor,
        look.bellyColor,
        false,
        look.oneLeg,
        look.wingTipColor,
    };
}

Sculpted birdModel(const Draw& draw, const Bird& spec)
{
    const Palette& pal = draw.pal;
    double rx = spec.bodyRx, ry = spec.bodyRy, L = spec.legLength, N = spec.neckLength;
    double hr = spec.headRadius, bl = spec.beakLength, bd = spec.beakDroop, tl = spec.tailLift;

    // Truncated sums, left to right in the grouping shown.
    auto W = int(2 * rx + bl + 2 * hr + birdMargin + (spec.fanTail ? fanWidth : 0));
    // For the duck this is 4.8 + 11.9 + 10 = 26.7, cut to 26 rows. Regrouping the sum can change
    // its rounding, and near a whole number that would change the canvas size.
    auto H = int(2 * hr + (1.3 * N + (2 * ry + L)) + birdHeadroom + (spec.fanTail ? fanHeight : 0) + (spec.comb ? combHeight : 0));
    Sculpted out = emptyModel(W, H);
    Sculpt& m = *out.model;
    // The solids below are still placed as if the bird faced left, whichever way the seed turns
    // it.
    mirrorBySeed(m, draw.seed);

    double G = H - 2;
    // A fan tail spreads to the right, and the canvas is wider for it; the body moves only 6 right
    // of centre instead of 1.
    double bx = W * 0.5 + (spec.fanTail ? 6 : 1);
    // An upright body rests exactly on the top of its legs. Other bodies sit lower by a fifth of
    // ry, so the legs start inside them.
    double by = G - L - (spec.upright ? ry : 0.8 * ry);
    double lx = bx + 0.5;
    // The root of the neck, on the upper front of the body.
    double fx = bx - 0.65 * rx, fy = by - 0.5 * ry;
    double hx, hy;
    if (spec.upright) {
        hx = bx - 0.5;
        // Six tenths of the head radius makes the head sink into the body, which hides the missing
        // neck. The neck length has no part in this pose, though it still adds to the canvas
        // height.
        hy = by - ry - 0.6 * hr;
    } else if (spec.neckCurve > 0) {
        hx = fx - 2.5;
        // Half a pixel above the last point of the curved neck chain below. Change the two
        // together, or the head comes off the neck.
        hy = fy - N - 0.5;
    } else {
        hx = fx - 1;
        // Exactly where the straight neck limb below ends.
        hy = fy - N;
    }
    // The beak tip. Droop lowers it by 1.5 pixels per unit, so the flamingo's droop of 1 puts it 2
    // below the head's centre.
    double tx = hx - hr - bl, ty = hy + 1.5 * bd + 0.5;

    // A statue gets stone here whatever texture was asked for, so materials made through the
    // helper below need no statue test of their own.
    auto feathered = [&](Tex tex) { return spec.statue ? Tex::stone : tex; };
    auto material = [&](RGBA c, Tex tex) { return standardMat(m, pal, tint(pal, c), feathered(tex)); };
    int body = material(spec.bodyColor, Tex::feather);
    int wing = material(spec.wingColor, Tex::feather);
    int legs = material(spec.legColor, Tex::smooth);
    int beak = material(spec.beakColor, Tex::smooth);

    if (spec.fanTail) {
        int fan = material(spec.wingColor, Tex::feather);
        std::array<Sculpt::Point, fanPoints + 1> points;
        // The root of the fan, tucked behind the body; the rim points follow it.
        points[0] = { bx + 2, by + 1 };
        for (int k = 0; k < fanPoints; ++k) {
            // The angle runs from 0.95 pi to 1.7 pi, so the rim starts about 20 pixels right of
            // the body's centre, level with it, and sweeps over the top to end slightly left of it
            // and about 14 above.
            double a = std::numbers::pi * (0.95 + 0.075 * k);
            points[std::size_t(k) + 1] = { bx + 6 - 14 * std::cos(a), by - 2 + 15 * std::sin(a) };
        }
        m.poly(points, -8, 0.3, -0.2, 1, fan);
    }
    if (L > 0) {
        if (spec.oneLeg) {
            m.limb(lx, by + 2, 1, lx, G, 1, 0.75, 0.6, legs);
            // The folded leg runs back to a knee 4 pixels behind, at 45% of the leg length, and
            // returns to the standing leg at 55%.
            const Sculpt::ChainPoint folded[] = { { lx + 1, by + 2, -1, 0.7 }, { lx + 4, by + 0.45 * L, -1, 0.7 }, { lx + 1, by + 0.55 * L, -1, 0.6 } };
            m.chain(folded, legs);
        } else {
            // Depths of 1 and -1 put one leg in front of the other, and the feet stand slightly
            // wider than the hips.
            m.limb(lx - 1.5, by + 1, 1, lx - 1.8, G, 1, 0.8, 0.6, legs);
            m.limb(lx + 1.5, by + 1, -1, lx + 1.8, G, -1, 0.8, 0.6, legs);
        }
        // One flat limb on the ground line serves as the foot in both poses, reaching forward to
        // the left.
        m.limb(lx - 2.5, G, 2, lx + 0.5, G, 2, 0.6, 0.6, legs);
    }
    if (tl > 0) {
        // Each point is higher and thinner than the last. A greater tailLift raises the outer two
        // while the root stays in the body.
        const Sculpt::ChainPoint tail[] = { { bx + 0.7 * rx, by - 0.5, -1, 2 }, { bx + rx + 1.5, by - tl, -1, 1.4 }, { bx + rx + 2, by - tl - 1.5, -1, 0.8 } };
        m.chain(tail, spec.comb ? wing : body);
    }
    m.ball(bx, by, 0, rx, ry, std::nullopt, body);
    if (spec.bellyColor) {
        int belly = material(*spec.bellyColor, Tex::feather);
        m.ball(bx - 0.3 * rx, by + 0.15 * ry, 1.5, 0.65 * rx, 0.8 * ry, 0.6 * rx, belly);
    }
    m.ball(bx + 0.2 * rx, by - 0.1 * ry, 2.5, 0.72 * rx, 0.62 * ry, 0.5 * ry, wing);
    if (spec.wingTipColor) {
        // Darkened after the tint, so even a pale row colour gives a dark tip: 200 would drop to
        // 80.
        int wingTip = standardMat(m, pal, tint(pal, *spec.wingTipColor).scaled(wingTipShade), Tex::smooth);
        m.ball(bx + 0.75 * rx, by - 0.2 * ry, 3, 0.3 * rx, 0.35 * ry, 1, wingTip);
    }
    // Without a head colour the body's material is reused. The neck takes this material too, which
    // is why the duck's neck is green like its head.
    int head = spec.headColor ? material(*spec.headColor, Tex::smooth) : body;
    if (!spec.upright && spec.neckCurve > 0) {
        // The x offsets swing left, right and left again to form the S, while the radius narrows
        // towards the head.
        const Sculpt::ChainPoint neck[] = {
            { fx, fy, 2, 1.6 },
            { fx - 2.5, fy - 0.25 * N, 3, 1.3 },
            { fx + 0.5, fy - 0.6 * N, 3, 1.2 },
            { fx - 1, fy - 0.9 * N, 4, 1.1 },
            { fx - 2.5, fy - N, 4, 1.1 },
        };
        m.chain(neck, head);
    } else if (!spec.upright && N > 0) {
        m.limb(fx, fy, 2, fx - 1, fy - N, 4, 0.6 * ry, 0.8 * hr, head);
    }
    m.ball(hx, hy, 5, hr, 0.95 * hr, 0.9 * hr, head);
    // Tested on the spec's colour before tinting. Among the table's upright birds with a belly
    // colour, the penguin (red 42) gets a face patch; the owl (138) and parrot (216) do not.
    if (spec.upright && spec.bellyColor && spec.bodyColor.r < darkBodyRed) {
        int face = standardMat(m, pal, tint(pal, *spec.bellyColor), Tex::smooth);
        m.ball(hx - 0.7, hy + 0.4, 6.5, 0.6 * hr, 0.6 * hr, 0.5, face);
    }
    // In the table only the flamingo qualifies: the owl and parrot droop more than 0.8 but are
    // upright, so they get the straight beak.
    if (!spec.upright && bd > hookedBeakDroop) {
        const Sculpt::ChainPoint hooked[] = { { hx - 0.7 * hr, hy + 0.3, 6, 0.9 }, { hx - hr - 0.5 * bl, hy + 0.2, 6, 0.8 }, { tx + 0.5, ty, 6, 0.5 } };
        m.chain(hooked, beak);
    } else {
        m.limb(hx - 0.7 * hr, hy + 0.3, 6, tx, ty, 6, spec.upright ? 1.0 : 0.9, 0.4, beak);
    }
    if (spec.comb) {
        int comb = standardMat(m, pal, tint(pal, combRed), Tex::smooth);
        m.ball(hx + 0.2, hy - hr - 0.2, 6, 1.4, 1.2, 1, comb);
        // The wattle, hanging below the front of the head.
        m.ball(hx - 0.6 * hr, hy + 0.9 * hr, 6, 0.8, 1.2, 0.8, comb);
    }

    // The positions are those of the unmirrored model, so the mirror flag and canvas width go
    // along with them.
    out.paint = BirdPaint {
        .mirrored = m.mirror,
        .width = W,
        .eyeX = hx - 0.25 * hr,
        .eyeY = hy - 0.25 * hr,
        .statue = spec.statue,
        .bodyColor = spec.bodyColor,
        .fanTail = spec.fanTail,
        .bodyX = bx,
        .bodyY = by,
    };
    return out;
}

PropArt bird(const Draw& draw, const Bird& spec)
{
    Sculpted sculpted = birdModel(draw, spec);
    PropArt art = finished(sculpted, draw, birdBlockerFactor);
    // Needs the shadow that finished has just made. Of the table's birds, the flamingo (15) and
    // heron (13) pass the limit and keep 80% of each radius.
    if (spec.legLength > longLegs) {
        art.shadow.rx *= longLegShadow;
        art.shadow.ry *= longLegShadow;
    }
    return art;
}

}
