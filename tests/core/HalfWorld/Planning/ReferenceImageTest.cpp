/*
 * Paints small synthetic photos and checks the record made from them: the shares of snow, green,
 * water, rock and sand, the draft words chosen from those shares, and the size and turn of the
 * stored JPEG thumbnail. Painters fill the images pixel by pixel, and the thumbnail is read back
 * by decoding its base64 text. Records are made from an image in memory, from encoded bytes and
 * from a file path.
 */
#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "platform/files/Files.h"
#include "platform/image/JpegCodec.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dioravel;

namespace {

using Painter = std::function<void(int x, int y, std::uint8_t* rgba)>;

// Calls the painter once per pixel, row by row. A painter that writes nothing leaves the pixel as
// Image::blank made it, which the "transparent" case relies on.
Image painted(int w, int h, const Painter& paint)
{
    Image image = Image::blank(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            paint(x, y, image.pixel(x, y));
    }
    return image;
}

void opaque(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

// The text may hold only characters of the alphabet up to the first '=', since each one's position
// there is its six-bit value.
std::vector<std::uint8_t> unbase64(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        bits = bits << 6 | std::uint32_t(alphabet.find(c));
        // count is the number of bits not yet written out, and a byte leaves as soon as eight are
        // there. For "TW" the values 19 and 22 make 1238 with count 12; count drops to 4 and 1238
        // >> 4 is 77, the byte 'M'. Older bits may stay in the word because the cast keeps only
        // the low eight.
        if ((count += 6) >= 8) {
            count -= 8;
            bytes.push_back(std::uint8_t(bits >> count));
        }
    }
    return bytes;
}

// The decoded image is dereferenced at once, so the record must hold a JPEG that decodes.
Image thumbnailOf(const ReferenceImage& record) { return *JpegCodec::decode(unbase64(record.jpegBase64)); }

// An Exif block saying "turn a quarter clockwise", little-endian.
std::vector<std::uint8_t> quarterTurnExif()
{
    return { 0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
        6, 0, 0, 0, 0, 0, 0, 0 };
}

}

TEST(ReferenceImage, CensusOfSynthesizedPhotos)
{
    struct Case {
        const char* what;
        Painter paint;
        double snow, green, water, rock, sand;
        const char* words;
    };
    // Only the upper two thirds count: white fills rows 0 to 63 of 96, so snow is 1 and the grass
    // below adds nothing. Black and unpainted pixels both count as rock, and equal red and green
    // can still be green, as 120, 120, 60 shows.
    const Case cases[] = {
        { "black", [](int, int, std::uint8_t* p) { opaque(p, 0, 0, 0); }, 0, 0, 0, 1, 0, "rocky mountains" },
        { "transparent", [](int, int, std::uint8_t*) {}, 0, 0, 0, 1, 0, "rocky mountains" },
        { "white sky over grass", [](int, int y, std::uint8_t* p) { y < 64 ? opaque(p, 255, 255, 255) : opaque(p, 40, 160, 40); },
            1, 0, 0, 0, 0, "snowy rocky mountains" },
        { "green over water", [](int x, int, std::uint8_t* p) { x < 48 ? opaque(p, 40, 160, 40) : opaque(p, 30, 80, 200); },
            0, 0.5, 0.5, 0, 0, "meadow with a lake" },
        { "green as red as green", [](int, int, std::uint8_t* p) { opaque(p, 120, 120, 60); }, 0, 1, 0, 0, 0, "meadow" },
        { "sand", [](int, int, std::uint8_t* p) { opaque(p, 220, 180, 110); }, 0, 0, 0, 0, 1, "desert" },
        { "grey rock", [](int, int, std::uint8_t* p) { opaque(p, 120, 120, 120); }, 0, 0, 0, 1, 0, "rocky mountains" },
    };
    for (const Case& c : cases) {
        std::optional<ReferenceImage> record = ReferenceImage::fromImage(painted(96, 96, c.paint));
        ASSERT_TRUE(record) << c.what;
        EXPECT_NEAR(record->snow, c.snow, 1e-9) << c.what;
        EXPECT_NEAR(record->green, c.green, 1e-9) << c.what;
        EXPECT_NEAR(record->water, c.water, 1e-9) << c.what;
        EXPECT_NEAR(record->rock, c.rock, 1e-9) << c.what;
        EXPECT_NEAR(record->sand, c.sand, 1e-9) << c.what;
        // The braces make a one-element view of the record inside the optional, so no copy is
        // needed.
        EXPECT_EQ(ReferenceImage::draftWords({ &*record, 1 }), c.words) << c.what;
    }
}

