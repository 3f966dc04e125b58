/*
 * Builds a waterfall between two rock masses, with a pool behind its foot and foam in front. Depth
 * rather than stamping order layers the parts, since the model keeps the nearest surface. The
 * paint step then adds staggered streaks of shine before the model is finished.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA foam { 244, 250, 252, 255 };
constexpr double rockTowardStone = 0.4;
constexpr double sheetOutlineShade = 0.7;
constexpr double waterfallBlockerFactor = 0.9;
constexpr Sculpt::Point sheet[] = { { 15, 12 }, { 33, 12 }, { 35, 50 }, { 13, 50 } };

struct Mound {
    double x, rx;
};

constexpr Mound foamMounds[] = { { 15, 4 }, { 24, 5 }, { 33, 4 } };
constexpr int streakColumns = 7;
constexpr int streakPeriod = 7;
constexpr int streakLength = 3;
constexpr int lowestStreakStart = 45;

}

Sculpted waterfallModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(48, 56);
    Sculpt& m = *out.model;
    int rock = standardMat(m, pal, pal.stoneDark.mix(pal.stone, rockTowardStone), Tex::stone);
    int moss = standardMat(m, pal, pal.moss, Tex::leaf);
    PropMat falling = standardMaterial(pal, pal.seaLight, Tex::water);
    // Set before the material is registered, because mat() stores a copy.
    falling.outline = pal.seaDeep.scaled(sheetOutlineShade);
    int water = m.mat(falling);
    int pool = standardMat(m, pal, pal.sea, Tex::water);

    m.ball(24, 50, -6, 22, 5, 2, pool);
    m.ball(8, 26, 0, 9, 22, 8, rock);
    m.ball(40, 28, 0, 9, 22, 8, rock);
    m.ball(24, 10, -2, 18, 9, 7, rock);
    m.ball(8, 8, 5, 6, 2.5, 1.5, moss);
    m.ball(38, 9, 5, 7, 2.5, 1.5, moss);
    // A zTop of 6 clears the rock behind the lip, which peaks at -2 + 7 = 5, while the foam, from
    // 10 up, covers the foot.
    m.poly(sheet, 6, 0, 0, 1, water);
    for (Mound mound : foamMounds)
        m.ball(mound.x, 49, 10, mound.rx, 2.6, 2, standardMat(m, pal, foam, Tex::wool));

    RGBA shine = pal.iceShine;
    out.paint = [shine](Canvas& canvas) {
        for (int a = 0; a < streakColumns; ++a) {
            int x = 16 + 3 * a;
            // Multiplying by 5 modulo 7 gives the seven columns different first rows: 13, 18, 16,
            // 14, 19, 17, 15. The last start, 45, ends a streak by row 47, above the sheet's lower
            // edge at 50.
            for (int y = (5 * a) % streakPeriod + 13; y <= lowestStreakStart; y += streakPeriod)
                canvas.vline(x, y, streakLength, shine);
        }
    };
    return out;
}

PropArt waterfall(Draw& draw)
{
    return finished(waterfallModel(draw), draw, waterfallBlockerFactor);
}

}
