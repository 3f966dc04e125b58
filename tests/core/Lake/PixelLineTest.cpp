/*
 * Checks how a chain of points becomes a small picture of square grid cells, and how a sprite
 * decides whether to make that picture again. The line tests call the renderer directly and read
 * single cells back through one helper, which turns grid rows, counted upward, into image rows,
 * counted downward. The sprite test keeps one sprite through a run of steps and compares its
 * texture with a fresh rendering, so a step depends on the state the one before it left.
 */
#include "core/Lake/PixelLine.h"
#include "core/Lake/LineSprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace dioravel;

namespace {

constexpr Color red { 1, 0, 0, 1 };
constexpr Color white { 1, 1, 1, 1 };

// The picture's pixel at grid cell (column, row), rows upward.
Pixel at(const PixelLine::Picture& picture, double pixel, Point origin, int column, int row)
{
    // The rect's corner lies a whole number of cells from the origin, so rounding only removes the
    // division's error. With pixel 4 and a corner at -20 the lowest column is -5, and column 0 is
    // read from x = 5. There is no bounds check here, so callers must name cells inside the
    // picture.
    int minColumn = int(std::lround((picture.rect.x - origin.x) / pixel));
    int minRow = int(std::lround((picture.rect.y - origin.y) / pixel));
    int x = column - minColumn;
    // Image row 0 is the top. With height 11 and a lowest row of -5, grid row 0 is read from y =
    // 11 - 1 - 5 = 5.
    int y = picture.image.height - 1 - (row - minRow);
    const std::uint8_t* p = picture.image.pixel(x, y);
    return { p[0], p[1], p[2], p[3] };
}

TEST(PixelLineTest, PictureSizeAndPlace)
{
    // With pixel 4 these points fall in cells (0, 0) and (1, 0). The picture adds five cells on
    // each side: 2 + 10 = 12 columns and 1 + 10 = 11 rows, hence a rect of 48 by 44 that starts at
    // -5 * 4 = -20. The margin is the same for the three brushes, and is there though no hook is
    // asked for.
    std::vector<Point> two { { 0.5, 0.5 }, { 4.6, 0.7 } };
    for (int brush : { 0, 1, 3 }) {
        auto picture = PixelLine::render(two, 4, { 0, 0 }, red, std::nullopt, brush);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->image.width, 12);
        EXPECT_EQ(picture->image.height, 11);
        EXPECT_EQ(picture->rect, (Rect { -20, -20, 48, 44 }));
    }
}

TEST(PixelLineTest, NothingToDraw)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The too-large case spans 2501 cells each way, over six million in all, and must be refused.
    // The last case has four points but only (1, 1) can be a cell, so points have to be counted
    // after the bad ones are dropped.
    struct Case {
        const char* name;
        std::vector<Point> points;
        double pixel;
    } cases[] = {
        { "one point", { { 1, 1 } }, 4 },
        { "no pixel", { { 1, 1 }, { 9, 9 } }, 0 },
        { "negative pixel", { { 1, 1 }, { 9, 9 } }, -2 },
        { "too many cells", { { 0, 0 }, { 2500, 2500 } }, 1 },
        { "one point left once the others are dropped", { { 1, 1 }, { nan, 2 }, { inf, 0 }, { 1e300, 0 } }, 4 },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(PixelLine::render(c.points, c.pixel, { 0, 0 }, red, white, 1)) << c.name;
}

TEST(PixelLineTest, PointsThatCannotBeCellsAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Point> clean { { 0, 0 }, { 20, 8 } };
    // The bad points sit between the good ones, so the line must join (0, 0) to (20, 8) directly
    // across them. Comparing the rect as well as the image shows that they do not stretch the
    // picture's bounds either.
    std::vector<Point> dirty { { 0, 0 }, { nan, 3 }, { 1e300, -1e300 }, { -std::numeric_limits<double>::infinity(), 0 }, { 20, 8 } };
    auto expected = PixelLine::render(clean, 2, { 0, 0 }, red, white, 1);
    auto got = PixelLine::render(dirty, 2, { 0, 0 }, red, white, 1);
    ASSERT_TRUE(expected && got);
    EXPECT_EQ(got->rect, expected->rect);
    EXPECT_EQ(got->image, expected->image);
}

