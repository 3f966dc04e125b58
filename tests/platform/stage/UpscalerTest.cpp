#include "platform/stage/Upscaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace dioravel;

namespace {

// Art whose every byte tells its pixel and channel apart.
Image numberedArt(int width, int height)
{
    Image art = Image::blank(width, height);
    for (std::size_t i = 0; i < art.pixels.size(); ++i)
        art.pixels[i] = std::uint8_t(i * 7 + i / 4);
    return art;
}

}

// Every device pixel of the region shows the art pixel ((i + shift) / zoom) as the order lays its
// bytes out, and no pixel outside the region is written: at each zoom, with and without a shift,
// in both orders, over regions that start and end inside art pixels and run past the target.
TEST(Upscaler, EachDevicePixelShowsItsArtPixelInTheTargetsOrder)
{
    constexpr int width = 141;
    constexpr int height = 23;
    const Image art = numberedArt(144, 24);
    struct Case {
        int zoom;
        int shiftX;
        int shiftY;
        PixelBox region;
    };
    const Case cases[] = {
        { 1, 0, 0, { 0, 0, width, height } },
        { 1, 0, 0, { 3, 2, 40, 9 } },
        // Rows shorter than a block of eight, one block, and a block and a part over it.
        { 1, 0, 0, { 5, 1, 6, 3 } },
        { 1, 0, 0, { 2, 4, 9, 6 } },
        { 1, 0, 0, { 0, 6, 8, 8 } },
        { 1, 0, 0, { 11, 8, 20, 10 } },
        { 1, 0, 0, { 50, 10, 66, 14 } },
        { 1, 0, 0, { 30, 14, 47, 18 } },
        // Rows of two, three, five and eight whole blocks or parts of the last, and rows wider
        // than the blocks unrolled: four blocks and one, and fours and a part.
        { 1, 0, 0, { 3, 18, 19, 20 } },
        { 1, 0, 0, { 0, 20, 24, 22 } },
        { 1, 0, 0, { 7, 21, 40, 23 } },
        { 1, 0, 0, { 60, 0, 124, 2 } },
        { 1, 0, 0, { 61, 2, 118, 4 } },
        { 1, 0, 0, { 70, 4, 142, 7 } },
        { 1, 0, 0, { 1, 7, 140, 9 } },
        { 2, 0, 0, { 0, 0, width, height } },
        { 2, 1, 1, { 1, 2, 58, 21 } },
        { 2, 1, 0, { 4, 3, 5, 4 } },
        // At zoom 2: a lone half pixel, fewer whole pixels than a block with and without halves
        // at the ends, a block exactly, and blocks and a part, from odd and even rows.
        { 2, 0, 0, { 5, 0, 6, 1 } },
        { 2, 0, 1, { 3, 0, 8, 3 } },
        { 2, 1, 0, { 2, 5, 16, 8 } },
        { 2, 0, 0, { 10, 7, 26, 10 } },
        { 2, 1, 1, { 6, 9, 43, 14 } },
        { 2, 0, 1, { 0, 13, 61, 23 } },
        { 3, 2, 1, { 2, 0, 60, 23 } },
        { 4, 3, 2, { 0, 5, 61, 12 } },
        { 5, 0, 4, { 7, 1, 70, 40 } },
    };
    for (const Case& c : cases) {
        for (PixelOrder order : { PixelOrder::rgba, PixelOrder::bgra }) {
            std::vector<std::uint8_t> device(std::size_t(width + 3) * height * 4, 0xAB);
            const std::size_t stride = std::size_t(width + 3) * 4;
            upscale(art, c.zoom, c.shiftX, c.shiftY, { device.data(), width, height, stride, order }, c.region);
            const PixelBox inside = c.region.intersected({ 0, 0, width, height });
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width + 3; ++x) {
                    const std::uint8_t* shown = device.data() + std::size_t(y) * stride + std::size_t(x) * 4;
                    bool written = x < width && x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                    std::uint8_t expected[4] = { 0xAB, 0xAB, 0xAB, 0xAB };
                    if (written) {
                        const std::uint8_t* source = art.pixel((x + c.shiftX) / c.zoom, (y + c.shiftY) / c.zoom);
                        bool swapped = order == PixelOrder::bgra;
                        expected[0] = source[swapped ? 2 : 0];
                        expected[1] = source[1];
                        expected[2] = source[swapped ? 0 : 2];
                        expected[3] = source[3];
                    }
                    for (int channel = 0; channel < 4; ++channel) {
                        ASSERT_EQ(shown[channel], expected[channel])
                            << "zoom " << c.zoom << " shift " << c.shiftX << "," << c.shiftY << (order == PixelOrder::bgra ? " bgra" : " rgba")
                            << " at " << x << "," << y << " channel " << channel;
                    }
                }
            }
        }
    }
}

// Many regions in one call write what a call for each writes: side by side, one above another,
// one reaching past the target and one empty, at zoom 1 (all copied in one go) and above.
TEST(Upscaler, RegionsInOneCallWriteWhatACallForEachWrites)
{
    constexpr int width = 70;
    constexpr int height = 20;
    const Image art = numberedArt(72, 24);
    const std::vector<PixelBox> regions = { { 0, 0, 9, 4 }, { 9, 0, 40, 4 }, { 45, 0, 50, 4 }, { 3, 4, 69, 9 }, { 60, 10, 90, 30 },
        { 20, 12, 20, 15 }, { 1, 15, 66, 20 } };
    const std::size_t stride = std::size_t(width) * 4;
    for (int zoom : { 1, 2, 3 }) {
        for (PixelOrder order : { PixelOrder::rgba, PixelOrder::bgra }) {
            std::vector<std::uint8_t> expected(stride * height, 0xAB);
            std::vector<std::uint8_t> actual = expected;
            for (const PixelBox& region : regions)
                upscale(art, zoom, zoom - 1, 0, { expected.data(), width, height, stride, order }, region);
            upscale(art, zoom, zoom - 1, 0, { actual.data(), width, height, stride, order }, regions);
            EXPECT_EQ(actual, expected) << "zoom " << zoom << ", order " << int(order);
        }
    }
}
