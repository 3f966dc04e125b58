/*
 * Exercises the JPEG side of ImageIO: encoding, whole decoding, decoding fitted to a box, and the
 * refusal of files that are damaged, too large or too costly. Ordinary inputs come from gradient()
 * through encodeJpeg; rawJpeg() drives libjpeg directly for grey, CMYK and progressive files, and
 * setFrameSize() edits a finished file so that a small one claims to be huge. JPEG is lossy, so
 * pixels are compared through largestDifference() with a small tolerance.
 */
#include "platform/image/BoxFit.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

using namespace dioravel;

namespace {

// Red runs from 0 to 255 along x and green along y, with blue fixed at 128. Both sides must be at
// least 2, since each step divides by the side less one.
Image gradient(int width, int height, std::uint8_t alpha)
{
    std::vector<std::uint8_t> straight;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            straight.insert(straight.end(), { std::uint8_t(x * 255 / (width - 1)), std::uint8_t(y * 255 / (height - 1)), 128, alpha });
    return ImageIO::fromStraight(width, height, straight);
}

// Gives the worst difference over every byte, alpha included. The loop runs over the bytes of a,
// so b must hold at least as many.
int largestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        largest = std::max(largest, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return largest;
}

// Grey or CMYK files, which our encoder never writes; row y has every sample at y * 20.
// Optionally progressive, with the scans given.
std::vector<std::uint8_t> rawJpeg(int width, int height, J_COLOR_SPACE space, int components,
    const std::vector<jpeg_scan_info>& scans = {})
{
    jpeg_compress_struct info {};
    jpeg_error_mgr error {};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates this buffer and may replace it as the file grows, so buffer and size are
    // final only after jpeg_finish_compress. Destroying the compressor does not release it, hence
    // the free() at the end.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // Needs in_color_space, from which it picks the colour space of the file. It also resets the
    // quality tables and the scan script, so both of those are set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(width * components), 0);
    while (info.next_scanline < info.image_height) {
        // The value wraps at 256: row 12 holds 240, but row 13 would be 260 and holds 4. The test
        // that checks grey levels uses 8 rows, up to 140.
        std::fill(row.begin(), row.end(), std::uint8_t(info.next_scanline * 20));
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Rewrites the sides in the frame header (SOF0 baseline, SOF2 progressive).
void setFrameSize(std::vector<std::uint8_t>& file, std::uint16_t width, std::uint16_t height)
{
    for (std::size_t i = 2; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            // After the marker come two bytes of length and one of precision, then height before
            // width, high byte first: a height of 20000 (0x4E20) is stored as 0x4E, 0x20.
            file[i + 5] = std::uint8_t(height >> 8);
            file[i + 6] = std::uint8_t(height);
            file[i + 7] = std::uint8_t(width >> 8);
            file[i + 8] = std::uint8_t(width);
            return;
        }
    }
    // FAIL() returns from this function only, which is why it must return void; the calling test
    // goes on with the file unchanged.
    FAIL() << "no frame header";
}

}

TEST(Jpeg, RoundTripIsCloseAndOpaque)
{
    Image image = gradient(64, 48, 255);
    Result<std::vector<std::uint8_t>> file = ImageIO::encodeJpeg(image, 95);
    ASSERT_TRUE(file.ok()) << file.error().message;
    Result<Image> decoded = ImageIO::decode(*file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    ASSERT_EQ(decoded->width, 64);
    ASSERT_EQ(decoded->height, 48);
    EXPECT_LE(largestDifference(*decoded, image), 6);
}

TEST(Jpeg, TranslucentImagesAreWrittenOverBlack)
{
    Image image = gradient(32, 32, 128);
    Result<Image> decoded = ImageIO::decode(*ImageIO::encodeJpeg(image, 100));
    ASSERT_TRUE(decoded.ok());
    // Image pixels are premultiplied, so laying them over black leaves the colour bytes alone and
    // only raises alpha to 255: full red at alpha 128 is held as 128 and stays 128.
    Image overBlack = image;
    for (std::size_t i = 3; i < overBlack.pixels.size(); i += 4)
        overBlack.pixels[i] = 255;
    EXPECT_LE(largestDifference(*decoded, overBlack), 4);
}

TEST(Jpeg, GreyFilesBecomeOpaqueGreyPixels)
{
    Result<Image> decoded = ImageIO::decode(rawJpeg(16, 8, JCS_GRAYSCALE, 1));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t* pixel = decoded->pixel(5, y);
        EXPECT_EQ(pixel[0], pixel[1]);
        EXPECT_EQ(pixel[1], pixel[2]);
        EXPECT_NEAR(pixel[0], y * 20, 2);
        EXPECT_EQ(pixel[3], 255);
    }
}

TEST(Jpeg, RefusesCmykFiles)
{
    EXPECT_EQ(ImageIO::decode(rawJpeg(8, 8, JCS_CMYK, 4)).error().message,
        "cannot decode JPEG: CMYK images are not supported");
}

// Each scan of a progressive file costs a pass; a small file can hold hundreds of them.
TEST(Jpeg, RefusesProgressiveFilesWithTooManyScans)
{
    // Every AC coefficient in its own band, refined one bit at a time: 1 + 63 * 10 scans.
    std::vector<jpeg_scan_info> scans { { 1, { 0 }, 0, 0, 0, 0 } };
    for (int band = 1; band < 64; ++band) {
        // The first scan of a band sends its coefficient without the nine lowest bits; each
        // refinement then adds one of them, from bit 8 down to bit 0. The total of 631 scans is
        // over the limit of 500.
        scans.push_back({ 1, { 0 }, band, band, 0, 9 });
        for (int bit = 9; bit > 0; --bit)
            scans.push_back({ 1, { 0 }, band, band, bit, bit - 1 });
    }
    std::vector<std::uint8_t> file = rawJpeg(8, 8, JCS_GRAYSCALE, 1, scans);
    EXPECT_EQ(ImageIO::decode(file).error().message, "cannot decode JPEG: more than 500 scans");

    // The same picture with one full-precision scan per band makes 64 scans, which shows that
    // their number is refused and not the progressive mode.
    scans.resize(1 + 63);
    for (int band = 1; band < 64; ++band)
        scans[std::size_t(band)] = { 1, { 0 }, band, band, 0, 0 };
    EXPECT_TRUE(ImageIO::decode(rawJpeg(8, 8, JCS_GRAYSCALE, 1, scans)).ok());
}

TEST(Jpeg, RefusesOversizedImagesFromTheHeader)
{
    std::vector<std::uint8_t> file = *ImageIO::encodeJpeg(gradient(16, 16, 255), 80);
    setFrameSize(file, 20000, 20000);
    for (const Result<Image>& decoded : { ImageIO::decode(file), ImageIO::decodeFitted(file, 128) }) {
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().message,
            "image of 20000x20000 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all");
    }
}

