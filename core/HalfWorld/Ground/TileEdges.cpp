// Where two tile kinds meet: quay lips and wet lips at water, stone rims on terrace sides, stair
// railings on walls, and shadows at the foot of walls and beside stairs.

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include <optional>

namespace dioravel {

namespace {

using GroundPaint::hash;

// Dresses the borders between a tile and its neighbours, after the tiles themselves are painted.
// edges looks at the tiles to the left, right and above, then lets the tile's own kind choose
// between rims, railings and shadows. Generated maps skip the shore lips, the wet lips and the
// side rims and keep the railings and shadows. Some strokes land outside the tile, such as a
// railing's top line and icicles, so neighbours painted later would cover them.
constexpr double shadeAmount = 0.3;

void shadeRun(Canvas& canvas, int x, int y, int n, const PaintContext& paint)
{
    for (int i = 0; i < n; ++i)
        darken(canvas, x + i, y, shadeAmount, paint);
}

// A neighbour beyond the map is empty and equals no kind, so the map's border gets no edge.
bool is(std::optional<Tile> tile, Tile kind) { return tile == kind; }

}

void GroundRenderer::edges(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    const int x = c * T;
    const int y = r * T;
    const Tile t = at(c, r);
    const std::optional<Tile> left = map.tileAt(c - 1, r);
    const std::optional<Tile> right = map.tileAt(c + 1, r);
    const std::optional<Tile> above = map.tileAt(c, r - 1);

    // Stands before the switch so that kinds which return at once, such as bridges, still get
    // their lip at water.
    if (!generated() && t != Tile::water) {
        if (is(left, Tile::water))
            shoreLip(canvas, x, y, -1);
        if (is(right, Tile::water))
            shoreLip(canvas, x + T - 1, y, +1);
    }

    auto sideRims = [&] {
        if (generated())
            return;
        // Each pair holds a neighbour and the leftmost column of the strip on that side, so both
        // sides are drawn from left to right.
        for (auto [neighbour, first] : { std::pair { right, x + T - 4 }, std::pair { left, x } }) {
            if (!is(neighbour, Tile::lower))
                continue;
            for (int yy = y; yy < y + T; ++yy) {
                bool joint = yy % 16 == 0;
                canvas.set(first, yy, palette.edge);
                canvas.set(first + 1, yy, joint ? palette.stoneDark : palette.capTop);
                canvas.set(first + 2, yy, joint ? palette.stoneDark : palette.cap);
                canvas.set(first + 3, yy, palette.edge);
            }
        }
    };

    switch (t) {
    case Tile::water:
    case Tile::cliff:
    case Tile::waterfall:
    case Tile::bridge:
        return;
    case Tile::upper:
        sideRims();
        return;
    case Tile::face: {
        sideRims();
        const RGBA rail[5] = { palette.edge, palette.capTop, palette.cap, palette.cap.scaled(0.9), palette.edge };
        for (auto [neighbour, first] : { std::pair { right, x + T - 5 }, std::pair { left, x } }) {
            if (!is(neighbour, Tile::stairs))
                continue;
            for (int yy = y; yy < y + T; ++yy) {
                for (int i = 0; i < 5; ++i)
                    canvas.set(first + i, yy, rail[i]);
            }
            // Only the topmost wall tile closes the railing; on the tiles below it the posts run
            // straight on.
            if (!is(above, Tile::face)) {
                canvas.hline(first, y - 1, 5, palette.edge);
                canvas.hline(first + 1, y, 3, palette.stoneTop);
            }
        }
        return;
    }
    case Tile::stairs: {
        if (!is(left, Tile::face))
            return;
        // Lets the shadow narrow across two stair tiles instead of starting afresh in the second.
        // With 16-pixel tiles the first goes from 9 pixels wide to 6, and the second from 5 to 2.
        int top = is(above, Tile::stairs) ? y - T : y;
        for (int yy = y; yy < y + T; ++yy) {
            int d = yy - top;
            shadeRun(canvas, x, yy, d >= 32 ? 2 : 9 - d / 4, paint);
        }
        return;
    }
    case Tile::lower:
        break;
    }

    // The wet lip replaces the shadows below, hence the return; on generated maps the tile goes on
    // to them.
    if (is(above, Tile::water) || is(above, Tile::bridge)) {
        if (!generated()) {
            const RGBA wet = palette.seaLight.mix(palette.iceShine, 0.4);
            for (int xx = x; xx < x + T; ++xx) {
                int d = 2 + int(2 * hash(xx / 3, r, 105)); // truncated: 2 or 3
                for (int i = 0; i < d; ++i)
                    canvas.set(xx, y + i, i == 0 ? wet : i == 1 ? palette.stoneLight
                                                                : palette.stone);
                darken(canvas, xx, y + d, 0.15, paint);
            }
            return;
        }
    }
    if (is(above, Tile::face)) {
        for (int xx = x; xx < x + T; ++xx) {
            // Hashing column pairs makes the shadow's lower edge step in blocks two pixels wide.
            int n = hash(xx / 2, r, 51) < 0.35 ? 7 : 6;
            for (int i = 0; i < n; ++i)
                darken(canvas, xx, y + i, shadeAmount, paint);
        }
    }
    if (is(left, Tile::upper) || is(left, Tile::face)) {
        for (int yy = y; yy < y + T; ++yy)
            shadeRun(canvas, x, yy, hash(c, yy / 2, 52) < 0.35 ? 6 : 5, paint);
        return;
    }
    // The wall ends up and to the left, so just a corner of shadow reaches this tile: 5 pixels
    // wide for two rows, then 4, then 3.
    if (is(map.tileAt(c - 1, r - 1), Tile::face) && !is(above, Tile::face)) {
        for (int yy = y; yy < y + 6; ++yy)
            shadeRun(canvas, x, yy, 5 - (yy - y) / 2, paint);
    }
}

// x is the tile's outermost column and facing points to the water, -1 for left and +1 for right.
// The lip grows inwards against it and icicles grow outwards along it: at x = 32 facing left, the
// lip starts at 32 and goes right, while icicles start at 31 and go left.
void GroundRenderer::shoreLip(Canvas& canvas, int x, int y, int facing) const
{
    const Palette& palette = paint.palette;
    const int T = map.tile;
    if (T == 0)
        return;
    for (int yy = y; yy < y + T; ++yy) {
        // Hashed once per three rows, so the inner edge wavers in short steps rather than row by
        // row.
        int width = 4 + int(2 * hash(x, yy / 3, 102)); // truncated: 4 or 5
        for (int i = 0; i < width; ++i) {
            RGBA colour = i == 0 ? palette.edge : i == 1 ? palette.stoneDark
                : i < width - 1                          ? palette.capTop
                                                         : palette.cap;
            canvas.set(x - facing * i, yy, colour);
        }
        if (snowy() && hash(x, yy, 103) < 0.25) {
            int length = 2 + int(3 * hash(x, yy, 104)); // truncated: 2 to 4
            for (int j = 1; j <= length; ++j)
                canvas.set(x + facing * j, yy, j == length ? palette.icicleDark : palette.icicle);
        }
    }
}

}
