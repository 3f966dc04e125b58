/*
 * Builds small BMP files in memory and checks what they decode to, or the error that refuses them.
 * The bmp function lays out the file header, info header, masks, palette and rows in that order
 * and derives the offsets and sizes from its arguments, so each case states only what sets it
 * apart. One table holds layouts that must decode, the other holds files that must be refused with
 * an exact message.
 */
#include "platform/image/BmpReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dioravel;

namespace {

struct BmpLayout {
    std::int32_t width;
    std::int32_t height; // negative: rows from the top
    std::uint16_t bits;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks = {}; // after the 40-byte header
    std::vector<std::uint32_t> palette = {}; // 0x00RRGGBB
};

// Writes the lowest byte first, so 0x7c1f with a count of 2 becomes 1f 7c. Bytes of the value
// beyond count are dropped.
void appendLe(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

// A bitmap with an info header; rows are given as stored, padding included.
std::vector<std::uint8_t> bmp(const BmpLayout& layout, const std::vector<std::uint8_t>& rows)
{
    // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes for each
    // mask or colour: with three masks and no palette, 14 + 40 + 12 = 66.
    std::uint32_t pixelsAt = 14 + 40 + std::uint32_t(layout.masks.size() + layout.palette.size()) * 4;
    std::vector<std::uint8_t> bytes { 'B', 'M' };
    appendLe(bytes, pixelsAt + std::uint32_t(rows.size()), 4);
    appendLe(bytes, 0, 4);
    appendLe(bytes, pixelsAt, 4);
    appendLe(bytes, 40, 4);
    appendLe(bytes, std::uint32_t(layout.width), 4);
    // The cast keeps the two's complement bits, so a height of -1 is stored as 0xffffffff and
    // reads back as negative.
    appendLe(bytes, std::uint32_t(layout.height), 4);
    appendLe(bytes, 1, 2);
    appendLe(bytes, layout.bits, 2);
    appendLe(bytes, layout.compression, 4);
    appendLe(bytes, std::uint32_t(rows.size()), 4);
    appendLe(bytes, 2835, 4);
    appendLe(bytes, 2835, 4);
    appendLe(bytes, std::uint32_t(layout.palette.size()), 4);
    appendLe(bytes, 0, 4);
    for (std::uint32_t mask : layout.masks)
        appendLe(bytes, mask, 4);
    for (std::uint32_t colour : layout.palette)
        appendLe(bytes, colour, 4);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

}

TEST(Bmp, DecodesEachCommonLayout)
{
    struct Case {
        const char* name;
        BmpLayout layout;
        // Stored rows are padded to a multiple of 4 bytes. Two 24-bit pixels take 6 bytes and 2 of
        // padding; three 8-bit pixels take 3 bytes and 1 of padding.
        std::vector<std::uint8_t> rows;
        // RGBA from the top row down, whatever the stored order. In the first case the stored row
        // of blue and red comes first in the file but last here, because the picture is bottom-up.
        std::vector<std::uint8_t> premultiplied;
    };
    // In the case with alpha, red 255 at alpha 128 premultiplies to 128, and the pixel with alpha
    // 0 loses its colour of 9, 9, 9. Palette index 7 lies past the two colours given and decodes
    // as opaque black. Below 8 bits the high bits are the leftmost pixel: 0x12 holds index 1 and
    // then 2, and the two bytes 0x80 light pixels 0 and 8 of nine.
    const Case cases[] = {
        { "24 bits, bottom-up, padded rows", { 2, 2, 24 },
            { 255, 0, 0, 0, 0, 255, 0, 0, /**/ 0, 0, 0, 255, 255, 255, 0, 0 },
            { 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255 } },
        { "32 bits, the fourth byte unused", { 1, -1, 32 }, { 10, 20, 30, 0 }, { 30, 20, 10, 255 } },
        { "16 bits, five a channel", { 2, -1, 16 }, { 0x00, 0x7c, 0x1f, 0x00 }, { 255, 0, 0, 255, 0, 0, 255, 255 } },
        { "16 bits, 5-6-5 bit fields", { 2, -1, 16, 3, { 0xf800, 0x07e0, 0x001f } }, { 0xe0, 0x07, 0x1f, 0x00 },
            { 0, 255, 0, 255, 0, 0, 255, 255 } },
        { "32 bits, bit fields with alpha", { 2, -1, 32, 6, { 0xff0000, 0xff00, 0xff, 0xff000000 } },
            { 0, 0, 255, 128, 9, 9, 9, 0 }, { 128, 0, 0, 128, 0, 0, 0, 0 } },
        { "8 bits, palette, top-down", { 3, -1, 8, 0, {}, { 0x102030, 0xffffff } }, { 1, 0, 7, 0 },
            { 255, 255, 255, 255, 16, 32, 48, 255, 0, 0, 0, 255 } },
        { "4 bits, palette", { 3, 1, 4, 0, {}, { 0x000000, 0xff0000, 0x00ff00 } }, { 0x12, 0x00, 0, 0 },
            { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255 } },
        { "1 bit, palette", { 9, 1, 1, 0, {}, { 0x000000, 0x0000ff } }, { 0x80, 0x80, 0, 0 },
            { 0, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, //
                0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255 } },
    };
    for (const Case& test : cases) {
        Result<Image> image = BmpReader::decode(bmp(test.layout, test.rows));
        ASSERT_TRUE(image.ok()) << test.name << ": " << image.error().message;
        EXPECT_EQ(image->width, test.layout.width) << test.name;
        EXPECT_EQ(image->height, std::abs(test.layout.height)) << test.name;
        EXPECT_EQ(image->pixels, test.premultiplied) << test.name;
    }
}

TEST(Bmp, RefusesWhatItCannotReadWholeOrSafely)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    // Only the signature and the header size at byte 14 are filled in. The buffer is still as long
    // as both usual headers, so the size field is what gets it refused, not a short file.
    std::vector<std::uint8_t> core { 'B', 'M' };
    core.resize(14 + 40, 0);
    core[14] = 12;
    // Several rows sit just past a bound. A 4x4 picture at 24 bits needs 4 * 12 = 48 bytes and
    // gets 47, and 1 bit a pixel allows 2 colours where 3 are given. The last row keeps each side
    // at the limit of 16384, but 16384 * 16384 = 268435456 pixels exceeds the total. It carries no
    // pixel data, so its message also shows that the size is checked before the rows.
    const Case cases[] = {
        { "run-length compressed", bmp({ 1, 1, 8, 1, {}, { 0 } }, { 0, 0, 0, 0 }), "BMP: compression 1 is not read" },
        { "pixel rows cut short", bmp({ 4, 4, 24 }, std::vector<std::uint8_t>(47)), "BMP: truncated pixel data" },
        { "a palette longer than the depth allows", bmp({ 1, 1, 1, 0, {}, { 0, 0, 0 } }, { 0, 0, 0, 0 }),
            "BMP: palette of 3 colours" },
        { "bit fields at 24 bits", bmp({ 1, 1, 24, 3, { 0xff, 0xff00, 0xff0000 } }, { 0, 0, 0, 0 }),
            "BMP: bit fields need 16 or 32 bits a pixel" },
        { "an old core header", core, "BMP: header of 12 bytes is not read" },
        { "no width", bmp({ 0, 1, 24 }, {}), "image has no pixels (0x1)" },
        { "too many pixels for a small file", bmp({ 16384, -16384, 1 }, {}),
            "image of 16384x16384 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all" },
    };
    for (const Case& test : cases) {
        Result<Image> image = BmpReader::decode(test.bytes);
        ASSERT_FALSE(image.ok()) << test.name;
        EXPECT_EQ(image.error().message, test.error) << test.name;
    }
}