// libjpeg reduces while it decodes, by eighths; what is left is averaged as a whole picture
// would be, so the result is close to the whole picture fitted, at the same size.
TEST(Jpeg, DecodesFittedToTheSizeShown)
{
    struct Case {
        int width;
        int height;
        int side;
    };
    // The cases cover an exact fit (800x600 to 128x96), a short side that does not come out whole
    // (333 * 64 / 1000 is 21.3), a strip whose width would fall below one pixel (16 * 96 / 2000 is
    // 0.77), and a picture smaller than its box.
    for (Case test : { Case { 800, 600, 128 }, Case { 1000, 333, 64 }, Case { 16, 2000, 96 }, Case { 40, 20, 128 } }) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        std::vector<std::uint8_t> file = *ImageIO::encodeJpeg(gradient(test.width, test.height, 255), 95);
        Result<Image> fitted = ImageIO::decodeFitted(file, test.side);
        ASSERT_TRUE(fitted.ok()) << fitted.error().message;
        Image whole = BoxFit::fit(*ImageIO::decode(file), test.side);
        ASSERT_EQ((BoxFit::Sides { fitted->width, fitted->height }), (BoxFit::Sides { whole.width, whole.height }));
        EXPECT_LE(largestDifference(*fitted, whole), 3);
    }
}

