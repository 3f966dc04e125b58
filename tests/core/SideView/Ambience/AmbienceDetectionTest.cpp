#include "core/SideView/Ambience/Ambience.h"

#include "tests/core/SideView/Ambience/AmbienceFixtures.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using test::fill;

constexpr int W = Ambience::planeWidth;
constexpr int H = Ambience::planeHeight;

Image plane() { return Image::blank(W, H); }

TEST(AmbienceDetect, EmptyPicturesGiveTheDefault)
{
    EXPECT_EQ(Ambience::detect(Image {}, plane(), "a snowy lake"), Ambience {});
    EXPECT_EQ(Ambience::detect(plane(), Image { 3, 3, {} }, ""), Ambience {});
}

TEST(AmbienceDetect, TransparentGroundIsAnyBiome)
{
    auto found = Ambience::detect(plane(), plane(), "");
    EXPECT_EQ(found.biome, "any");
    EXPECT_EQ(found.particles, std::vector<std::string> { "leaf" });
    EXPECT_TRUE(found.chimneys.empty() && found.water.empty() && found.flowers.empty());
}

TEST(AmbienceDetect, BiomeFromTheGroundColours)
{
    struct Case {
        const char* name;
        test::Rgb cover; // rows 412...511 (100 rows), the opaque ground below a band of water
        int coverRows; // of those rows, from the bottom
        int waterRows; // a 200-wide band of water above
        const char* description;
        const char* biome;
    };
    // 100 rows of 896 = 89600 opaque pixels.
    const Case cases[] = {
        { "just over a quarter white, with water", test::snowWhite, 26, 20, "", "arctic" },
        { "a quarter white", test::snowWhite, 25, 0, "", "forest" },
        { "just over 30% sand", test::sandYellow, 31, 0, "", "desert" },
        { "water over 2%", test::grey, 0, 10, "", "lake" },
        { "water at most 2%", test::grey, 0, 8, "", "forest" },
        { "description first", test::snowWhite, 50, 0, "a sleepy village", "village" },
    };
    for (const auto& c : cases) {
        auto ground = plane();
        fill(ground, 0, 412, W, 100, test::grey);
        fill(ground, 0, 512 - c.coverRows, W, c.coverRows, c.cover);
        // Water replaces grey in the top rows (opaque count unchanged).
        fill(ground, 0, 412, 200, c.waterRows, test::waterBlue);
        auto found = Ambience::detect(ground, plane(), c.description);
        EXPECT_EQ(found.biome, c.biome) << c.name;
    }
}

TEST(AmbienceDetect, WaterBlobsBecomeRectanglesInPlaneCoordinates)
{
    auto ground = plane();
    fill(ground, 0, 500, W, 12, test::grey);
    fill(ground, 100, 480, 15, 8, test::waterBlue); // too narrow
    fill(ground, 200, 480, 16, 8, test::waterBlue); // 16 x 8, but area 128
    fill(ground, 300, 470, 20, 11, test::waterBlue); // narrower than twice its height
    fill(ground, 400, 490, 39, 1, test::waterBlue); // area 39
    auto found = Ambience::detect(ground, plane(), "");
    EXPECT_EQ(found.water, (std::vector<Rect> { { 200, 24, 16, 8 } }));

    // 16 wide, 8 high, area exactly 40: a top row and a thin stem.
    auto thin = plane();
    fill(thin, 0, 500, W, 12, test::grey);
    fill(thin, 600, 400, 16, 2, test::waterBlue);
    fill(thin, 600, 402, 1, 6, test::waterBlue);
    fill(thin, 601, 407, 2, 1, test::waterBlue);
    EXPECT_EQ(Ambience::detect(thin, plane(), "").water, (std::vector<Rect> { { 600, 104, 16, 8 } }));
}

