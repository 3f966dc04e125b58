/*
 * Builds small Exif blocks byte by byte, splices them into JPEG files and checks which orientation
 * is read back, then checks that images are turned upright and resampled as expected.
 * exifSegment() makes the block and jpegWith() places it. Some broken variants change single bytes
 * by offset, so they depend on the exact layout exifSegment() writes. A block that cannot be used
 * must read as 1, the upright orientation.
 */
#include "platform/image/Orientation.h"
#include "platform/image/Image.h"
#include "platform/image/Resample.h"

#include <gtest/gtest.h>

#include <array>

using namespace dioravel;

namespace {

// An Exif APP1 segment holding one IFD0 entry, in either byte order.
std::vector<std::uint8_t> exifSegment(int orientation, bool bigEndian, std::uint16_t type = 3)
{
    auto u16 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        if (bigEndian)
            out.insert(out.end(), { std::uint8_t(v >> 8), std::uint8_t(v) });
        else
            out.insert(out.end(), { std::uint8_t(v), std::uint8_t(v >> 8) });
    };
    auto u32 = [&](std::vector<std::uint8_t>& out, unsigned v) {
        if (bigEndian) {
            u16(out, v >> 16);
            u16(out, v & 0xFFFF);
        } else {
            u16(out, v & 0xFFFF);
            u16(out, v >> 16);
        }
    };
    std::vector<std::uint8_t> tiff;
    tiff.insert(tiff.end(), bigEndian ? std::initializer_list<std::uint8_t> { 'M', 'M' } : std::initializer_list<std::uint8_t> { 'I', 'I' });
    u16(tiff, 42);
    // Offsets count from the start of the TIFF block, so 8 is the byte right after this header.
    u32(tiff, 8);
    u16(tiff, 2);
    u16(tiff, 0x010F); // the maker, skipped
    u16(tiff, 2);
    u32(tiff, 4);
    u32(tiff, 0);
    u16(tiff, 0x0112);
    u16(tiff, type);
    u32(tiff, 1);
    // A 16-bit value fills the first two bytes of the four-byte value field in either byte order,
    // so the padding follows it.
    u16(tiff, unsigned(orientation));
    u16(tiff, 0);
    u32(tiff, 0);
    std::vector<std::uint8_t> segment { 0xFF, 0xE1 };
    // Counts its own two bytes, the six of the Exif signature and the 38 of the TIFF block: 46.
    // JPEG stores it high byte first, whatever bigEndian says.
    std::size_t length = 2 + 6 + tiff.size();
    segment.push_back(std::uint8_t(length >> 8));
    segment.push_back(std::uint8_t(length));
    segment.insert(segment.end(), { 'E', 'x', 'i', 'f', 0, 0 });
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    return segment;
}

std::vector<std::uint8_t> jpegWith(const std::vector<std::uint8_t>& segment)
{
    Image image = Image::blank(4, 2);
    for (auto& byte : image.pixels)
        byte = 255;
    std::vector<std::uint8_t> bytes = *ImageIO::encodeJpeg(image, 90);
    // Straight after the two-byte start marker, ahead of the segments the encoder wrote.
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    return bytes;
}

}

