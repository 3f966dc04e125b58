/*
 * Checks that set cells are grouped into regions by shared edges, numbered in the order a scan
 * from the top row finds them. Tests draw the grid as text; each cell's label is the index of its
 * region, or none.
 */
#include "core/SideView/Regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dioravel {
namespace {

// Rows of '#' (set) and '.' (clear).
Regions regionsOf(const std::vector<std::string>& rows)
{
    std::vector<std::uint8_t> set;
    for (const auto& row : rows) {
        for (char c : row)
            set.push_back(c == '#');
    }
    return Regions::find(set, int(rows.front().size()), int(rows.size()));
}

TEST(Regions, FourConnectedInScanOrder)
{
    Regions regions = regionsOf({
        "..##.",
        "#..#.",
        "#...#",
        ".#..#",
    });
    ASSERT_EQ(regions.regions.size(), 4u);
    const auto& top = regions.regions[0];
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.bottom, 1);
    EXPECT_EQ(top.left, 2);
    EXPECT_EQ(top.right, 3);
    EXPECT_EQ(top.cells, 3);
    EXPECT_EQ(regions.regions[1].cells, 2); // the left pair; the cell below-right only touches a corner
    EXPECT_EQ(regions.regions[2].left, 4);
    EXPECT_EQ(regions.regions[3].top, 3);
    EXPECT_EQ(regions.label[0], Regions::none);
    // Index 5 is row 1, column 0 in a grid five wide: the first cell of the left pair, region 1.
    EXPECT_EQ(regions.label[5], 1);
}

TEST(Regions, AGridOfTheWrongSizeHasNone)
{
    std::vector<std::uint8_t> set(5, 1);
    Regions regions = Regions::find(set, 2, 2);
    EXPECT_TRUE(regions.regions.empty());
    EXPECT_TRUE(regions.label.empty());
}

}
}
