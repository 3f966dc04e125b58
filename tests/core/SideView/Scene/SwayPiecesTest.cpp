/*
 * Checks how a picture's plants are cut into strips that can sway. The tests paint plants in flat
 * colours on a clear picture, pass it to SwayCut::cut and compare what comes back: the components
 * found, the pieces with their places in the atlas, and the erased picture that keeps what does
 * not move. Rows count downwards from the top, so a plant's stem has its highest row numbers. The
 * last test fills a cut by hand to reach the phase formula alone.
 */
#include "core/SideView/Scene/SwayPieces.h"

#include "PictureFixtures.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using test::paint;

constexpr int width = 64;
// erasedRows scans this many rows, so the pictures given to it have to be at least this tall.
constexpr int height = 48;

Image swayPicture()
{
    return Image::blank(width, height);
}

// Rows of the picture that were cut out (fully transparent now) in column x.
std::vector<int> erasedRows(const SwayCut& cut, const Image& original, int x)
{
    std::vector<int> rows;
    for (int row = 0; row < height; ++row) {
        // Both alphas count: clear rows above a plant are clear in the two pictures and were not
        // cut.
        if (original.pixel(x, row)[3] != 0 && cut.erased.pixel(x, row)[3] == 0)
            rows.push_back(row);
    }
    return rows;
}

TEST(SwayPieces, OnlyTallGreenPlantsSwayAboveTheirStem)
{
    struct Case {
        const char* what;
        int plantHeight;
        test::Rgba colour;
        std::vector<int> swayingRows; // of a plant standing on row 40
    };
    const Case cases[] = {
        { "six rows are too short", 6, test::leafGreen, {} },
        { "seven rows sway in the top four", 7, test::leafGreen, { 34, 35, 36, 37 } },
        { "brown does not sway", 12, test::barkBrown, {} },
        { "alpha 128 takes no part", 12, { 40, 200, 60, 128 }, {} },
        { "alpha 129 takes part", 7, { 20, 100, 30, 129 }, { 34, 35, 36, 37 } },
    };
    for (const auto& c : cases) {
        Image front = swayPicture();
        // The last painted row is 40 whatever the height: seven rows start at 41 - 7 = 34 and
        // cover 34...40, of which the lowest three stay as the stem.
        paint(front, 10, 41 - c.plantHeight, 1, c.plantHeight, c.colour);
        SwayCut cut = SwayCut::cut(front);
        EXPECT_EQ(cut.pieces.empty(), c.swayingRows.empty()) << c.what;
        if (!cut.pieces.empty()) {
            EXPECT_EQ(erasedRows(cut, front, 10), c.swayingRows) << c.what;
        }
    }
}

// Ten rows are tall enough to sway, so the even split of five green and five brown is what holds
// the plant still. It still counts as a component.
TEST(SwayPieces, APlantExactlyHalfGreenStaysPut)
{
    Image front = swayPicture();
    paint(front, 10, 20, 1, 5, test::leafGreen);
    paint(front, 10, 25, 1, 5, test::barkBrown);
    SwayCut cut = SwayCut::cut(front);
    EXPECT_TRUE(cut.pieces.empty());
    EXPECT_EQ(cut.components, 1);
}

TEST(SwayPieces, PlantsTouchingByACornerAreApart)
{
    Image corner = swayPicture();
    paint(corner, 10, 10, 2, 10, test::leafGreen);
    paint(corner, 12, 20, 2, 10, test::leafGreen);
    EXPECT_EQ(SwayCut::cut(corner).components, 2);

    // Both blocks now have column 11, in rows 19 and 20, and that shared side joins them.
    Image edge = swayPicture();
    paint(edge, 10, 10, 2, 10, test::leafGreen);
    paint(edge, 11, 20, 2, 10, test::leafGreen);
    EXPECT_EQ(SwayCut::cut(edge).components, 1);
}

TEST(SwayPieces, StripsMoveIntoTheAtlasAndLeaveTheirPlaceClear)
{
    Image front = swayPicture();
    paint(front, 5, 10, 3, 20, test::leafGreen); // rows 10...29, cut row 29 - 8 = 21
    paint(front, 20, 40, 8, 4, test::barkBrown);
    SwayCut cut = SwayCut::cut(front);
    ASSERT_FALSE(cut.pieces.empty());
    EXPECT_EQ(cut.pass.band, 4);
    EXPECT_FALSE(cut.pass.grouped);
    EXPECT_EQ(cut.atlas.width, SwayCut::minAtlasWidth);
    EXPECT_EQ(cut.components, 2);
    EXPECT_EQ(cut.summary(), "sway: 2 blobs, 4 nodes, 4 px bands");

    // Rows 10...21 sway, in the four-row bands 8-11, 12-15, 16-19 and 20-23.
    ASSERT_EQ(cut.pieces.size(), 4u);
    for (const auto& piece : cut.pieces) {
        for (int row = piece.minRow; row <= piece.maxRow; ++row) {
            for (int x = piece.minX; x <= piece.maxX; ++x) {
                const std::uint8_t* moved = cut.atlas.pixel(piece.atlasX + x - piece.minX, piece.atlasY + row - piece.minRow);
                EXPECT_EQ(moved[1], test::leafGreen.g);
                EXPECT_EQ(cut.erased.pixel(x, row)[3], 0);
            }
        }
    }
    EXPECT_EQ(cut.erased.pixel(5, 22)[1], test::leafGreen.g);
    EXPECT_EQ(cut.erased.pixel(20, 40)[0], test::barkBrown.r);
    EXPECT_EQ(cut.pieces.front().minRow, 10);
    // Rows 10 and 11 stand 19 and 18 rows above the bottom row 29, out of 19 at the plant's top,
    // so their mean weight is 18.5 / 19, about 0.974.
    EXPECT_DOUBLE_EQ(cut.pieces.front().weightSum / cut.pieces.front().pixels, (19 + 18) / 2.0 / 19);
}

TEST(SwayPieces, TooManyStripsTryCoarserPasses)
{
    // 151 separate plants of 8 rows, each giving two 4-row strips: 302 pieces ungrouped.
    Image front = Image::blank(2 * 151, 16);
    for (int i = 0; i < 151; ++i)
        paint(front, 2 * i, 8, 1, 8, test::leafGreen);
    SwayCut cut = SwayCut::cut(front);
    EXPECT_TRUE(cut.pass.grouped);
    EXPECT_EQ(cut.pass.band, 4);
    EXPECT_LE(cut.pieces.size(), SwayCut::maxPieces);

    // Wider than the atlas: the atlas takes the widest piece's width.
    Image wide = Image::blank(1100, 16);
    paint(wide, 0, 4, 1100, 12, test::leafGreen);
    SwayCut wideCut = SwayCut::cut(wide);
    EXPECT_EQ(wideCut.atlas.width, 1100);
}

TEST(SwayPieces, PhasesSpreadOverGroupsOrLabels)
{
    SwayCut cut;
    SwayCut::Piece piece;
    piece.group = 3;
    cut.pass = { 4, true };
    EXPECT_DOUBLE_EQ(cut.phase(piece), 3 * 2 * 3.141592653589793 * 0.125);
    cut.pass = { 4, false };
    // 3 * 2654435761 = 7963307283 leaves 612 modulo 6283, a phase of 0.612.
    EXPECT_DOUBLE_EQ(cut.phase(piece), double((3ull * 2654435761ull) % 6283) / 1000);
    // The product needs 64 bits here, and the largest remainder, 6282, keeps the phase below
    // 6.283.
    piece.group = 2147483646;
    EXPECT_LT(cut.phase(piece), 6.283);
}

}
}