TEST(AmbienceDetect, KeepsTheSixLargestWaters)
{
    auto ground = plane();
    fill(ground, 0, 500, W, 12, test::grey);
    for (int i = 0; i < 7; ++i)
        fill(ground, 10 + i * 120, 300, 40 + i, 4, test::waterBlue); // widths 40...46
    auto found = Ambience::detect(ground, plane(), "");
    ASSERT_EQ(found.water.size(), 6u);
    EXPECT_EQ(found.water.front().width, 46);
    EXPECT_EQ(found.water.back().width, 41);
}

// A house 30 pixels wide whose flat roof's top row is roofTop, with a spire of the given width
// rising 5 rows above it at column spireX.
PixelBuffer house(int spireWidth, test::Rgb spire, int count = 1)
{
    auto image = Image::blank(400, 64);
    for (int i = 0; i < count; ++i) {
        int left = 10 + 60 * i;
        fill(image, left, 30, 30, 34, test::grey);
        fill(image, left + 10, 25, spireWidth, 5, spire);
    }
    return test::bufferOf(image);
}

TEST(AmbienceChimneys, SpiresOnRoofs)
{
    EXPECT_EQ(Ambience::findChimneys(house(1, test::grey)), (std::vector<Point> { { 20, 39 } }));
    EXPECT_EQ(Ambience::findChimneys(house(3, test::grey)), (std::vector<Point> { { 21, 39 } }));
    EXPECT_EQ(Ambience::findChimneys(house(6, test::grey)), (std::vector<Point> { { 22, 39 } }));
    EXPECT_TRUE(Ambience::findChimneys(house(1, test::meadowGreen)).empty()) << "a tree top";
    EXPECT_TRUE(Ambience::findChimneys(house(7, test::grey)).empty()) << "too wide";
    EXPECT_EQ(Ambience::findChimneys(house(1, test::grey, 5)).size(), 4u);
}

TEST(AmbienceChimneys, NeedsARoofOfTwelveToTwoHundred)
{
    struct Case {
        int roofWidth;
        bool chimney;
    };
    for (auto c : { Case { 11, false }, Case { 12, true }, Case { 200, true }, Case { 201, false } }) {
        auto image = Image::blank(400, 64);
        fill(image, 100, 30, c.roofWidth, 34, test::grey);
        fill(image, 105, 25, 1, 5, test::grey);
        EXPECT_EQ(Ambience::findChimneys(test::bufferOf(image)).size(), c.chimney ? 1u : 0u) << c.roofWidth;
    }
    // Near the bottom edge nothing counts.
    auto low = Image::blank(400, 64);
    fill(low, 100, 50, 30, 14, test::grey);
    fill(low, 105, 45, 1, 5, test::grey);
    EXPECT_TRUE(Ambience::findChimneys(test::bufferOf(low)).empty());
    EXPECT_TRUE(Ambience::findChimneys(test::bufferOf(Image::blank(2, 64))).empty());
    EXPECT_TRUE(Ambience::findChimneys(PixelBuffer { 400, 64, {} }).empty()) << "bytes missing";
}

TEST(AmbienceDetect, ChimneysMakeAVillage)
{
    auto ground = plane();
    fill(ground, 0, 480, W, 32, test::grey);
    fill(ground, 300, 440, 40, 40, test::grey);
    fill(ground, 310, 433, 2, 7, test::grey);
    auto found = Ambience::detect(ground, plane(), "");
    EXPECT_EQ(found.chimneys, (std::vector<Point> { { 310, 79 } }));
    EXPECT_EQ(found.biome, "village");
    EXPECT_EQ(found.particles, std::vector<std::string> { "leaf" });
}

// Flower pixels (single-pixel blobs) beside a leaf, on a 64 x 64 plane.
PixelBuffer flowerBed(std::initializer_list<std::pair<int, int>> flowers, test::Rgb colour = test::flowerPink)
{
    auto image = Image::blank(64, 64);
    fill(image, 0, 40, 64, 1, test::meadowGreen);
    for (auto [x, row] : flowers)
        fill(image, x, row, 1, 1, colour);
    return test::bufferOf(image);
}

