#include "platform/image/ImageFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Every picture under pictures/ holds these 3x2 pixels, written with each format's own library.
Image schedulePixels()
{
    const std::uint8_t rgba[] = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, //
        255, 255, 255, 255, 0, 0, 0, 0, 40, 80, 120, 255 };
    return Image { 3, 2, { std::begin(rgba), std::end(rgba) } };
}

std::vector<std::uint8_t> pictureBytes(const std::string& name)
{
    std::ifstream in(std::filesystem::path(DIORAVEL_SOURCE_DIR) / "tests/platform/image/pictures" / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

void putLe(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

void putBe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * (3 - i)));
}

// Where text next occurs from `from` on, or the size of bytes.
std::size_t findText(const std::vector<std::uint8_t>& bytes, const char* text, std::size_t from = 0)
{
    auto at = std::search(bytes.begin() + std::ptrdiff_t(from), bytes.end(), text, text + std::strlen(text));
    return std::size_t(at - bytes.begin());
}

// The little-endian TIFF's first directory: its width and height entries set to side x side.
void claimTiffSize(std::vector<std::uint8_t>& bytes, std::uint32_t side)
{
    std::size_t directory = bytes[4] | std::size_t(bytes[5]) << 8;
    std::size_t entries = bytes[directory] | std::size_t(bytes[directory + 1]) << 8;
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t entry = directory + 2 + i * 12;
        std::uint32_t tag = bytes[entry] | std::uint32_t(bytes[entry + 1]) << 8;
        if (tag == 0x100 || tag == 0x101) {
            putLe(bytes, entry + 2, 4, 2); // LONG
            putLe(bytes, entry + 8, side, 4);
        }
    }
}

}

TEST(ImageFormats, EachFormatDecodesToTheSamePixels)
{
    for (const char* name : { "schedule.gif", "schedule.webp", "schedule.tif", "schedule.bmp" }) {
        Result<Image> image = ImageFormats::decode(pictureBytes(name));
        ASSERT_TRUE(image.ok()) << name << ": " << image.error().message;
        EXPECT_EQ(*image, schedulePixels()) << name;
    }
    // HEVC keeps colours within a step or two even when asked for lossless.
    Result<Image> heif = ImageFormats::decode(pictureBytes("schedule.heic"));
    ASSERT_TRUE(heif.ok()) << heif.error().message;
    ASSERT_EQ(heif->width, 3);
    ASSERT_EQ(heif->height, 2);
    const Image expected = schedulePixels();
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        EXPECT_NEAR(heif->pixels[i], expected.pixels[i], 3) << "byte " << i;
}

TEST(ImageFormats, OversizedPicturesAreRefusedFromTheirHeaders)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> enlarge;
    };
    const Case cases[] = {
        { "schedule.gif", [](auto& bytes) { putLe(bytes, 6, 0xffffffff, 4); } },
        // Lossless WebP: 14 bits of width - 1, 14 of height - 1, after the signature byte.
        { "schedule.webp", [](auto& bytes) {
             std::size_t at = findText(bytes, "VP8L") + 9;
             bytes[at] = 0xff;
             bytes[at + 1] = 0xff;
             bytes[at + 2] = 0xff;
             bytes[at + 3] |= 0x0f;
         } },
        { "schedule.tif", [](auto& bytes) { claimTiffSize(bytes, 40000); } },
        { "schedule.bmp", [](auto& bytes) { putLe(bytes, 18, 100000, 4); } },
        // Sides within libheif's own limit, but too many pixels in all.
        { "schedule.heic", [](auto& bytes) {
             for (std::size_t at = findText(bytes, "ispe"); at < bytes.size(); at = findText(bytes, "ispe", at + 1)) {
                 putBe32(bytes, at + 8, 10000);
                 putBe32(bytes, at + 12, 10000);
             }
         } },
    };
    for (const Case& test : cases) {
        std::vector<std::uint8_t> bytes = pictureBytes(test.name);
        test.enlarge(bytes);
        Result<Image> image = ImageFormats::decode(bytes);
        ASSERT_FALSE(image.ok()) << test.name;
        EXPECT_NE(image.error().message.find("refused"), std::string::npos) << test.name << ": " << image.error().message;
    }
}

