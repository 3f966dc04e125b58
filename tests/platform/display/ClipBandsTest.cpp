/*
 * Checks that ClipBands::band turns arbitrary boxes into an ordered, minimal set of bands covering
 * the same pixels inside a 40 x 30 area. Both tests pass their input and result to expectBandsOf,
 * which compares painted pixels and then the order and merging of the bands. The first test adds
 * exact counts for hand-made layouts, and the second feeds in pseudo-random boxes.
 */
#include "platform/display/x11/ClipBands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace dioravel;

namespace {

constexpr PixelBox within { 0, 0, 40, 30 };

std::vector<bool> covered(const std::vector<PixelBox>& boxes)
{
    // One flag per pixel, row by row: with a width of 40, pixel (3, 2) is flag 83. The index needs
    // no offset because the area starts at 0, 0.
    std::vector<bool> pixels(std::size_t(within.area()), false);
    for (const PixelBox& box : boxes) {
        PixelBox part = box.intersected(within);
        for (int y = part.top; y < part.bottom; ++y)
            for (int x = part.left; x < part.right; ++x)
                pixels[std::size_t(y * within.width() + x)] = true;
    }
    return pixels;
}

// What the server asks of a YX-banded clip, and that the bands cover just the boxes' pixels.
void expectBandsOf(const std::vector<PixelBox>& boxes, const std::vector<PixelBox>& bands)
{
    EXPECT_EQ(covered(bands), covered(boxes));
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const PixelBox& band = bands[k];
        EXPECT_FALSE(band.isEmpty()) << k;
        EXPECT_EQ(band.intersected(within), band) << k;
        if (k == 0)
            continue;
        const PixelBox& before = bands[k - 1];
        if (band.top == before.top) {
            EXPECT_EQ(band.bottom, before.bottom) << k;
            // Strictly greater, since two boxes that touch on the same rows should have been
            // joined into one.
            EXPECT_GT(band.left, before.right) << "touching or out of order at " << k;
        } else {
            // Equal is allowed here: a band may start on the row where the previous one ended.
            EXPECT_GE(band.top, before.bottom) << "bands overlap at " << k;
        }
    }
    // Touching bands of the same columns would be one band.
    struct Band {
        int top;
        int bottom;
        std::vector<std::pair<int, int>> columns;
    };
    // Boxes sharing a top form one row of columns; the checks above have already compared their
    // bottoms.
    std::vector<Band> rows;
    for (const PixelBox& band : bands) {
        if (rows.empty() || rows.back().top != band.top)
            rows.push_back({ band.top, band.bottom, {} });
        rows.back().columns.emplace_back(band.left, band.right);
    }
    for (std::size_t k = 1; k < rows.size(); ++k) {
        if (rows[k].top == rows[k - 1].bottom) {
            EXPECT_NE(rows[k].columns, rows[k - 1].columns)
                << "bands from rows " << rows[k - 1].top << " and " << rows[k].top << " could be one";
        }
    }
}

}

TEST(ClipBands, CoverTheBoxesInBandedOrder)
{
    struct Case {
        std::string name;
        std::vector<PixelBox> boxes;
        std::size_t bands;
    };
    // The staggered pair gives 4: one box on rows 0 to 5, two on rows 5 to 10 and one on rows 10
    // to 15.
    const std::vector<Case> cases {
        { "nothing", {}, 0 },
        { "one box", { { 2, 3, 10, 8 } }, 1 },
        { "outside or empty", { { 50, 0, 60, 10 }, { 5, 5, 5, 9 }, { -9, -9, -1, -1 } }, 0 },
        { "clipped to the picture", { { -5, 25, 8, 40 } }, 1 },
        { "side by side, touching", { { 0, 0, 5, 5 }, { 5, 0, 9, 5 } }, 1 },
        { "stacked, same columns", { { 3, 0, 9, 4 }, { 3, 4, 9, 7 }, { 3, 7, 9, 20 } }, 1 },
        { "apart on the same rows", { { 0, 2, 4, 6 }, { 10, 2, 14, 6 } }, 2 },
        { "staggered", { { 0, 0, 4, 10 }, { 10, 5, 14, 15 } }, 4 },
        { "overlapping", { { 0, 0, 20, 20 }, { 10, 10, 30, 25 } }, 3 },
        { "given in any order", { { 10, 20, 12, 22 }, { 0, 0, 2, 2 }, { 5, 10, 8, 12 } }, 3 },
    };
    // The same vector serves each case in turn, so band has to replace what the previous case left
    // in it.
    std::vector<PixelBox> bands;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipBands::band(c.boxes, within, bands);
        expectBandsOf(c.boxes, bands);
        EXPECT_EQ(bands.size(), c.bands);
    }
}

TEST(ClipBands, ScatteredBoxesOfAFrame)
{
    std::mt19937 random(7);
    // Reaches past the area on each side, so some boxes are cut at an edge or fall outside it
    // altogether.
    std::uniform_int_distribution<int> place(-4, 42);
    std::uniform_int_distribution<int> side(1, 12);
    std::vector<PixelBox> bands;
    for (int round = 0; round < 200; ++round) {
        std::vector<PixelBox> boxes(std::size_t(1 + round % 24));
        for (PixelBox& box : boxes) {
            box.left = place(random);
            box.top = place(random);
            box.right = box.left + side(random);
            box.bottom = box.top + side(random);
        }
        ClipBands::band(boxes, within, bands);
        SCOPED_TRACE(round);
        expectBandsOf(boxes, bands);
        // Stops at the first bad round, so that its trace isn't buried under later failures.
        if (HasFailure())
            return;
    }
}
