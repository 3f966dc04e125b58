/*
 * Marks pixel boxes in a tile set and checks the tile boxes it hands back. Each case builds a
 * fresh set over its reach, marks its boxes, then asks once for the result. The number of boxes is
 * compared exactly, while their places are held to rules: whole tiles, nothing beyond the reach's
 * tiles, and no marked pixel left out.
 */
#include "platform/stage/ChangedTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace dioravel;

// The boxes hold every tile a marked pixel lies in, in whole tiles within the reach's tiles; tiles
// close along a row share a box, far ones do not, and a slanting edge takes several boxes rather
// than one over all of it.
TEST(ChangedTiles, BoxesHoldTheMarkedTilesInWholeTiles)
{
    constexpr int side = Damage::tileSide;
    struct Case {
        const char* name;
        PixelBox reach;
        std::vector<PixelBox> marks;
        std::size_t boxes;
    };
    std::vector<PixelBox> slant;
    // Each step goes one tile row down and six tiles right, so row 2 marks the pixel at (12 *
    // side, 2 * side). No two marks share a tile row, hence twelve boxes.
    for (int row = 0; row < 12; ++row)
        slant.push_back({ 6 * side * row, side * row, 6 * side * row + 1, side * row + 1 });
    const Case cases[] = {
        { "nothing", { 0, 0, 64, 64 }, {}, 0 },
        { "one pixel", { 0, 0, 64, 64 }, { { 5, 6, 6, 7 } }, 1 },
        { "left of and above the origin", { -30, -20, 10, 10 }, { { -3, -1, -2, 0 }, { -30, -20, -29, -19 } }, 2 },
        { "close along a row", { 0, 0, 128, 64 }, { { 1, 9, 2, 10 }, { 3 * side + 1, 9, 3 * side + 2, 10 } }, 1 },
        { "far along a row", { 0, 0, 128, 64 }, { { 1, 9, 2, 10 }, { 24 * side, 9, 24 * side + 1, 10 } }, 2 },
        { "a column", { 0, 0, 64, 64 }, { { 9, 0, 10, 64 } }, 1 },
        { "a slant", { 0, 0, 72 * side, 12 * side }, slant, 12 },
        { "past the reach", { 8, 8, 24, 24 }, { { 0, 0, 40, 40 } }, 1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ChangedTiles tiles(test.reach);
        for (const PixelBox& mark : test.marks)
            tiles.mark(mark);
        std::vector<PixelBox> boxes;
        tiles.boxes(boxes);
        EXPECT_EQ(boxes.size(), test.boxes);
        // Integer division truncates toward zero, so negative pixels need their own branch to
        // round down: pixel -1 gives -(side / side) = -1.
        auto tileOf = [](int pixel) { return pixel >= 0 ? pixel / side : -((side - 1 - pixel) / side); };
        // Right and bottom are exclusive, so the last pixel inside picks the last tile and one is
        // added to reach its far edge.
        PixelBox reachTiles { tileOf(test.reach.left) * side, tileOf(test.reach.top) * side, (tileOf(test.reach.right - 1) + 1) * side,
            (tileOf(test.reach.bottom - 1) + 1) * side };
        for (const PixelBox& box : boxes) {
            EXPECT_FALSE(box.isEmpty());
            EXPECT_TRUE(box.left % side == 0 && box.top % side == 0 && box.right % side == 0 && box.bottom % side == 0);
            EXPECT_EQ(box.intersected(reachTiles), box);
        }
        for (const PixelBox& mark : test.marks) {
            // Pixels marked outside the reach need no box: of the 0 to 40 mark in the last case,
            // only pixels 8 to 23 each way are looked for.
            PixelBox inside = mark.intersected(test.reach);
            for (int y = inside.top; y < inside.bottom; ++y) {
                for (int x = inside.left; x < inside.right; ++x) {
                    PixelBox pixel { x, y, x + 1, y + 1 };
                    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& box) { return box.intersects(pixel); }))
                        << x << "," << y;
                }
            }
        }
    }
}