// schedule.heic holds a grid (item 2) of one tile (item 1), and its alpha: a grid (4) of one
// tile (3). An identity (an "iden" item) shows the one item it names.
TEST(ImageFormats, AHeifPictureMadeOfNoPictureIsRefused)
{
    auto setItemType = [](std::vector<std::uint8_t>& bytes, int entry, const char* type) {
        std::size_t at = findText(bytes, "infe");
        for (int i = 1; i < entry; ++i)
            at = findText(bytes, "infe", at + 1);
        std::memcpy(bytes.data() + at + 12, type, 4);
    };
    // Refused: a derived picture made of no picture. Passed on to libheif: the identity of the
    // tile (which it cannot give in RGB), and a stray reference from a coded picture to metadata,
    // which it does not follow.
    struct Case {
        const char* name;
        bool refused;
        std::function<void(std::vector<std::uint8_t>&)> change;
    };
    const Case cases[] = {
        { "the identity of metadata", true, [&](auto& bytes) {
             setItemType(bytes, 2, "iden");
             setItemType(bytes, 1, "Exif");
         } },
        { "the identity of an absent item", true, [&](auto& bytes) {
             setItemType(bytes, 2, "iden");
             bytes[findText(bytes, "dimg") + 9] = 9;
         } },
        { "an alpha that is the identity of metadata", true, [&](auto& bytes) {
             setItemType(bytes, 4, "iden");
             setItemType(bytes, 3, "Exif");
         } },
        { "the identity of a picture", false, [&](auto& bytes) { setItemType(bytes, 2, "iden"); } },
        { "a coded picture that names metadata", false, [&](auto& bytes) {
             setItemType(bytes, 2, "hvc1");
             setItemType(bytes, 1, "Exif");
         } },
    };
    for (const Case& test : cases) {
        std::vector<std::uint8_t> bytes = pictureBytes("schedule.heic");
        test.change(bytes);
        Result<Image> image = ImageFormats::decode(bytes);
        bool refusedHere = !image.ok() && image.error().message.find("which is no picture") != std::string::npos;
        EXPECT_EQ(refusedHere, test.refused) << test.name << ": " << (image.ok() ? "decoded" : image.error().message);
    }
}

TEST(ImageFormats, TruncatedPicturesAreErrors)
{
    for (const char* name : { "schedule.gif", "schedule.webp", "schedule.tif", "schedule.bmp", "schedule.heic" }) {
        std::vector<std::uint8_t> bytes = pictureBytes(name);
        for (std::size_t kept : { std::size_t(16), bytes.size() / 2 }) {
            Result<Image> image = ImageFormats::decode(std::span(bytes).first(kept));
            EXPECT_FALSE(image.ok()) << name << " cut to " << kept << " bytes";
        }
    }
    EXPECT_EQ(ImageFormats::decode(std::vector<std::uint8_t>(64, 'x')).error().message,
        "not a PNG, JPEG, GIF, WebP, TIFF, BMP or HEIF image");
}

TEST(ImageFormats, AGifFrameLandsOnItsScreenInItsOwnColoursAndRowOrder)
{
    // A 6x5 screen; at (2, 0) an interlaced 4x5 frame with a colour table of its own. Its stored
    // lines k = 0...4 hold [k & 1, 1, 0, (k >> 1) & 1] and belong to rows 0, 4, 2, 1, 3.
    Result<Image> image = ImageFormats::decode(pictureBytes("interlaced-local-6x5.gif"));
    ASSERT_TRUE(image.ok()) << image.error().message;
    ASSERT_EQ(image->width, 6);
    ASSERT_EQ(image->height, 5);
    const std::uint8_t colours[2][4] = { { 9, 9, 9, 255 }, { 200, 100, 50, 255 } };
    const int rowOfLine[] = { 0, 4, 2, 1, 3 };
    for (int line = 0; line < 5; ++line) {
        const int indices[] = { line & 1, 1, 0, (line >> 1) & 1 };
        const int y = rowOfLine[line];
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(image->pixel(x, y)[3], 0) << "off the frame at " << x << "," << y;
        for (int column = 0; column < 4; ++column) {
            const std::uint8_t* pixel = image->pixel(2 + column, y);
            EXPECT_TRUE(std::equal(pixel, pixel + 4, colours[indices[column]])) << column + 2 << "," << y;
        }
    }
}
