/*
 * Builds a winged stone figure on a plinth, with feather lines and a halo painted over the
 * rendered solids. angelStatueModel chooses the stone, registers the materials, places the solids
 * and stores a paint callback, and angelStatue passes the result to finished. The figure and
 * plinth are centred on x = 22 of a canvas 44 wide, and the painted details use the same fixed
 * coordinates, so moving a solid means moving its paint too.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "core/Primitives/Canvas.h"

#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr RGBA whiteMarble { 230, 226, 216, 255 };
constexpr double angelClothShade = 0.97;
constexpr double hairShade = 0.9;
constexpr double featherShade = 0.72;
constexpr RGBA haloLight { 255, 242, 192, 255 };
constexpr double haloLightMix = 0.4;
constexpr double haloStep = 0.15;

constexpr Point angelLeftWing[] = { { 19, 24 }, { 11, 10 }, { 4, 6 }, { 3, 14 }, { 5, 24 }, { 8, 34 }, { 14, 38 }, { 18, 32 } };
// The left wing mirrored about x = 22: each x is 44 minus its counterpart, as 19 becomes 25.
// Change both outlines together.
constexpr Point angelRightWing[] = { { 25, 24 }, { 33, 10 }, { 40, 6 }, { 41, 14 }, { 39, 24 }, { 36, 34 }, { 30, 38 }, { 26, 32 } };

// A requested material wins, then white marble for some seeds, then the palette's statue stone.
RGBA angelStone(const Draw& draw)
{
    if (auto material = requestMaterial(draw))
        return *material;
    // Seed 5 leaves 2 and gets marble. Negative seeds leave 0, -1 or -2, so they never do.
    if (draw.seed % 3 == 2) // the remainder takes the seed's sign
        return whiteMarble;
    return statueStone(draw.pal);
}

}

Sculpted angelStatueModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(44, 66);
    Sculpt& m = *out.model;
    RGBA S = angelStone(draw);
    int body = standardMat(m, pal, S, Tex::marble);
    int cloth = standardMat(m, pal, S.scaled(angelClothShade), Tex::cloth);
    int wings = standardMat(m, pal, S, Tex::feather);
    int masonry = plinthMat(m, pal);

    plinth(m, masonry, 11, 50, 22, 11);
    m.poly(angelLeftWing, -10, -0.3, -0.4, 1, wings);
    m.poly(angelRightWing, -10, 0.4, -0.4, 1, wings);
    cone(m, 22, 22, 49, 9.5, 3.8, 0, cloth);
    m.ball(22, 26, 3, 5, 6, 4, cloth);
    m.ball(22, 17, 5, 3.8, 4.3, 3.5, body);
    int hair = standardMat(m, pal, S.scaled(hairShade), Tex::fur);
    m.ball(22, 15, 4, 4.4, 3.6, 3.5, hair);
    // The face reaches depth 9 and the hair 7.5, which keeps the hair from covering it.
    m.ball(22, 17.5, 6.5, 3, 3.4, 2.5, body);
    m.limb(18, 23, 5, 21, 29, 9, 1.8, 1.4, cloth);
    m.limb(26, 23, 5, 23, 29, 9, 1.8, 1.4, cloth);
    m.ball(22, 29.5, 10, 1.8, 2.2, 1.5, body);

    RGBA feather = S.scaled(featherShade);
    RGBA emblem = pal.emblem;
    // The colours are captured by value because the callback runs after this function's locals are
    // gone.
    out.paint = [feather, emblem](Canvas& canvas) {
        for (auto [bx, dir] : { std::pair { 19.0, -1.0 }, { 25.0, 1.0 } }) {
            for (int f = 0; f < 4; ++f) {
                // Four lines per wing shorten from 14 to 8 across while their rise goes from -10
                // to 2, which fans them out from the shoulder.
                double length = 14 - 2 * f;
                double dy = 4 * f - 10;
                for (int i = 0;; ++i) {
                    // Computing t from the index avoids a build-up of rounding errors. Index 10
                    // reaches 1 and stops the line, so the last dot is at 0.92.
                    double t = std::fma(double(i), 0.08, 0.2);
                    if (t >= 1)
                        break;
                    canvas.set(near(bx + dir * t * length), near(24 + t * dy), feather);
                }
            }
        }
        RGBA upper = emblem.mix(haloLight, haloLightMix);
        for (int i = 0; haloStep * i < 2 * std::numbers::pi; ++i) {
            double a = haloStep * i;
            int x = 22 + near(5.5 * std::cos(a));
            int y = 10 + near(1.6 * std::sin(a));
            // Rows count downwards, so a negative sine is the upper arc, which is drawn over
            // whatever is there.
            if (std::sin(a) < 0)
                canvas.set(x, y, upper);
            else if (!canvas.contains(x, y) || canvas.get(x, y).a == 0) // the lower arc stays behind the head
                canvas.set(x, y, emblem);
        }
    };
    return out;
}

PropArt angelStatue(Draw& draw)
{
    return finished(angelStatueModel(draw), draw);
}

}