TEST(PixelLineTest, LineBrushAndHookCells)
{
    const Point origin { 0, 0 };
    const double pixel = 1;
    std::vector<Point> points { { 0.5, 0.5 }, { 3.5, 0.5 } };
    // The line runs through cells (0, 0) to (3, 0). Alpha 0.9 is 229.5 of 255, cut to 229, and
    // green is 0.5 * 0.9 * 255 = 114.75, cut to 114 where rounding would give 115.
    auto picture = PixelLine::render(points, pixel, origin, { 1, 0.5, 0, 0.9 }, white, 2);
    ASSERT_TRUE(picture);
    // Colour bytes are premultiplied and cut toward zero.
    const Pixel line { 229, 114, 0, 229 };
    const Pixel hook { 255, 255, 255, 255 };
    const Pixel clear {};
    // The brush reaches one cell right of and one below each cell; never above or left.
    EXPECT_EQ(at(*picture, pixel, origin, 0, 0), line);
    EXPECT_EQ(at(*picture, pixel, origin, 4, 0), line);
    EXPECT_EQ(at(*picture, pixel, origin, 2, -1), line);
    EXPECT_EQ(at(*picture, pixel, origin, 0, 1), clear);
    EXPECT_EQ(at(*picture, pixel, origin, -1, 0), clear);
    // The hook hangs from the last cell: the last cell keeps the line's colour.
    EXPECT_EQ(at(*picture, pixel, origin, 3, 0), line);
    // Hook cells are offsets from the line's last cell, here (3, 0), so 3 is added to the column
    // and nothing to the row.
    for (auto [c, r] : PixelLine::hookCells)
        EXPECT_EQ(at(*picture, pixel, origin, 3 + c, r), hook) << c << "," << r;

    auto noHook = PixelLine::render(points, pixel, origin, red, std::nullopt, 1);
    ASSERT_TRUE(noHook);
    EXPECT_EQ(at(*noHook, pixel, origin, 3, -3), clear);
}

TEST(PixelLineTest, DiagonalSteps)
{
    // Bresenham from (0, 0) to (4, 2): one cell per column.
    std::vector<Point> points { { 0.5, 0.5 }, { 4.5, 2.5 } };
    auto picture = PixelLine::render(points, 1, { 0, 0 }, red, std::nullopt, 1);
    ASSERT_TRUE(picture);
    // The loops span the whole picture, five cells beyond the line on each side, so a stray cell
    // would be counted too.
    int drawn = 0;
    for (int c = -5; c <= 9; ++c)
        for (int r = -5; r <= 7; ++r)
            drawn += at(*picture, 1, { 0, 0 }, c, r).a > 0;
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(at(*picture, 1, { 0, 0 }, 2, 1).a, 255);
}

// A line sprite drawn from points makes its picture again only when the picture could differ:
// when a point passes into another cell or the look changes, and after a picture was shown
// over it; otherwise it keeps its texture, and the picture always is the points' picture.
TEST(LineSpriteTest, MakesAPictureOnlyWhenCellsOrLookChange)
{
    const PixelLine::Look look { 2, { 0, 0 }, red, std::nullopt, 1 };
    LineSprite sprite;
    std::vector<Point> points { { 1, 1 }, { 9, 5 } };
    // A failed ASSERT in this lambda returns from the lambda only, so the later steps still run
    // with whatever the sprite then holds.
    auto steps = [&](const char* name, std::vector<Point> moved, const PixelLine::Look& shown, bool newPicture) {
        TexturePtr before = sprite.node()->texture();
        sprite.show(moved, shown);
        EXPECT_EQ(sprite.node()->texture() != before, newPicture) << name;
        auto expected = PixelLine::render(moved, shown.pixel, shown.origin, shown.color, shown.hook, shown.brush);
        ASSERT_TRUE(expected) << name;
        EXPECT_EQ(sprite.node()->texture()->image(), expected->image) << name;
        EXPECT_EQ(sprite.node()->position(), (Point { expected->rect.x, expected->rect.y })) << name;
        EXPECT_FALSE(sprite.node()->isHidden()) << name;
    };
    steps("first", points, look, true);
    // With cells 2 wide, 1.9 and 1.2 stay in cell 0, 9.5 in column 4 and 5.9 in row 2, the same
    // cells as before.
    steps("moved within its cells", { { 1.9, 1.2 }, { 9.5, 5.9 } }, look, false);
    // 10.1 / 2 = 5.05 moves the end from column 4 to column 5.
    steps("an end in another cell", { { 1.9, 1.2 }, { 10.1, 5.9 } }, look, true);
    steps("a hook", { { 1.9, 1.2 }, { 10.1, 5.9 } }, { 2, { 0, 0 }, red, white, 1 }, true);
    steps("another grid", { { 1.9, 1.2 }, { 10.1, 5.9 } }, { 2, { 1, 0 }, red, white, 1 }, true);
    // A ready picture replaces the texture without going through points, so the points and look of
    // the last step no longer describe what is shown. The next step repeats them exactly and must
    // still make a new picture.
    sprite.show(PixelLine::render(std::vector<Point> { { 0, 0 }, { 30, 30 } }, 2, { 0, 0 }, red, std::nullopt, 1));
    steps("after a picture shown", { { 1.9, 1.2 }, { 10.1, 5.9 } }, { 2, { 1, 0 }, red, white, 1 }, true);
    // One point makes no line, so the node is hidden; the next drawable line has to bring it back.
    sprite.show(std::vector<Point> { { 1, 1 } }, look);
    EXPECT_TRUE(sprite.node()->isHidden()) << "one point";
    steps("shown again", points, look, true);
}

}