TEST(Orientation, ReadsTheExifEntryAndRefusesBrokenBlocks)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        EXPECT_EQ(Orientation::exifOrientation(jpegWith(exifSegment(orientation, false))), orientation);
        EXPECT_EQ(Orientation::exifOrientation(jpegWith(exifSegment(orientation, true))), orientation);
    }
    EXPECT_TRUE(ImageIO::decode(jpegWith(exifSegment(6, true))).ok());

    EXPECT_EQ(Orientation::exifOrientation(jpegWith({})), 1);
    EXPECT_EQ(Orientation::exifOrientation(jpegWith(exifSegment(9, false))), 1);
    EXPECT_EQ(Orientation::exifOrientation(jpegWith(exifSegment(6, false, 4))), 1);
    // Lengths and offsets past the end are refused, not read.
    std::vector<std::uint8_t> truncated = jpegWith(exifSegment(6, false));
    // Keeps 18 of the 38 TIFF bytes, so the file ends inside the first entry while the segment
    // length still promises the rest.
    truncated.resize(30);
    EXPECT_EQ(Orientation::exifOrientation(truncated), 1);
    std::vector<std::uint8_t> farOffset = exifSegment(6, false);
    farOffset[4 + 6 + 4] = 0xF0; // IFD offset 0xF0 beyond the segment
    EXPECT_EQ(Orientation::exifOrientation(jpegWith(farOffset)), 1);
    std::vector<std::uint8_t> manyEntries = exifSegment(6, false);
    manyEntries[4 + 6 + 8] = 0xFF; // 255 entries announced, one present after the first
    manyEntries[4 + 6 + 9] = 0x00;
    // Turns tag 0x0112 into 0x0100, so no entry matches and a reader going by the count alone
    // would run off the segment: 255 entries need 3060 bytes.
    manyEntries[4 + 6 + 10 + 12] = 0x00; // the orientation tag no longer matches
    EXPECT_EQ(Orientation::exifOrientation(jpegWith(manyEntries)), 1);
    const std::uint8_t png[] = { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 };
    EXPECT_EQ(Orientation::exifOrientation(png), 1);
}

TEST(Orientation, UprightTurnsAndMirrors)
{
    // A 3 x 2 image whose pixels are numbered 0...5 in their red channel.
    Image image = Image::blank(3, 2);
    for (int i = 0; i < 6; ++i)
        image.pixels[std::size_t(i) * 4] = std::uint8_t(i);
    struct Case {
        int orientation;
        int width;
        std::vector<int> shown; // red channel of the result, row by row
    };
    // The pixels start as 0 1 2 over 3 4 5. Orientation 6 needs a quarter turn clockwise, which
    // gives the rows 3 0, 4 1 and 5 2. Orientations 5 to 8 swap the sides, hence the width of 2.
    const Case cases[] = {
        { 1, 3, { 0, 1, 2, 3, 4, 5 } },
        { 2, 3, { 2, 1, 0, 5, 4, 3 } },
        { 3, 3, { 5, 4, 3, 2, 1, 0 } },
        { 4, 3, { 3, 4, 5, 0, 1, 2 } },
        { 5, 2, { 0, 3, 1, 4, 2, 5 } },
        { 6, 2, { 3, 0, 4, 1, 5, 2 } },
        { 7, 2, { 5, 2, 4, 1, 3, 0 } },
        { 8, 2, { 2, 5, 1, 4, 0, 3 } },
    };
    for (const Case& c : cases) {
        Image shown = Orientation::upright(image, c.orientation);
        ASSERT_EQ(shown.width, c.width) << c.orientation;
        std::vector<int> reds;
        for (std::size_t i = 0; i < shown.pixels.size(); i += 4)
            reds.push_back(shown.pixels[i]);
        EXPECT_EQ(reds, c.shown) << c.orientation;
    }
}

TEST(Resample, AveragesTheCoveredArea)
{
    Image image = Image::blank(4, 2);
    // Left half opaque red, right half transparent.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = 200;
            p[3] = 255;
        }
    }
    Image half = Resample::area(image, 2, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(half.pixels.begin(), half.pixels.end()), (std::vector<std::uint8_t> { 200, 0, 0, 255, 0, 0, 0, 0 }));
    // Half the area is red 200 at alpha 255 and half is clear: 200 / 2 is 100, and 127.5 rounds up
    // to 128.
    Image one = Resample::area(image, 1, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(one.pixels.begin(), one.pixels.end()), (std::vector<std::uint8_t> { 100, 0, 0, 128 }));
    Image thirds = Resample::area(image, 3, 2); // the middle column straddles the edge
    EXPECT_EQ(thirds.pixel(1, 0)[3], 128);
    EXPECT_EQ(thirds.pixel(0, 0)[0], 200);
    // Each source pixel covers two columns here, so column 3 still lies in the red half and column
    // 4 in the clear one, with no blend between them.
    Image larger = Resample::area(image, 8, 4);
    EXPECT_EQ(larger.pixel(3, 3)[0], 200);
    EXPECT_EQ(larger.pixel(4, 0)[3], 0);
    EXPECT_EQ(Resample::area(Image {}, 2, 2), Image::blank(2, 2));
}
