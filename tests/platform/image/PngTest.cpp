/*
 * Checks PNG decoding, whole and fitted, against pixels worked out separately, and PNG encoding by
 * a round trip. PngFixture writes files with libpng or assembles them by hand, while sampleAt()
 * supplies repeatable sample values and toEightBits() predicts what they decode to. PNG is
 * lossless, so images are compared for exact equality. The rest covers input that must be refused,
 * such as oversized, truncated or altered files, and the memory a decode may use.
 */
#include "PngFixture.h"

#include "platform/image/BoxFit.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include <sys/resource.h>

using namespace dioravel;

namespace {

unsigned sampleAt(int x, int y, int channel, unsigned levels)
{
    // The product wraps modulo 2^32, and equal arguments always give equal values. The shift drops
    // its lowest bits, which depend only on the lowest bits of the input and would make poor
    // samples when levels is a power of two.
    std::uint32_t mixed = std::uint32_t(x * 7919 + y * 104729 + channel * 1299709 + 17) * 2654435761u;
    return (mixed >> 7) % levels;
}

// What libpng's expansion makes of a sample: low depths scale exactly, 16 bits round.
std::uint8_t toEightBits(unsigned value, int depth)
{
    // 65535 / 255 is 257, so this is value / 257 to the nearest: 128 gives 0 and 129 gives 1.
    if (depth == 16)
        return std::uint8_t(std::round(value * 255.0 / 65535.0));
    // 255 is a multiple of 1, 3, 15 and 255, so the division leaves no remainder: at depth 2 the
    // value 2 becomes 170.
    return std::uint8_t(value * 255 / ((1u << depth) - 1));
}

struct Case {
    const char* name;
    int colorType;
    int depth;
    bool interlaced = false;
    bool transparency = false; // tRNS: palette alphas, or a key colour that becomes clear
};

// PNG allows samples below 8 bits only for grey and palette images, and a tRNS chunk only for
// types without an alpha channel, which limits the combinations that can be listed.
const Case cases[] = {
    { "grey 1", PNG_COLOR_TYPE_GRAY, 1 },
    { "grey 2", PNG_COLOR_TYPE_GRAY, 2 },
    { "grey 4 keyed", PNG_COLOR_TYPE_GRAY, 4, false, true },
    { "grey 8", PNG_COLOR_TYPE_GRAY, 8 },
    { "grey 16 interlaced keyed", PNG_COLOR_TYPE_GRAY, 16, true, true },
    { "grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8 },
    { "grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16 },
    { "rgb 8 keyed", PNG_COLOR_TYPE_RGB, 8, false, true },
    { "rgb 16", PNG_COLOR_TYPE_RGB, 16 },
    { "rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8 },
    { "rgba 8 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true },
    { "rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16 },
    { "palette 1", PNG_COLOR_TYPE_PALETTE, 1 },
    { "palette 2 alphas", PNG_COLOR_TYPE_PALETTE, 2, false, true },
    { "palette 4 alphas interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true },
    { "palette 8 alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true },
};

}

// Each case writes a 9x7 file and a 2x1 one (odd sides leave Adam7 passes partly empty, tiny
// ones leave some passes without a pixel) and compares the decoded image with the straight
// pixels it must stand for. Decoded row by row at a reduced or enlarged size, it is what the
// whole image fits to.
TEST(Png, DecodesEveryColourTypeDepthAndInterlacingWholeOrFitted)
{
    for (auto [width, height] : { std::pair { 9, 7 }, std::pair { 2, 1 } }) {
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.name) + " " + std::to_string(width) + "x" + std::to_string(height));
            PngFixture::Layout layout { width, height, test.colorType, test.depth, test.interlaced };
            bool palette = test.colorType == PNG_COLOR_TYPE_PALETTE;
            bool colour = test.colorType & PNG_COLOR_MASK_COLOR;
            bool alpha = test.colorType & PNG_COLOR_MASK_ALPHA;
            // The palette type has the colour bit set as well, so it has to be ruled out first:
            // its pixels are one index, not three channels.
            int channels = palette ? 1 : (colour ? 3 : 1) + (alpha ? 1 : 0);
            unsigned levels = 1u << test.depth;

            std::vector<unsigned> samples;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < channels; ++c)
                        samples.push_back(sampleAt(x, y, c, levels));

            std::vector<png_color> entries;
            std::vector<std::uint8_t> entryAlphas;
            if (palette) {
                for (unsigned i = 0; i < levels; ++i) {
                    entries.push_back({ std::uint8_t(sampleAt(int(i), 0, 0, 256)), std::uint8_t(sampleAt(int(i), 0, 1, 256)),
                        std::uint8_t(sampleAt(int(i), 0, 2, 256)) });
                    if (test.transparency)
                        entryAlphas.push_back(std::uint8_t(sampleAt(int(i), 1, 3, 256)));
                }
            }
            // The key is the colour of the first pixel, so that at least that one turns clear.
            png_color_16 key {};
            if (test.transparency && !palette) {
                // The key is given at the depth of the file, not in 8 bits.
                key.gray = png_uint_16(samples[0]);
                if (colour) {
                    key.red = png_uint_16(samples[0]);
                    key.green = png_uint_16(samples[1]);
                    key.blue = png_uint_16(samples[2]);
                }
            }
            std::vector<std::uint8_t> file = PngFixture::write(layout, samples, entries, entryAlphas,
                test.transparency && !palette ? &key : nullptr);

            std::vector<std::uint8_t> straight;
            for (std::size_t pixel = 0; pixel < std::size_t(width * height); ++pixel) {
                const unsigned* s = &samples[pixel * channels];
                if (palette) {
                    const png_color& entry = entries[s[0]];
                    straight.insert(straight.end(), { entry.red, entry.green, entry.blue, entryAlphas.empty() ? std::uint8_t(255) : entryAlphas[s[0]] });
                    continue;
                }
                std::uint8_t r = toEightBits(s[0], test.depth);
                std::uint8_t g = colour ? toEightBits(s[1], test.depth) : r;
                std::uint8_t b = colour ? toEightBits(s[2], test.depth) : r;
                // Alpha is the last channel: s[1] for grey, s[3] for colour.
                std::uint8_t a = alpha ? toEightBits(s[channels - 1], test.depth) : 255;
                // Compared at full depth; once reduced, 16-bit values such as 0 and 100 would both
                // be 0 and match wrongly.
                bool keyed = test.transparency && s[0] == samples[0] && (!colour || (s[1] == samples[1] && s[2] == samples[2]));
                straight.insert(straight.end(), { r, g, b, keyed ? std::uint8_t(0) : a });
            }

            Result<Image> decoded = ImageIO::decode(file);
            ASSERT_TRUE(decoded.ok()) << decoded.error().message;
            EXPECT_EQ(*decoded, ImageIO::fromStraight(width, height, straight));
            // For 9x7, sides 1 and 4 shrink the picture and 20 is larger than both its sides; for
            // 2x1 only side 1 shrinks it.
            for (int side : { 1, 4, 20 }) {
                Result<Image> fitted = ImageIO::decodeFitted(file, side);
                ASSERT_TRUE(fitted.ok()) << fitted.error().message;
                EXPECT_EQ(*fitted, BoxFit::fit(*decoded, side)) << "side " << side;
            }
        }
    }
}

TEST(Png, SixteenBitSamplesRoundToTheNearestEightBitValue)
{
    // 256 x 256 pixels hold each 16-bit value exactly once.
    std::vector<unsigned> samples(65536);
    std::iota(samples.begin(), samples.end(), 0u);
    std::vector<std::uint8_t> file = PngFixture::write({ 256, 256, PNG_COLOR_TYPE_GRAY, 16, false }, samples);
    Result<Image> decoded = ImageIO::decode(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    for (unsigned value = 0; value < 65536; ++value)
        ASSERT_EQ(decoded->pixels[value * 4], toEightBits(value, 16)) << value;
}

TEST(Png, EncodedImagesDecodeToTheSamePixels)
{
    // x is alpha, y the colour level: every valid premultiplied value at every alpha.
    Image image = Image::blank(256, 256);
    for (int a = 0; a < 256; ++a) {
        for (int p = 0; p < 256; ++p) {
            // A premultiplied colour cannot exceed its alpha. Clamping to a keeps level within it,
            // and level / 2 and a - level stay in range too.
            auto level = std::uint8_t(std::min(p, a));
            std::uint8_t* pixel = image.pixel(a, p);
            pixel[0] = level;
            pixel[1] = std::uint8_t(level / 2);
            pixel[2] = std::uint8_t(a - level);
            pixel[3] = std::uint8_t(a);
        }
    }
    Result<std::vector<std::uint8_t>> file = ImageIO::encodePng(image);
    ASSERT_TRUE(file.ok()) << file.error().message;
    Result<Image> decoded = ImageIO::decode(*file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // PNG stores straight colours, so each value is divided by alpha and multiplied back, and the
    // rounding must return it exactly: level 1 at alpha 3 is stored as 85, and 85 * 3 / 255 is 1.
    EXPECT_EQ(*decoded, image);
}

TEST(Png, RefusesOversizedImagesFromTheHeader)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        const char* message;
    };
    // The first two break the side limit alone; the third has legal sides but 134234112 pixels;
    // the last is the largest size PNG can state, and its product needs more than 32 bits.
    const Case cases[] = {
        { 16385, 1, "image of 16385x1 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all" },
        { 1, 100000, "image of 1x100000 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all" },
        { 16384, 8193, "image of 16384x8193 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all" },
        { 0x7fffffff, 0x7fffffff, "image of 2147483647x2147483647 pixels refused: the limit is 16384 pixels a side and 67108864 pixels in all" },
    };
    for (const Case& test : cases) {
        std::vector<std::uint8_t> file = PngFixture::headerOnly(test.width, test.height);
        for (const Result<Image>& decoded : { ImageIO::decode(file), ImageIO::decodeFitted(file, 128) }) {
            ASSERT_FALSE(decoded.ok());
            EXPECT_EQ(decoded.error().message, test.message);
        }
    }
}

TEST(Png, TruncatedOrAlteredFilesAreErrors)
{
    Image image = Image::blank(9, 7);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint8_t(i % 4 == 3 ? 255 : i * 37);
    std::vector<std::uint8_t> file = *ImageIO::encodePng(image);

    for (std::size_t length = 0; length < file.size(); ++length) {
        std::vector<std::uint8_t> prefix(file.begin(), file.begin() + long(length));
        ASSERT_FALSE(ImageIO::decode(prefix).ok()) << "length " << length;
        ASSERT_FALSE(ImageIO::decodeFitted(prefix, 4).ok()) << "length " << length;
    }
    // Every chunk is covered by a checksum, so any changed byte is caught.
    for (std::size_t index = 0; index < file.size(); ++index) {
        std::vector<std::uint8_t> altered = file;
        // Flips bit 5. In a chunk's type that is the case of a letter, which PNG uses as a flag,
        // for instance to mark a chunk that a reader may skip; such a change must fail too.
        altered[index] ^= 0x20;
        ASSERT_FALSE(ImageIO::decode(altered).ok()) << "byte " << index;
    }
    // The closing IEND chunk takes 12 bytes, so cutting 30 also removes the end of the chunk
    // before it.
    Result<Image> truncated = ImageIO::decode(std::span(file).first(file.size() - 30));
    EXPECT_EQ(truncated.error().message, "cannot decode PNG: truncated PNG data");
}

namespace {

long peakResidentKilobytes()
{
    // getrusage reports the highest resident size the process has reached, which never falls, so
    // callers compare a reading from before with one from after. Linux counts it in kilobytes.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}

// A text or palette chunk may claim up to 2 GB; the decoder must not allocate what a chunk claims
// before the bytes are there, nor keep metadata it never uses.
TEST(Png, ChunksClaimingHugeLengthsCostNoMemory)
{
    constexpr long allowedGrowthKilobytes = 64 * 1024;
    for (const char* type : { "tEXt", "zTXt", "iTXt", "sPLT", "iCCP", "eXIf" }) {
        std::vector<std::uint8_t> file = PngFixture::headerOnly(1, 1);
        // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13, checksum 4.
        file.resize(33); // signature and IHDR
        // Claims 0x7ffffff0 bytes, 16 short of 2 GB, though only five follow the type.
        for (std::uint8_t byte : { 0x7f, 0xff, 0xff, 0xf0 })
            file.push_back(byte);
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), { 'k', 'e', 'y', 0, 'v' });
        ASSERT_EQ(file.size(), 46u);

        long before = peakResidentKilobytes();
        Result<Image> decoded = ImageIO::decode(file);
        EXPECT_FALSE(decoded.ok()) << type;
        EXPECT_LT(peakResidentKilobytes() - before, allowedGrowthKilobytes) << type;
    }

    // A file with ordinary text still decodes: the text is skipped, not refused.
    std::vector<std::uint8_t> file = PngFixture::write({ 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false }, { 1, 2, 3, 255 });
    // The text chunk goes between IHDR and the rest of the file; appendChunk() gives it a correct
    // length and checksum, so nothing but its type could cause a refusal.
    std::vector<std::uint8_t> tail(file.begin() + 33, file.end());
    file.resize(33);
    PngFixture::appendChunk(file, "tEXt", { 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i' });
    file.insert(file.end(), tail.begin(), tail.end());
    EXPECT_TRUE(ImageIO::decode(file).ok());
}
