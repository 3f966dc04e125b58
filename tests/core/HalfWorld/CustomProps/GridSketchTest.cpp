/*
 * Checks how text replies become sketches: a legend gives each character a material and tone, grid
 * rows place those characters, and cells end up with material, tone, part and detail values.
 * GridSketch::parse handles coloured grids, while parseSilhouette and silhouetteSketch handle
 * shapes without colours. Each test passes a literal or generated reply straight to these
 * functions and reads cells through Sketch::at, which takes column then row. The material table is
 * shared by the parse tests; silhouette sketches are checked against the table they carry
 * themselves.
 */
#include "core/HalfWorld/CustomProps/GridSketch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

// Built on first use and kept for the whole run, so returning a reference is sound and indices
// looked up in one test fit the sketches of another.
const PropMaterials& materials()
{
    static const PropMaterials m { Palette {} };
    return m;
}

// Ten rows of sixteen characters. The last row has no newline, so cases that append something must
// add their own.
const std::string wellRows = "..bbbbbbbbbbbb..\n"
                             ".bbbbbbbbbbbbbb.\n"
                             "...b........b...\n"
                             "...b........b...\n"
                             "..SSSSSSSSSSSS..\n"
                             ".SSwwwwwwwwwwSS.\n"
                             ".sSSSSSSSSSSSSs.\n"
                             ".ssssssssssssss.\n"
                             ".ssssssssssssss.\n"
                             ".ssssssssssssss.";
const std::string wellLegend = "s stone\nS stone:light\nw water:dark\nb wood\n";

// Counts the cells of each part and skips negative part numbers, which mark cells without a part.
// In the well, 112 of 160 cells are counted and the 48 dots are left out.
std::map<int, int> partCounts(const Sketch& s)
{
    std::map<int, int> counts;
    for (int p : s.part) {
        if (p >= 0)
            ++counts[p];
    }
    return counts;
}

TEST(GridSketch, TheWellExample)
{
    std::optional<Sketch> s = GridSketch::parse("legend\n" + wellLegend + "grid\n" + wellRows, materials(), false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 16);
    EXPECT_EQ(s->h, 10);
    // Parts are numbered by first appearance in the grid, not by legend order: b comes first and
    // gets 0, then S, w and s, although the legend begins with s. For b the rows add 12 + 14 + 2 +
    // 2 = 30.
    EXPECT_EQ(partCounts(*s), (std::map<int, int> { { 0, 30 }, { 1, 28 }, { 2, 10 }, { 3, 44 } }));
    // A part's order is its negated cell count, so larger parts sort first: s with 44 cells comes
    // before w with 10.
    EXPECT_EQ(s->partOrder, (std::map<int, int> { { 0, -30 }, { 1, -28 }, { 2, -10 }, { 3, -44 } }));
    // The smallest part, the water, has 10 cells, which is too many for a detail.
    EXPECT_EQ(std::ranges::count(s->detail, 1), 0);
    std::size_t water = s->at(5, 5);
    EXPECT_EQ(s->mat[water], materials().index.at("water"));
    EXPECT_EQ(s->tone[water], -1);
    EXPECT_EQ(s->tone[s->at(4, 4)], 1);
    EXPECT_TRUE(std::ranges::none_of(s->normal, [](const auto& n) { return n.has_value(); }));
}

// Tells legend lines, rows and chatter apart. Before a grid line a row must be long enough and use
// known characters; after it each line is taken as it stands.
TEST(GridSketch, ReplyShapes)
{
    struct Case {
        const char* name;
        std::string reply;
        bool partial;
        int w, h; // 0: no sketch
    };
    const std::string fenced = "```\n" + wellLegend + wellRows + "\n```";
    // The closing remark in the "after grid" case is 33 characters long, so it sets the width
    // although none of its text was meant as a row. The two "bbbbbb" cases differ only in the
    // partial flag: two rows are too few while a reply is still growing, but enough once it is
    // finished.
    const std::vector<Case> cases {
        { "without legend and grid lines the first row-like line starts the grid", wellLegend + wellRows, false, 16, 10 },
        { "fenced and indented", "```\n  legend\n\t" + wellLegend + "  grid\n   " + wellRows + "\n```", false, 16, 10 },
        { "a short would-be row is ignored before the grid", wellLegend + "sss\n" + wellRows, false, 16, 10 },
        { "a would-be row with an unknown character is ignored", wellLegend + "sssssxss\n" + wellRows, false, 16, 10 },
        { "after grid every line is a row and its length counts", "legend\nb wood\ngrid\nbbbb\nthat is all, a well with a roof!!", false, 33, 2 },
        { "no legend", "grid\nbbbbbb\nbbbbbb\nbbbbbb", false, 0, 0 },
        { "no rows", wellLegend, false, 0, 0 },
        { "partial with two rows", "legend\nb wood\ngrid\nbbbbbb\n......", true, 0, 0 },
        { "the same finished", "legend\nb wood\ngrid\nbbbbbb\n......", false, 6, 2 },
        { "rows without legend characters still count", "legend\nb wood\ngrid\n......\n......", false, 6, 2 },
    };
    for (const Case& c : cases) {
        std::optional<Sketch> s = GridSketch::parse(c.reply, materials(), c.partial);
        // A missing sketch reads as 0 by 0, so one comparison covers both outcomes.
        EXPECT_EQ(s ? s->w : 0, c.w) << c.name;
        EXPECT_EQ(s ? s->h : 0, c.h) << c.name;
    }
}

