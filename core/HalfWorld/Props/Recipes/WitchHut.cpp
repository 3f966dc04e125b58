/*
 * Builds a crooked hut on stilts that the seed may mirror, then finishes it and adds a glow at its
 * window. The primitives reflect their own coordinates, but the paint step and the glow work on
 * finished pixels and must reflect theirs through column(). Both use the same flag, which keeps
 * window, door, smoke and glow on the hut's proper side.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr int hutWidth = 60;
constexpr RGBA plankGrey { 90, 80, 72, 255 };
constexpr RGBA thatchBrown { 90, 74, 58, 255 };
constexpr RGBA hutGlint { 255, 232, 154, 255 };
constexpr RGBA lampLight { 232, 160, 64, 255 };
constexpr RGBA hutDoor { 42, 32, 36, 255 };
constexpr RGBA smoke { 154, 154, 160, 150 };

constexpr double stiltTops[] = { 12, 26, 40, 48 };
constexpr Point frontWall[] = { { 10, 34 }, { 48, 32 }, { 50, 56 }, { 8, 57 } };
constexpr Point sideWall[] = { { 48, 32 }, { 54, 30 }, { 55, 52 }, { 50, 56 } };
constexpr Point frontRoof[] = { { 4, 37 }, { 24, 4 }, { 30, 2 }, { 54, 33 }, { 40, 34 }, { 22, 36 } };
constexpr Point sideRoof[] = { { 30, 2 }, { 58, 30 }, { 54, 33 } };
constexpr PropArt::Point smokePuffs[] = { { 42, 4 }, { 43, 1 } };
constexpr int windowX = 18;
constexpr int windowY = 43;

// The column a paint pixel takes: opposite its unmirrored column while the hut is mirrored.
int column(bool mirrored, int x)
{
    // Shape edges reflect to width - x, but a pixel covers x to x + 1, so its index needs one
    // less: window column 18 becomes 41.
    return mirrored ? hutWidth - 1 - x : x;
}

}

Sculpted witchHutModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(hutWidth, 76);
    Sculpt& m = *out.model;
    mirrorBySeed(m, draw.seed);
    int planks = standardMat(m, pal, pal.wood.mix(plankGrey, 0.4), Tex::planks);
    int thatch = standardMat(m, pal, pal.moss.mix(thatchBrown, 0.4), Tex::hay);
    int beams = standardMat(m, pal, pal.woodDark, Tex::bark);
    int chimney = standardMat(m, pal, pal.stone, Tex::stone);

    for (double x : stiltTops)
        m.limb(x, 52, -2, x <= 30 ? x - 1 : x + 1, 74, -2, 1.6, 1.4, beams); // splayed outward
    m.limb(30, 74, 4, 38, 52, 4, 1, 1, beams);
    m.poly(frontWall, 0, 0, 0.1, 1, planks);
    m.poly(sideWall, -1, 0.9, 0, 0.5, planks);
    // The roofs, at 4 and 3, lie ahead of the walls, at 0 and -1, so the eaves cover the wall
    // tops.
    m.poly(frontRoof, 4, -0.3, -0.7, 0.8, thatch);
    m.poly(sideRoof, 3, 0.8, -0.4, 0.5, thatch);
    m.limb(40, 22, 2, 42, 6, 2, 2.4, 2.0, chimney);

    bool mirrored = m.mirror;
    RGBA woodDark = pal.woodDark;
    out.paint = [mirrored, woodDark](Canvas& canvas) {
        auto X = [mirrored](int x) { return column(mirrored, x); };
        for (int y = windowY - 3; y <= windowY + 3; ++y) {
            for (int i = windowX - 3; i <= windowX + 3; ++i) {
                int dx = i - windowX, dy = y - windowY;
                // Under 10 keeps (3, 0) and (2, 2) but drops (3, 1), giving a round pane 7 pixels
                // across.
                if (dx * dx + dy * dy < 10)
                    storePixel(canvas, X(i), y, dx + dy < -1 ? hutGlint : lampLight);
            }
        }
        canvas.vline(X(windowX), windowY - 3, 7, woodDark);
        // A run is drawn from its left end, which after mirroring is the old right end: columns 15
        // to 21 become 38 to 44. The door block below follows the same rule.
        canvas.hline(mirrored ? X(windowX + 3) : windowX - 3, windowY, 7, woodDark);
        storeBlock(canvas, mirrored ? X(36) : 30, 44, 7, 12, hutDoor);
        canvas.vline(X(33), 44, 12, woodDark);
        // The outline follows the model's material, not painted pixels, so the puffs get none of
        // their own.
        for (PropArt::Point p : smokePuffs)
            canvas.set(X(p.x), p.y, smoke);
    };
    return out;
}

PropArt witchHut(Draw& draw)
{
    Sculpted sculpted = witchHutModel(draw);
    PropArt art = finished(sculpted, draw, 0.8);
    art.glow = { { column(sculpted.model->mirror, windowX), windowY } };
    return art;
}

}