TEST(ReferenceImage, DraftWordsThresholdsAreStrict)
{
    auto of = [](double snow, double green, double water, double rock, double sand) {
        ReferenceImage r;
        r.snow = snow;
        r.green = green;
        r.water = water;
        r.rock = rock;
        r.sand = sand;
        return r;
    };
    struct Case {
        std::vector<ReferenceImage> images;
        const char* words;
    };
    // Neighbouring values pin the limits: snow 0.35 adds no word but 0.36 gives "snowy", and water
    // 0.25 is a river but 0.26 a lake. Several records are averaged: sand 0.6 and 0 make 0.3,
    // which is not enough for "desert", just as in the single record with 0.3.
    const Case cases[] = {
        { {}, "" },
        { { of(0.35, 0, 0.12, 0.05, 0.3) }, "valley" },
        { { of(0.36, 0.31, 0.25, 0.08, 0) }, "snowy green mountain valley with a river" },
        { { of(0, 0.31, 0.26, 0.1, 0.33) }, "desert with a lake" },
        { { of(0, 0.31, 0, 0.3, 0) }, "meadow" },
        { { of(0, 0.31, 0, 0.31, 0) }, "green mountain valley" },
        { { of(0, 1, 0, 0, 0), of(0, 0, 0, 1, 0) }, "green mountain valley" },
        { { of(0, 0, 0, 0.4, 0.6), of(0, 0, 0, 0.4, 0) }, "valley" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReferenceImage::draftWords(c.images), c.words);
}

TEST(ReferenceImage, ThumbnailKeepsTheShapeUprightAndSmall)
{
    // A wide photo, left half green and right half sky: turned upright by its Exif block it
    // stands tall, green on top.
    Image photo = painted(100, 60, [](int x, int, std::uint8_t* p) { x < 50 ? opaque(p, 40, 160, 40) : opaque(p, 250, 250, 250); });
    std::vector<std::uint8_t> jpeg = *ImageIO::encodeJpeg(photo, 95);
    std::vector<std::uint8_t> exif = quarterTurnExif();
    // A JPEG must begin with its two-byte start marker, so the Exif block goes in right after it.
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    std::optional<ReferenceImage> turned = ReferenceImage::fromBytes(jpeg);
    ASSERT_TRUE(turned);
    Image thumbnail = thumbnailOf(*turned);
    EXPECT_EQ(thumbnail.width, 60);
    EXPECT_EQ(thumbnail.height, 100);
    EXPECT_NEAR(turned->green, 0.75, 0.05); // the upper 32 of 48 rows: 24 green, 8 white
    EXPECT_NEAR(turned->snow, 0.25, 0.05);

    // The longer side is brought down to 512, a factor of one half here, so 600 becomes 300. The
    // 60 by 100 picture above keeps its size.
    std::optional<ReferenceImage> large = ReferenceImage::fromImage(painted(1024, 600, [](int, int, std::uint8_t* p) { opaque(p, 9, 9, 9); }));
    ASSERT_TRUE(large);
    Image small = thumbnailOf(*large);
    EXPECT_EQ(small.width, 512);
    EXPECT_EQ(small.height, 300);

    const std::uint8_t gif[] = { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0 };
    EXPECT_FALSE(ReferenceImage::fromBytes(gif));
    EXPECT_FALSE(ReferenceImage::fromImage(Image {}));
}

TEST(ReferenceImage, FromFileExpandsTheHomeFolder)
{
    test::TempFolder home;
    // HOME has to point at the folder before any "~" path is opened. Being declared after home,
    // env is also destroyed before it.
    test::ScopedEnv env("HOME", home.path().string());
    Image photo = painted(20, 20, [](int, int, std::uint8_t* p) { opaque(p, 220, 180, 110); });
    ASSERT_TRUE(ImageIO::writePng(home / "dunes.png", photo));
    std::optional<ReferenceImage> record = ReferenceImage::fromFile("~/dunes.png");
    ASSERT_TRUE(record);
    // PNG is lossless, so each pixel keeps its sand colour and the share can be compared exactly.
    EXPECT_EQ(record->sand, 1.0);
    EXPECT_FALSE(ReferenceImage::fromFile("~/missing.png"));
    // The name ends in .png but the content is text, so the content must decide whether a record
    // is made.
    ASSERT_TRUE(Files::writeAtomically(home / "notes.png", "not a picture"));
    EXPECT_FALSE(ReferenceImage::fromFile(home / "notes.png"));
}
