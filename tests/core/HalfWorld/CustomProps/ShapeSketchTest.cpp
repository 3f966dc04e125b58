/*
 * Replies of shape lines are parsed into a Sketch and checked pixel by pixel: material, tone,
 * part, normal and detail flag. Most tests go through marked, which wraps one shape in a size line
 * and returns the set of painted pixels, so that two spellings of a shape can be compared
 * directly. Others parse a whole reply to look at stacking order or at limits on size, number
 * range and work. They share one material table, which makes material indices comparable between
 * sketches.
 */
#include "core/HalfWorld/CustomProps/ShapeSketch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <set>

namespace dioravel {
namespace {

// Built once on first use and kept for the whole run, so the parser and the expectations look
// names up in the same table.
const PropMaterials& shapeMaterials()
{
    static const PropMaterials m { Palette {} };
    return m;
}

// An unknown name throws from at, which fails the test instead of comparing against a made-up
// index.
int material(const char* name) { return shapeMaterials().index.at(name); }

// Nine shapes follow the size line and are numbered 0 to 8 from the top. The tests below rely on
// these numbers, so a new line in the middle shifts the expected parts.
constexpr const char* well = "size 30 34\n"
                             "line 2 wood 5,30 5,8\n"
                             "line 2 wood 24,30 24,8\n"
                             "poly wood 1,10 15,1 28,10 28,12 1,12\n"
                             "poly wood:dark 4,12 26,12 24,14 6,14\n"
                             "rect 3 20 24 13 stone\n"
                             "ellipse 15 20 12 4 stone:light\n"
                             "ellipse 15 20 9 2 water:dark\n"
                             "line 1 bark 15,12 15,19\n"
                             "rect 13 17 4 3 wood";

// The pixels a reply of one shape on a 30 x 34 canvas marks, as (x, y).
std::set<std::pair<int, int>> marked(const std::string& shape, int w = 30, int h = 34)
{
    std::optional<Sketch> s = ShapeSketch::parse("size " + std::to_string(w) + " " + std::to_string(h) + "\n" + shape, shapeMaterials());
    std::set<std::pair<int, int>> out;
    // A refused reply and a sketch with no painted pixel both give an empty set, so a test that
    // must tell them apart calls parse itself.
    if (!s)
        return out;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            if (s->mat[s->at(x, y)] >= 0)
                out.insert({ x, y });
        }
    }
    return out;
}

std::set<std::pair<int, int>> column(int x, int from, int to)
{
    std::set<std::pair<int, int>> out;
    for (int y = from; y <= to; ++y)
        out.insert({ x, y });
    return out;
}

