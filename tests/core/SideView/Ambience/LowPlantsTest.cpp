/*
 * Checks addLowPlants, which takes a grey sway mask, the ground plane and flower points, and
 * returns the mask with a vertical ramp painted round each flower. Flowers are in plane
 * coordinates with y upwards, while pixels are addressed by rows from the top, so the expected
 * rows are flipped. Input that leads to no painting must return the mask unchanged.
 */
#include "core/SideView/Ambience/Ambience.h"

#include "tests/core/SideView/Ambience/AmbienceFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

Image greyMask(int width, int height, std::uint8_t value)
{
    auto mask = Image::blank(width, height);
    for (std::size_t i = 0; i < mask.pixels.size(); i += 4) {
        mask.pixels[i] = mask.pixels[i + 1] = mask.pixels[i + 2] = value;
        mask.pixels[i + 3] = 255;
    }
    return mask;
}

std::uint8_t at(const Image& mask, int x, int row) { return mask.pixel(x, row)[0]; }

TEST(AmbienceLowPlants, RampsFromFlowerHeadsToRootsWhereThePlaneIsOpaque)
{
    auto plane = Image::blank(896, 512);
    test::fill(plane, 0, 300, 896, 212, test::meadowGreen);
    // Opacity is judged by alpha, so a black column must sway like a green one.
    test::fill(plane, 101, 300, 1, 212, { 0, 0, 0 }); // still opaque
    plane.pixel(102, 400)[3] = 0; // a transparent hole
    auto mask = greyMask(896, 512, 0);
    // Three bytes are one pixel's red, green and blue. The ramp gives only 128 at row 401, so the
    // 200 already there must survive: the larger value wins.
    std::fill_n(mask.pixel(100, 401), 3, 200);
    std::vector<Point> flowers { { 100.7, 111.2 } }; // centre row 511 - 111 = 400, column 100

    auto swaying = Ambience::addLowPlants(mask, plane, flowers);
    ASSERT_EQ(swaying.width, 896);
    struct Case {
        int row;
        int value;
    };
    // v = round((400 + 6 - row) / 10 * 255), capped at 255.
    for (auto c : { Case { 395, 0 }, Case { 396, 255 }, Case { 397, 230 }, Case { 399, 179 }, Case { 400, 153 }, Case { 401, 128 },
             Case { 405, 26 }, Case { 406, 0 }, Case { 407, 0 } }) {
        // The ramp reaches three columns to each side of 100. Columns 101 and 102 have their own
        // checks below.
        for (int x : { 97, 100, 103 })
            EXPECT_EQ(at(swaying, x, c.row), x == 100 && c.row == 401 ? 200 : c.value) << x << "," << c.row;
    }
    EXPECT_EQ(at(swaying, 96, 400), 0);
    EXPECT_EQ(at(swaying, 104, 400), 0);
    EXPECT_EQ(at(swaying, 101, 400), 153) << "black is opaque too";
    EXPECT_EQ(at(swaying, 102, 400), 0) << "no sway where the plane is transparent";
    EXPECT_EQ(swaying.pixel(100, 400)[3], 255);
}

TEST(AmbienceLowPlants, ScalesFlowersToTheMaskSize)
{
    auto plane = Image::blank(896, 512);
    test::fill(plane, 0, 0, 896, 512, test::meadowGreen);
    std::vector<Point> flowers { { 448, 256 } };
    auto half = Ambience::addLowPlants(greyMask(448, 256, 0), plane, flowers);
    ASSERT_EQ(half.width, 448);
    // At half size the flower lands on column 224, height 128, so row 255 - 128 = 127. The centre
    // weight is again 6 / 10 * 255 = 153.
    EXPECT_EQ(at(half, 224, 255 - 128), 153);
}

TEST(AmbienceLowPlants, GivesTheMaskBackWhenNothingFits)
{
    auto plane = Image::blank(64, 64);
    test::fill(plane, 0, 0, 64, 64, test::meadowGreen);
    // A value of 30 tells the mask handed back from a blank one.
    auto mask = greyMask(64, 64, 30);
    std::vector<Point> flowers { { 10, 10 } };
    EXPECT_EQ(Ambience::addLowPlants(mask, plane, {}), mask);
    EXPECT_EQ(Ambience::addLowPlants(Image {}, plane, flowers), Image {});
    EXPECT_EQ(Ambience::addLowPlants(mask, Image {}, flowers), mask);
    Image broken { 64, 64, {} };
    EXPECT_EQ(Ambience::addLowPlants(broken, plane, flowers), broken);

    // Far-off or not-a-number flowers add nothing, and touch nothing outside the mask.
    std::vector<Point> wild { { -1e300, 1e300 }, { std::nan(""), 5 }, { 5000, -40 } };
    EXPECT_EQ(Ambience::addLowPlants(mask, plane, wild), mask);
}

}
}
