/*
 * Checks how pictures are scaled to fit a square of a given side, both in one call and by feeding
 * a BoxFit piece by piece. The first test pins down sizes and pixel values for shrinking,
 * enlarging and empty input. The second uses the one-call result as the reference for pixels added
 * out of order.
 */
#include "platform/image/BoxFit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace dioravel;

namespace {

// Gives uneven but repeatable pixels. Taking colours modulo alpha + 1 keeps each one at or below
// its alpha, as premultiplied pixels require; at alpha 0 the modulus is 1 and the colours are 0.
Image speckled(int width, int height)
{
    Image image = Image::blank(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        auto alpha = std::uint8_t(i * 2654435761u >> 13);
        image.pixels[i + 3] = alpha;
        for (int k = 0; k < 3; ++k)
            image.pixels[i + std::size_t(k)] = std::uint8_t((i * 40503u >> (3 + k)) % (alpha + 1u));
    }
    return image;
}

}

TEST(BoxFit, PicturesAreFittedInProportionByTheMeanOfWhatEachPixelCovers)
{
    // A 4 x 2 picture: left half opaque white, right half clear.
    Image picture = Image::blank(4, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            for (int k = 0; k < 4; ++k)
                picture.pixel(x, y)[k] = 255;
        }
    }
    // Each fitted pixel covers a 2x2 block, so the left one averages only opaque white and the
    // right one only clear pixels.
    Image fitted = BoxFit::fit(picture, 2);
    ASSERT_EQ(fitted.width, 2);
    ASSERT_EQ(fitted.height, 1);
    EXPECT_EQ(fitted.pixel(0, 0)[3], 255);
    EXPECT_EQ(fitted.pixel(1, 0)[3], 0);

    // In proportion the width would be 10 * 128 / 1000 = 1.28, which becomes 1.
    Image tall = BoxFit::fit(Image::blank(10, 1000), 128);
    EXPECT_EQ(tall.width, 1);
    EXPECT_EQ(tall.height, 128);
    EXPECT_TRUE(BoxFit::fit(Image {}, 128).empty());

    // Enlarged, each pixel repeats the one under it.
    Image small = speckled(3, 2);
    // The height is 2 * 7 / 3 = 4.67, rounded to 5. Column 6 then repeats source column 6 * 3 / 7
    // = 2.
    Image large = BoxFit::fit(small, 7);
    ASSERT_EQ((BoxFit::Sides { large.width, large.height }), (BoxFit::Sides { 7, 5 }));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(0, std::memcmp(large.pixel(x, y), small.pixel(x * 3 / 7, y * 2 / 5), 4)) << x << "," << y;
}

// A decoder gives rows in its own order and an interlaced picture a pass at a time, every
// other pixel or every eighth: gathered so, the picture fits exactly as it does whole.
TEST(BoxFit, PixelsGivenInAnyOrderAndStrideFitAsTheWholePicture)
{
    struct Case {
        int width;
        int height;
        int side;
    };
    for (Case test : { Case { 37, 23, 10 }, Case { 8, 300, 16 }, Case { 5, 3, 11 }, Case { 1, 1, 4 } }) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        Image image = speckled(test.width, test.height);
        BoxFit::Sides target = BoxFit::fitted({ test.width, test.height }, test.side);
        BoxFit box({ test.width, test.height }, target);
        std::vector<std::uint8_t> row;
        // Three passes take every third pixel from columns 0, 1 and 2, with rows from the bottom
        // up, so each pixel is added exactly once. In the picture of width 1, the later passes add
        // rows with a count of 0.
        for (int start = 0; start < 3; ++start) {
            for (int y = test.height - 1; y >= 0; --y) {
                row.clear();
                int count = 0;
                for (int x = start; x < test.width; x += 3, ++count)
                    row.insert(row.end(), image.pixel(x, y), image.pixel(x, y) + 4);
                box.add(y, row.data(), count, start, 3);
            }
        }
        EXPECT_EQ(box.result(), BoxFit::fit(image, test.side));
    }
}