TEST(ShapeSketch, TheWellExample)
{
    std::optional<Sketch> s = ShapeSketch::parse(well, shapeMaterials());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 30);
    EXPECT_EQ(s->h, 34);
    ASSERT_EQ(s->partOrder.size(), 9u);
    for (auto [part, order] : s->partOrder)
        EXPECT_EQ(part, order);
    // Part -1 belongs to pixels that no shape painted. Finding all of 0 to 8 shows that no shape
    // is completely hidden by later ones.
    std::set<int> parts(s->part.begin(), s->part.end());
    EXPECT_EQ(parts, (std::set<int> { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
    // Later shapes paint over earlier ones: the water lies on the stone rim.
    std::size_t middle = s->at(15, 20);
    // The two shapes after the water miss this pixel: the bark line ends at row 18 and the last
    // rect covers rows 17 to 19. The ":dark" suffix becomes tone -1.
    EXPECT_EQ(s->mat[middle], material("water"));
    EXPECT_EQ(s->tone[middle], -1);
    EXPECT_EQ(s->part[middle], 6);
    EXPECT_TRUE(s->normal[middle]);
    // Polygons leave no normal.
    EXPECT_EQ(s->part[s->at(15, 5)], 2);
    EXPECT_FALSE(s->normal[s->at(15, 5)]);
}

TEST(ShapeSketch, SizeLines)
{
    struct Case {
        const char* reply;
        int w, h; // 0: no sketch
    };
    // Each side is clamped to 8 to 128, so 4 x 200 becomes 8 x 128. With two size lines the later
    // one wins: 12 x -3 gives 12 x 8. A fraction, a comma or an integer too large to read makes
    // the size line fail, and with it the sketch.
    const std::vector<Case> cases {
        { "size 4 200\ndot 1 1 red", 8, 128 },
        { "size 30.5 34\ndot 1 1 red", 0, 0 },
        { "size 30,34\ndot 1 1 red", 0, 0 },
        { "size 30 34", 0, 0 }, // no shape
        { "dot 1 1 red\nsize 20 10", 20, 10 }, // a shape before the size line still counts
        { "size 20 10\nsize +12 -3\ndot 1 1 red", 12, 8 },
        { "size 99999999999999999999 10\ndot 1 1 red", 0, 0 },
        { "SIZE 16 16 extra\r\nDOT 1 1 RED", 16, 16 },
        { "", 0, 0 },
    };
    for (const Case& c : cases) {
        std::optional<Sketch> s = ShapeSketch::parse(c.reply, shapeMaterials());
        EXPECT_EQ(s ? s->w : 0, c.w) << c.reply;
        EXPECT_EQ(s ? s->h : 0, c.h) << c.reply;
    }
}

TEST(ShapeSketch, Ellipses)
{
    // "ellipse 15 20 12 4": rx 12.35, ry 4.35 about (15.5, 20.5), stone with tone +1.
    std::optional<Sketch> s = ShapeSketch::parse("size 30 34\nellipse 15 20 12 4 stone:light", shapeMaterials());
    ASSERT_TRUE(s);
    for (int y = 0; y < 34; ++y) {
        for (int x = 0; x < 30; ++x) {
            // A pixel counts when its centre lies in the ellipse. On row 20, x = 3 gives dx = -12
            // / 12.35, about -0.97, and is inside; x = 2 gives about -1.05 and is outside.
            double dx = (x + 0.5 - 15.5) / 12.35, dy = (y + 0.5 - 20.5) / 4.35;
            ASSERT_EQ(s->mat[s->at(x, y)] >= 0, dx * dx + dy * dy <= 1) << x << "," << y;
        }
    }
    EXPECT_EQ(s->mat[s->at(15, 20)], material("stone"));
    EXPECT_EQ(s->tone[s->at(15, 20)], 1);
    Normal centre = *s->normal[s->at(15, 20)];
    EXPECT_NEAR(centre.z, 1, 1e-6);
    EXPECT_LT(s->normal[s->at(3, 20)]->x, -0.5); // the left rim faces left

    // A circle of radius 3.35, and commas among the first four tokens.
    EXPECT_EQ(marked("circle 5 5 3 red").size(), 37u);
    EXPECT_EQ(marked("ellipse 15,20 12 4 stone"), marked("circle 15 20 12 stone"));
    EXPECT_EQ(marked("ellipse 5 5 3 3 red # eye"), marked("ellipse 5 5 3 3 red // eye"));
    EXPECT_EQ(marked("ELLIPSE 5 5 3 3 RED"), marked("ellipse 5 5 3 3 red"));
    // Two numbers give a centre but no radius, so nothing is drawn.
    EXPECT_TRUE(marked("ellipse 5 5 red").empty());
}

TEST(ShapeSketch, Rectangles)
{
    std::optional<Sketch> s = ShapeSketch::parse("size 30 34\nrect 3 20 24 13 stone\nrect 0 0 2 9 wood", shapeMaterials());
    ASSERT_TRUE(s);
    // The normal is dereferenced unchecked, so ask only for pixels that one of the two rectangles
    // has painted.
    auto n = [&](int x, int y) { return *s->normal[s->at(x, y)]; };
    // Bevel 3 on the big rectangle: three columns lean left, the middle faces out.
    EXPECT_LT(n(5, 26).x, 0);
    EXPECT_EQ(n(6, 26).x, 0);
    EXPECT_GT(n(24, 26).x, 0);
    EXPECT_EQ(n(23, 26).x, 0);
    EXPECT_LT(n(10, 22).y, 0);
    EXPECT_EQ(n(10, 23).y, 0);
    EXPECT_GT(n(10, 30).y, 0);
    // Bevel 1 on the narrow one: its left column leans left, its right column right.
    EXPECT_LT(n(0, 4).x, 0);
    EXPECT_GT(n(1, 4).x, 0);
    // Row 4 is the middle of nine, so y adds no tilt. A slope of 0.55 against a depth of 1, scaled
    // to unit length, gives about -0.482.
    EXPECT_FLOAT_EQ(n(0, 4).x, float(-0.55 / std::sqrt(0.55 * 0.55 + 1)));
    EXPECT_TRUE(marked("rect 1 2 3 red").empty());
    // The rectangle spans -5 to 1 both ways, and the 2 x 2 corner on the canvas remains.
    EXPECT_EQ(marked("rect -5 -5 7 7 red").size(), 4u);
}

TEST(ShapeSketch, PolygonsLinesAndDots)
{
    EXPECT_TRUE(marked("poly wood").empty());
    EXPECT_TRUE(marked("poly wood 1,1 5,5").empty());
    // The pixel centres inside the triangle are those with x + y at most 3, in rows of 4, 3, 2 and
    // 1.
    EXPECT_EQ(marked("tri red 0,0 4,0 0,4").size(), 10u);
    // A spike thinner than a pixel is kept by the outline.
    EXPECT_FALSE(marked("poly red 10,2 10.2,20 10.4,2").empty());
    // Two columns each: 4 and 5 of rows 7 to 30, and 14 and 15 of rows 12 to 18.
    std::set<std::pair<int, int>> posts = column(4, 7, 30), bark = column(14, 12, 18);
    posts.merge(column(5, 7, 30));
    bark.merge(column(15, 12, 18));
    EXPECT_EQ(marked("line 2 wood 5,30 5,8"), posts);
    EXPECT_EQ(marked("line 1 bark 15,12 15,19"), bark);
    EXPECT_TRUE(marked("line 1 red 4,4").empty());
    EXPECT_TRUE(marked("line x red 4,4 8,8").empty());
    // A dot wants its two numbers as separate tokens, unlike the ellipse above, which accepts
    // "15,20". A fractional place just below zero still lands in column 0.
    EXPECT_TRUE(marked("dot 3,4 red").empty());
    EXPECT_EQ(marked("dot -0.5 2 red"), (std::set<std::pair<int, int>> { { 0, 2 } }));

    std::optional<Sketch> s = ShapeSketch::parse("size 10 10\nellipse 5 5 3 3 red\nrect 4 4 3 3 blue\ndot 5 5 black", shapeMaterials());
    ASSERT_TRUE(s);
    // All three shapes cover this pixel and the dot, drawn last, owns it. Only the dot sets the
    // detail flag; the rectangle's corner next to it stays without.
    std::size_t i = s->at(5, 5);
    EXPECT_EQ(s->mat[i], material("black"));
    EXPECT_TRUE(s->detail[i]);
    EXPECT_EQ(s->part[i], 2);
    EXPECT_EQ(s->mat[s->at(4, 4)], material("blue"));
    EXPECT_FALSE(s->detail[s->at(4, 4)]);
}

TEST(ShapeSketch, ShapesOutsideOrFailingTheirRules)
{
    // A shape that fails still uses up its number: the ellipse in fourth place gets 3 although the
    // rect and the polygon before it left no entry.
    std::optional<Sketch> s = ShapeSketch::parse("size 10 10\ndot 50 50 red\nrect 1 2 red\npoly red 0,20 5,30 9,25\nellipse 40 40 2 red", shapeMaterials());
    ASSERT_TRUE(s);
    // A dot or ellipse off the canvas still takes its stacking key; a failed rect or a polygon
    // whose rows all lie outside does not.
    EXPECT_EQ(s->partOrder, (std::map<int, int> { { 0, 0 }, { 3, 3 } }));
}

TEST(ShapeSketch, OnlyNumbersBeyondTheIntegerRangeSkipTheirShape)
{
    const std::vector<const char*> shapes {
        "circle 5 5 inf red",
        "ellipse nan 5 3 3 red",
        "rect 0 0 1e300 1e300 red",
        "line 2 red 1,1 -1e308,5",
        "dot 1e20 1 red",
    };
    for (const char* shape : shapes) {
        // The size line is good, so a sketch must come back with all 20 x 20 = 400 pixels blank.
        // One bad shape does not cost the reply.
        std::optional<Sketch> s = ShapeSketch::parse(std::string("size 20 20\n") + shape, shapeMaterials());
        ASSERT_TRUE(s) << shape;
        EXPECT_TRUE(s->partOrder.empty()) << shape;
        EXPECT_EQ(std::ranges::count(s->mat, -1), 400) << shape;
    }
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(ShapeSketch, FarAndLongShapesAreClippedToTheCanvas)
{
    struct Case {
        std::string shape;
        std::string same; // a plain shape that marks the same pixels
    };
    // Extents must be clipped before they become loop bounds or integers. For example 9e18 fits a
    // signed 64-bit integer, which ends near 9.22e18, but x + w = 1.8e19 does not. The off-canvas
    // dot serves as the shape that marks nothing.
    const Case cases[] = {
        { "rect -2000000 0 2000010 5 red", "rect 0 0 10 5 red" },
        { "ellipse 5 5 1e12 1e12 red", "rect 0 0 20 20 red" },
        { "poly red -1e15,-1e15 1e15,-1e15 0,1e15", "rect 0 0 20 20 red" },
        { "line 1e9 red 1,1 5,5", "rect 0 0 20 20 red" },
        { "line 2 red -1e9,5 1e9,5", "line 2 red -5,5 25,5" },
        { "rect 9e18 0 9e18 5 red", "dot 30 30 red" },
        // Points past the 256th still count.
        { "poly red " + repeated("0,0 ", 300) + "19,0 0,19", "poly red 0,0 19,0 0,19" },
        { "line 2 red " + repeated("2,2 ", 300) + "17,17", "line 2 red 2,2 17,17" },
        // Numbers of any length read.
        { "rect " + std::string(70, '0') + "3 0 4 4 red", "rect 3 0 4 4 red" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(marked(c.shape, 20, 20), marked(c.same, 20, 20)) << c.shape.substr(0, 60);
    // The comparison above would also pass if both sides were empty, so this one is counted: 10
    // columns by 5 rows.
    EXPECT_EQ(marked("rect -2000000 0 2000010 5 red", 20, 20).size(), 50u);

    // Off the canvas, however far, a shape still takes its stacking key.
    std::optional<Sketch> s = ShapeSketch::parse("size 20 20\ndot 2000000 3 red\nrect -9e18 0 5 5 red", shapeMaterials());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->partOrder, (std::map<int, int> { { 0, 0 }, { 1, 1 } }));

    std::optional<Sketch> padded = ShapeSketch::parse("size +" + std::string(30, '0') + "20 20\ndot 1 1 red", shapeMaterials());
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->w, 20);
}

TEST(ShapeSketch, PaintingStopsAtItsWorkBound)
{
    std::string reply = "size 128 128\n";
    // Each rectangle paints 128 x 128 = 16384 pixels, about 32.8 million for all 2000. The test
    // leaves the exact bound open and asks that more than 100 rectangles are drawn, but not all.
    for (int i = 0; i < 2000; ++i)
        reply += "rect 0 0 128 128 " + std::string(i % 2 ? "red" : "blue") + "\n";
    std::optional<Sketch> s = ShapeSketch::parse(reply, shapeMaterials());
    ASSERT_TRUE(s);
    EXPECT_LT(s->partOrder.size(), 2000u);
    EXPECT_GT(s->partOrder.size(), 100u);

    // A line whose pixels times segments alone pass the bound is not drawn.
    std::optional<Sketch> zigzag = ShapeSketch::parse("size 128 128\nline 4 red " + repeated("0,0 127,127 ", 200), shapeMaterials());
    ASSERT_TRUE(zigzag);
    EXPECT_TRUE(zigzag->partOrder.empty());
}

TEST(ShapeSketch, NumbersAndPoints)
{
    // Commas and words are skipped and the rest comes back in order: 10, -3, 4.5, 2, 16, inf.
    // Infinity passes through here, so refusing it is left to the code that draws the shapes.
    ShapeSketch::Tokens t { "line", "1e1", ",", "-3", "4.5", "+2", "0x10", "red", "inf" };
    std::vector<double> n = ShapeSketch::nums(t, 1, t.size());
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0], 10);
    EXPECT_EQ(n[4], 16);
    EXPECT_TRUE(std::isinf(n[5]));
    // Numbers pair up from the front, and an odd one at the end is dropped.
    auto p = ShapeSketch::points({ 1, 2, 3, 4, 5 });
    EXPECT_EQ(p, (std::vector<std::pair<double, double>> { { 1, 2 }, { 3, 4 } }));
    EXPECT_TRUE(ShapeSketch::points({ 1 }).empty());
}

}
}
