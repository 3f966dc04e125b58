/*
 * Checks the way from a premultiplied image to a buffer of straight colours and back, and the
 * nearest-pixel stretching used for other sizes. PixelBuffer::make divides the alpha out, tests
 * edit or read the buffer's bytes, and makeImage multiplies the alpha in again for a new image.
 */
#include "core/SideView/PixelBuffer.h"
#include "core/SideView/ImageScaling.h"

#include <gtest/gtest.h>

#include <array>

namespace dioravel {
namespace {

using PixelBytes = std::array<std::uint8_t, 4>;

Image onePixel(PixelBytes p)
{
    return Image { 1, 1, { p[0], p[1], p[2], p[3] } };
}

PixelBytes at(const std::uint8_t* p)
{
    return { p[0], p[1], p[2], p[3] };
}

TEST(PixelBuffer, ConvertsAlphaBothWays)
{
    struct Case {
        PixelBytes premultiplied;
        PixelBytes straight;
        PixelBytes backAgain;
    };
    for (auto c : {
             // Dividing rounds to nearest and multiplying rounds down, so a round trip can lose
             // one: 100 * 255 / 128 = 199.2 gives 199, then 199 * 128 / 255 = 99.9 gives 99.
             Case { { 100, 50, 25, 128 }, { 199, 100, 50, 128 }, { 99, 50, 25, 128 } },
             Case { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
             Case { { 12, 200, 7, 255 }, { 12, 200, 7, 255 }, { 12, 200, 7, 255 } },
             Case { { 9, 9, 9, 3 }, { 255, 255, 255, 3 }, { 3, 3, 3, 3 } }, // channels above alpha saturate
         }) {
        auto buffer = PixelBuffer::make(onePixel(c.premultiplied));
        ASSERT_TRUE(buffer);
        EXPECT_EQ(at(buffer->pixel(0, 0)), c.straight);
        EXPECT_EQ(at(buffer->makeImage().pixel(0, 0)), c.backAgain);
        EXPECT_EQ(at(buffer->pixel(0, 0)), c.straight); // makeImage leaves the buffer alone
    }
}

TEST(PixelBuffer, ColourWrittenIntoTransparentPixelComesOutBlack)
{
    auto buffer = PixelBuffer::make(Image::blank(2, 1));
    ASSERT_TRUE(buffer);
    auto* p = buffer->pixel(1, 0);
    p[0] = 200;
    p[1] = 100;
    // The pixel's alpha is still 0, and multiplying by it wipes out the 200 and 100.
    EXPECT_EQ(at(buffer->makeImage().pixel(1, 0)), (PixelBytes { 0, 0, 0, 0 }));
}

TEST(PixelBuffer, SizesAreCheckedAndStretchedNearest)
{
    EXPECT_FALSE(PixelBuffer::make(Image::blank(4, 4), 0, 4));
    EXPECT_FALSE(PixelBuffer::make(Image::blank(4, 4), 4, -1));
    EXPECT_FALSE(PixelBuffer::make(Image::blank(4, 4), 1'000'000'000, 1'000'000'000));

    auto image = Image::blank(200, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x)
            *image.pixel(x, y) = std::uint8_t(x), image.pixel(x, y)[1] = std::uint8_t(y), image.pixel(x, y)[3] = 255;
    }
    auto half = PixelBuffer::make(image, 100, 50);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 100);
    EXPECT_EQ(half->height, 50);
    // Centres are scaled, not corners: (10 + 0.5) * 2 = 21 and (20 + 0.5) * 2 = 41, where corners
    // would give 20 and 40.
    EXPECT_EQ(at(half->pixel(10, 20)), (PixelBytes { 21, 41, 0, 255 })); // the source pixel under the centre
}

TEST(ImageScaling, DoublesWithHardEdgesAndSqueezes)
{
    auto source = Image::blank(2, 1);
    source.pixel(0, 0)[0] = 10;
    source.pixel(1, 0)[0] = 20;
    auto doubled = ImageScaling::stretchNearest(source, 4, 2);
    std::array<int, 4> reds {};
    for (int x = 0; x < 4; ++x)
        reds[std::size_t(x)] = doubled.pixel(x, 1)[0];
    EXPECT_EQ(reds, (std::array<int, 4> { 10, 10, 20, 20 }));

    auto wide = Image::blank(900, 1);
    for (int x = 0; x < 900; ++x)
        wide.pixel(x, 0)[0] = std::uint8_t(x % 251);
    // The last column must not run past the source: 895.5 * 900 / 896 = 899.5 picks 899. The
    // remainder by 251 fits a byte and differs between neighbours, so a slip of one column shows.
    auto squeezed = ImageScaling::stretchNearest(wide, 896, 1);
    EXPECT_EQ(squeezed.width, 896);
    EXPECT_EQ(squeezed.pixel(895, 0)[0], 899 % 251);
    EXPECT_EQ(squeezed.pixel(0, 0)[0], 0);
}

}
}