TEST(AmbienceFlowers, NearbyBlobsMakeOneFlower)
{
    // Found in scan order: the upper blob first.
    std::array bed { flowerBed({ { 10, 39 }, { 12, 37 } }) };
    EXPECT_EQ(Ambience::findFlowers(bed, true), (std::vector<Point> { { 12, 26 } }));
    std::array apart { flowerBed({ { 10, 39 }, { 13, 37 } }) };
    EXPECT_EQ(Ambience::findFlowers(apart, true), (std::vector<Point> { { 10, 24 }, { 13, 26 } }));
    // The same flower in a second plane is found once.
    std::array twice { flowerBed({ { 10, 39 } }), flowerBed({ { 11, 39 } }) };
    EXPECT_EQ(Ambience::findFlowers(twice, true).size(), 1u);
    // A buffer short of its bytes is passed over.
    std::array broken { PixelBuffer { 64, 64, std::vector<std::uint8_t>(100) }, flowerBed({ { 10, 39 } }) };
    EXPECT_EQ(Ambience::findFlowers(broken, true).size(), 1u);
}

TEST(AmbienceFlowers, SmallColouredBlobsBesideLeaves)
{
    auto image = Image::blank(64, 64);
    fill(image, 0, 40, 64, 1, test::meadowGreen);
    fill(image, 2, 36, 6, 4, test::flowerPink); // 6 x 4, area 24: a flower
    fill(image, 12, 38, 7, 2, test::flowerPink); // 7 wide: too wide
    fill(image, 22, 10, 2, 2, test::flowerPink); // far from any leaf
    fill(image, 30, 36, 2, 2, test::flowerPink); // the leaf 3 rows below its lowest row
    fill(image, 40, 35, 2, 2, test::flowerPink); // 4 rows below: too far
    fill(image, 50, 38, 1, 1, { 140, 90, 220 }); // violet
    fill(image, 56, 38, 1, 1, { 200, 170, 60 }); // yellow is no flower
    std::array planes { test::bufferOf(image) };
    EXPECT_EQ(Ambience::findFlowers(planes, false), (std::vector<Point> { { 4, 26 }, { 30, 27 }, { 50, 25 } }));
}

TEST(AmbienceFlowers, WhiteOnlyWhenAllowed)
{
    std::array bed { flowerBed({ { 10, 39 } }, { 240, 240, 235 }) };
    EXPECT_EQ(Ambience::findFlowers(bed, true).size(), 1u);
    EXPECT_TRUE(Ambience::findFlowers(bed, false).empty());

    // In an arctic world white flowers are not looked for.
    auto ground = Image::blank(W, H);
    fill(ground, 0, 400, W, 112, test::snowWhite);
    fill(ground, 0, 398, W, 1, test::meadowGreen);
    fill(ground, 100, 396, 1, 1, { 250, 250, 250 });
    auto arctic = Ambience::detect(ground, Image::blank(W, H), "");
    EXPECT_EQ(arctic.biome, "arctic");
    EXPECT_TRUE(arctic.flowers.empty());
}

TEST(AmbienceFlowers, ThinnedToForty)
{
    auto bedOf = [](int count) {
        auto image = Image::blank(W, 64);
        fill(image, 0, 40, W, 1, test::meadowGreen);
        for (int i = 0; i < count; ++i)
            fill(image, 4 + i * 4, 38, 1, 1, test::flowerPink);
        return std::array { test::bufferOf(image) };
    };
    auto forty = Ambience::findFlowers(bedOf(40), true);
    EXPECT_EQ(forty.size(), 40u);
    EXPECT_EQ(Ambience::findFlowers(bedOf(41), true), forty) << "step 41 / 40 truncates to the first 40";
    auto thinned = Ambience::findFlowers(bedOf(81), true);
    ASSERT_EQ(thinned.size(), 40u);
    // Step 81 / 40 = 2.025: index truncate(k * step).
    EXPECT_EQ(thinned[20].x, 4 + 40 * 4);
    EXPECT_EQ(thinned[39].x, 4 + 78 * 4);
}

}
}
