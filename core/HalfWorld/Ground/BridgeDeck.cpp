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
    // A night world's grade keeps little but blue, which warm wood lacks: its planks are moonlit,
    // half weathered grey, so that they read like the stone quay beside them.
    const bool moonlit = map.theme.spec.time == "night";
    const auto lit = [&](RGBA wood, RGBA stone) { return moonlit ? wood.mix(stone, 0.5) : wood; };
    for (int y = y0; y < y0 + T; ++y) {
        for (int x = x0; x < x0 + T; ++x) {
            int side = across ? y - y0 : x - x0;
            int along = across ? x : y;
            RGBA colour;
            if (side == 0 || side == T - 1)
                colour = lit(palette.woodDark, palette.stoneDark);
            else if (side == 1)
                colour = lit(palette.woodTop, palette.stoneTop);
            else if (along % plankWidth == plankWidth - 1)
                colour = lit(palette.woodDark, palette.stoneDark);
            else
                colour = (along / plankWidth) % 2 == 0 ? lit(palette.woodLight, palette.stoneLight) : lit(palette.wood, palette.stone);
            if (GroundPaint::hash(x, y, 107) < 0.06)
                colour = colour.scaled(0.9);
            canvas.set(x, y, colour);
        }
    }
}

}
