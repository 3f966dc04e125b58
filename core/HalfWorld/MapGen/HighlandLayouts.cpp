/*
 * Builds two layouts of high terraces cut by water: a pass with a stream near the east edge, and a
 * canyon with a wavy river and a bridge. In both, a few column offsets place the terraces, roads,
 * slots and start, so related pieces shift together when an offset changes.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

#include <cmath>

namespace dioravel::Skeletons {

namespace {

constexpr int highFace = 4;

}

void Builder::mountainPass()
{
    const int W = map.cols;
    const int H = map.rows;
    int a = N(9);
    int b = a + 18; // the pass column
    terrace(0, 0, W, 7, highFace, { { b, 3 } });
    int westDepth = N(3) + 8;
    // The west block ends at column a + 11 and the east one begins at a + 27, which leaves a gap
    // of 15 columns for the pass road.
    terrace(0, 11, a + 12, westDepth, highFace, {});
    int eastDepth = N(4) + 6;
    terrace(a + 27, 11, W - a - 27, eastDepth, highFace, {});
    road({ { b + 1.5, 2 }, { b + 1.5, 11 }, { b + 3.5, 16 }, { b + 1.0, 22 }, { b + 4.0, 27 }, { b + 2.0, double(H) } }, 1.0, true);
    road({ { b + 1.5, 4 }, { b - 8.0, 3 }, { 6, 4 } }, 0.8, true);

    // The stream starts only on low ground; its second tile is written whatever it was.
    for (int r = 0; r < H; ++r) {
        // The offset stays within -1 to 1: row 0 gives column W - 5, row 9 gives W - 4.
        int j = W - 5 + int(std::round(std::sin(r / 6.0) * 1.2)); // half away from zero
        if (!tileIs(j, r, Tile::lower))
            continue;
        map.fill(j, r, 2, 1, Tile::water);
    }

    addSlot(PropSlot::Role::centerpiece, b + 7, 4.2);
    // The two gates stand 2.5 tiles to either side of b + 2, flanking the road.
    addSlot(PropSlot::Role::gate, b - 0.5, 12.6);
    addSlot(PropSlot::Role::gate, b + 4.5, 12.6);
    addSlot(PropSlot::Role::terrace, 6, 15);
    addSlot(PropSlot::Role::terrace, W - 7, 14);
    pathSlots(6);
    shoreSlots(2);
    start(a + 20, 16);
}

void Builder::canyon()
{
    const int W = map.cols;
    const int H = map.rows;
    terrace(0, 0, W, 6, highFace, {});
    int a = N(5);
    int s = roll(3, a + 8);
    terrace(0, 10, a + 12, 5, highFace, { { s, 2 } });
    int w = N(5) + 10;
    // Runs past the east edge; the part outside is skipped.
    terrace(W - w, 10, 14, 4, highFace, { { W - 7, 2 } });

    for (int c = 0; c < W; ++c) {
        int o = int(std::round(std::sin(c * 0.125) * 1.4)); // half away from zero
        map.fill(c, o + 23, 1, 2, Tile::water);
    }
    int f = N(11);
    // Needs the river in place. Column f + 18 alone decides which rows become bridge, and both
    // columns are then written.
    for (int r = 0; r < H; ++r) {
        if (tileIs(f + 18, r, Tile::water))
            map.fill(f + 18, r, 2, 1, Tile::bridge);
    }
    road({ { f + 19.0, 18 }, { f + 19.0, double(H) } }, 0.8, true);
    road({ { 4, 19 }, { f + 19.0, 19 }, { W - 4.0, 18 } }, 0.8, true);

    addSlot(PropSlot::Role::centerpiece, f + 24, 20);
    addSlot(PropSlot::Role::terrace, 6, 12);
    addSlot(PropSlot::Role::terrace, W - 6, 12);
    shoreSlots(4);
    pathSlots(6);
    // Row 20 lies on the road and north of row 22, the highest the river reaches.
    start(f + 19, 20);
}

}
