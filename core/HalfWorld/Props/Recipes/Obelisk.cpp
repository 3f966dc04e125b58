/*
 * Builds a tapering obelisk on a plinth, with a metal tip and two columns of carved marks. The
 * shaft's colour is settled first because the marks are a darker shade of it. obeliskModel places
 * front and side faces as separate polygons and stores a painter for the marks, and obelisk passes
 * the result to finished.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/SeededRNG.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr RGBA sandstone { 216, 180, 122, 255 };
constexpr double glyphShade = 0.55;
constexpr int firstGlyphRow = 18;
constexpr int glyphRowStep = 5;
// Eight rows from 18 in steps of 5 put the last mark at row 53. Marks are at most three pixels
// high, so it ends at 55, above the shaft's foot at 57.
constexpr int glyphRows = 8;
constexpr int glyphColumns[] = { 10, 13 };

constexpr Point shaftFront[] = { { 8, 14 }, { 16, 14 }, { 17, 57 }, { 7, 57 } };
// Shares the edge from (16, 14) to (17, 57) with the front face; changing one without the other
// would open a gap or an overlap.
constexpr Point shaftSide[] = { { 16, 14 }, { 18, 15 }, { 19, 57 }, { 17, 57 } };
constexpr Point tipFront[] = { { 8, 14 }, { 12, 5 }, { 16, 14 } };
constexpr Point tipSide[] = { { 12, 5 }, { 16, 14 }, { 18, 15 } };

RGBA shaftColour(const Draw& draw)
{
    // A requested material takes precedence over the seed's choice of stone.
    if (auto material = requestMaterial(draw))
        return *material;
    if (draw.seed & 1) // odd seeds of either sign
        return draw.pal.stoneLight;
    return draw.pal.stone.mix(sandstone, 0.5);
}

// One of four small carved marks with its top-left near (x, y).
void glyph(Canvas& canvas, int shape, int x, int y, RGBA ink)
{
    switch (shape) {
    case 0:
        canvas.vline(x, y, 3, ink);
        break;
    case 1:
        canvas.set(x, y, ink);
        canvas.set(x + 1, y, ink);
        canvas.set(x, y + 1, ink);
        canvas.set(x + 1, y + 1, ink);
        canvas.set(x + 1, y + 2, ink);
        break;
    case 2:
        // This mark starts one column left of x, so in column 10 it covers 9 to 11.
        canvas.hline(x - 1, y + 1, 3, ink);
        canvas.set(x, y, ink);
        break;
    // Takes shape 3, the last of the four values the painter passes.
    default:
        canvas.set(x, y, ink);
        canvas.set(x + 1, y + 1, ink);
        canvas.set(x, y + 2, ink);
        break;
    }
}

}

Sculpted obeliskModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(26, 70);
    Sculpt& m = *out.model;
    RGBA shaft = shaftColour(draw);
    int shaftMat = standardMat(m, pal, shaft, Tex::stone);
    int masonry = plinthMat(m, pal);
    int cap = standardMat(m, pal, pal.emblem, Tex::metal);

    plinth(m, masonry, 4, 58, 18, 7);
    m.poly(shaftFront, 0, 0, 0.1, 1, shaftMat);
    m.poly(shaftSide, -1, 1, 0, 0.35, shaftMat);
    m.poly(tipFront, 1, -0.4, -0.6, 0.8, cap);
    m.poly(tipSide, 0, 0.8, -0.3, 0.5, cap);

    // The glyphs come from a generator of their own; a negative seed counts by its bit pattern.
    std::uint64_t glyphSeed = seedBits(draw.seed);
    RGBA ink = shaft.scaled(glyphShade);
    out.paint = [glyphSeed, ink](Canvas& canvas) {
        // Created inside the painter, so each run starts afresh and carves the same marks.
        SeededRNG glyphs(glyphSeed);
        // Shifting a 64-bit number right by 62 leaves its top two bits, a value from 0 to 3. The
        // 16 marks use one number each, left before right in every row, so changing the loop order
        // would change the pattern.
        for (int row = 0; row < glyphRows; ++row) {
            for (int column : glyphColumns)
                glyph(canvas, int(glyphs.next() >> 62), column, firstGlyphRow + glyphRowStep * row, ink);
        }
    };
    return out;
}

PropArt obelisk(Draw& draw)
{
    return finished(obeliskModel(draw), draw);
}

}