TEST(GridSketch, LegendEntries)
{
    // "ab stone" and ". stone" are no entries; two spaces still give one; a second legend line
    // returns to the legend.
    std::optional<Sketch> s = GridSketch::parse("legend\nab stone\n. stone\ns  wood:dark\ngrid\nssssss\nlegend\nq red\ngrid\nqqqqqq\naaaaaa", materials(), false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->h, 3);
    EXPECT_EQ(s->mat[s->at(0, 0)], materials().index.at("wood"));
    EXPECT_EQ(s->tone[s->at(0, 0)], -1);
    EXPECT_EQ(s->mat[s->at(0, 1)], materials().index.at("red"));
    // No legend entry exists for a, because "ab stone" was refused. The row still counts towards
    // the height, but its cells get no material.
    EXPECT_EQ(s->mat[s->at(0, 2)], -1);
    // Different characters are different parts even in one material.
    std::optional<Sketch> twins = GridSketch::parse("a wood\nb wood\nababab\nababab\nababab", materials(), false);
    ASSERT_TRUE(twins);
    EXPECT_NE(twins->part[0], twins->part[1]);
    EXPECT_EQ(twins->mat[0], twins->mat[1]);
}

// Fixes the limit for details between 3 and 4 cells of one part. The middle row is nine long, one
// more than its neighbours, which leaves room for four f.
TEST(GridSketch, SmallPartsAreDetails)
{
    std::optional<Sketch> s = GridSketch::parse("b wood\ne black\nf red\nbbbbbbbb\nbeeebffff\nbbbbbbbb", materials(), false);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->detail[s->at(1, 1)]); // 3 pixels of e
    EXPECT_FALSE(s->detail[s->at(5, 1)]); // 4 pixels of f
    EXPECT_FALSE(s->detail[s->at(0, 0)]);
}

TEST(GridSketch, LargeGridsAreCutAtSixtyFour)
{
    std::string reply = "legend\nx stone\ngrid\n";
    // Odd rows are filled and even ones empty, so row 63, the last one kept, has stone in its last
    // kept column.
    for (int r = 0; r < 70; ++r)
        reply += std::string(80, r % 2 ? 'x' : '.') + "\n";
    std::optional<Sketch> s = GridSketch::parse(reply, materials(), false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 64);
    EXPECT_EQ(s->h, 64);
    EXPECT_EQ(s->mat[s->at(63, 63)], materials().index.at("stone"));
}

// A line needs a dot or a hash to count as a row: "abcd" is dropped, while "a.b." is kept and its
// letters become hashes. Two usable rows are too few for a silhouette, the four below are enough.
TEST(GridSketch, Silhouettes)
{
    EXPECT_FALSE(GridSketch::parseSilhouette("size 20 30\n####\n..##\nabcd\n`###\n"));
    std::optional<std::vector<std::string>> rows = GridSketch::parseSilhouette("size 20 30\n```\n####\n ..## \nabcd\na.b.\n#..#\n```");
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::string> { "####", "..##", "#.#.", "#..#" }));

    Sketch s = GridSketch::silhouetteSketch({ "##########", "#.##########", "########", "..#######" }, Palette {});
    EXPECT_EQ(s.w, 12);
    EXPECT_EQ(s.h, 4);
    // The whole silhouette is one part of order 0, not the negated count that parse gives.
    EXPECT_EQ(s.partOrder, (std::map<int, int> { { 0, 0 } }));
    EXPECT_EQ(s.mat[s.at(0, 0)], s.materials.index.at("stone"));
    EXPECT_EQ(s.part[s.at(0, 0)], 0);
    EXPECT_EQ(s.mat[s.at(1, 1)], -1);
    EXPECT_EQ(s.mat[s.at(11, 0)], -1); // a short row leaves the rest empty
    EXPECT_EQ(s.mat[s.at(11, 1)], s.materials.index.at("stone"));

    // Not cut at the grid's 64.
    Sketch wide = GridSketch::silhouetteSketch(std::vector<std::string>(80, std::string(100, '#')), Palette {});
    EXPECT_EQ(wide.w, 100);
    EXPECT_EQ(wide.h, 80);
    EXPECT_EQ(wide.mat[wide.at(99, 79)], wide.materials.index.at("stone"));
}

TEST(GridSketch, HostileRepliesStayBounded)
{
    // Thousands of rows of wildly different lengths and unknown letters: cut to the bounds.
    std::string reply = "legend\nx stone\ngrid\n";
    for (int r = 0; r < 5000; ++r)
        reply += std::string(std::size_t(r * 37 % 3000), r % 3 ? 'x' : 'Q') + "\n";
    std::optional<Sketch> s = GridSketch::parse(reply, materials(), true);
    ASSERT_TRUE(s);
    EXPECT_LE(s->w, 64);
    EXPECT_LE(s->h, 64);
    std::vector<std::string> tall(5000, std::string(5000, '#'));
    Sketch silhouette = GridSketch::silhouetteSketch(tall, Palette {});
    // The full width survives, so whatever has to be cut to stay under the pixel limit must come
    // off the height.
    EXPECT_EQ(silhouette.w, 5000);
    EXPECT_LE(std::size_t(silhouette.w) * std::size_t(silhouette.h), GridSketch::maxSilhouettePixels);
}

}
}
