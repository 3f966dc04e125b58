// The wooden deck of a bridge tile: two beams along its edges and planks across its run.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

namespace dioravel {

void GroundRenderer::deck(Canvas& canvas, int c, int r) const
{
    constexpr int plankWidth = 4;
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x0 = c * T;
    const int y0 = r * T;
    // A lone tile, or one in a row of bridges, runs across; only a column of bridges runs down.
    const bool across = isAt(c - 1, r, Tile::bridge) || isAt(c + 1, r, Tile::bridge)
        || (!isAt(c, r - 1, Tile::bridge) && !isAt(c, r + 1, Tile::bridge));
    for (int y = y0; y < y0 + T; ++y) {
        for (int x = x0; x < x0 + T; ++x) {
            int side = across ? y - y0 : x - x0;
            int along = across ? x : y;
            RGBA colour;
            if (side == 0 || side == T - 1)
                colour = palette.woodDark;
            else if (side == 1)
                colour = palette.woodTop;
            else if (along % plankWidth == plankWidth - 1)
                colour = palette.woodDark;
            else
                colour = (along / plankWidth) % 2 == 0 ? palette.woodLight : palette.wood;
            if (GroundPaint::hash(x, y, 107) < 0.06)
                colour = colour.scaled(0.9);
            canvas.set(x, y, colour);
        }
    }
}

}