// A progressive file is held whole, as coefficients, until its last scan: at a reduced size it
// is refused where that would be large.
TEST(Jpeg, FittedDecodingRefusesLargeProgressiveFiles)
{
    std::vector<jpeg_scan_info> scans { { 1, { 0 }, 0, 0, 0, 0 }, { 1, { 0 }, 1, 63, 0, 0 } };
    std::vector<std::uint8_t> file = rawJpeg(16, 16, JCS_GRAYSCALE, 1, scans);
    Result<Image> small = ImageIO::decodeFitted(file, 8);
    ASSERT_TRUE(small.ok()) << small.error().message;
    EXPECT_EQ((BoxFit::Sides { small->width, small->height }), (BoxFit::Sides { 8, 8 }));

    // 4097 x 4096 is 16781312 pixels, well inside the general limits on sides and area, so the
    // refusal must come from the rule for progressive files.
    setFrameSize(file, 4097, 4096);
    Result<Image> large = ImageIO::decodeFitted(file, 8);
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.error().message,
        "cannot decode JPEG at a reduced size: a progressive picture of 4097x4096 pixels would be held whole");
}

TEST(Jpeg, TruncatedFilesAreErrorsAndDamagedOnesNeverCrash)
{
    std::vector<std::uint8_t> file = *ImageIO::encodeJpeg(gradient(24, 16, 255), 90);
    for (std::size_t length = 0; length < file.size(); ++length) {
        std::vector<std::uint8_t> prefix(file.begin(), file.begin() + long(length));
        ASSERT_FALSE(ImageIO::decode(prefix).ok()) << "length " << length;
    }
    // libjpeg normally gives this message as a warning and carries on with made-up data; the
    // decoder has to turn it into an error.
    EXPECT_EQ(ImageIO::decode(std::span(file).first(file.size() - 40)).error().message,
        "cannot decode JPEG: Premature end of JPEG file");

    // JPEG has no checksums: a damaged file may decode to other pixels, but always whole.
    for (std::size_t index = 0; index < file.size(); ++index) {
        std::vector<std::uint8_t> altered = file;
        // The mask is not zero, so each pass really changes a byte. Either outcome is accepted,
        // but a decoded image must have pixels that match its sides.
        altered[index] ^= 0x5A;
        Result<Image> decoded = ImageIO::decode(altered);
        if (decoded.ok()) {
            ASSERT_TRUE(decoded->consistent() && !decoded->empty()) << "byte " << index;
        }
    }
}

TEST(ImageEncoding, RefusesBadInput)
{
    Image ragged = Image::blank(4, 4);
    ragged.pixels.pop_back();
    struct Case {
        const char* name;
        Image image;
        int quality;
        // Null marks the cases where only the JPEG quality is wrong; otherwise both encoders must
        // give this same message.
        const char* message;
    };
    const Case cases[] = {
        { "empty", Image {}, 90, "image has no pixels (0x0)" },
        { "ragged", ragged, 90, "image of 4x4 holds 63 bytes" },
        { "negative", Image { -1, 4, {} }, 90, "image of -1x4 holds 0 bytes" },
        { "quality 0", Image::blank(1, 1), 0, nullptr },
        { "quality 101", Image::blank(1, 1), 101, nullptr },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Result<std::vector<std::uint8_t>> jpeg = ImageIO::encodeJpeg(test.image, test.quality);
        ASSERT_FALSE(jpeg.ok());
        if (test.message) {
            EXPECT_EQ(jpeg.error().message, test.message);
            Result<std::vector<std::uint8_t>> png = ImageIO::encodePng(test.image);
            ASSERT_FALSE(png.ok());
            EXPECT_EQ(png.error().message, test.message);
        } else {
            EXPECT_EQ(jpeg.error().message,
                "cannot encode JPEG: quality " + std::to_string(test.quality) + " is outside 1...100");
        }
    }
}

// Found by fuzzing: 38 bytes whose header claims 12553 x 4544 pixels and whose tables are missing.
// The file is refused before the pixels are allocated.
TEST(Jpeg, BrokenTablesAreRefusedBeforeThePixelsAreAllocated)
{
    const std::vector<std::uint8_t> file { 0xff, 0xd8, 0xff, 0x00, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x11, 0xc0, 0x31,
        0x09, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x49, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00,
        0x02, 0x11, 0x03, 0x3f, 0xba, 0xba, 0xd8, 0xa2 };
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    Result<Image> decoded = ImageIO::decode(file);
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().message, "cannot decode JPEG: Quantization table 0x00 was not defined");
    // The claimed 57040832 pixels pass the size limits and would take about 228 MB at four bytes
    // each, far over the 64 MB of growth allowed here.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
}
