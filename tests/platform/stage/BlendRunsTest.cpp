#include "platform/stage/BlendRuns.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/RowBlend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <utility>
#include <vector>

using namespace dioravel;

namespace {

// Seeded samples of every kind: clear ones with colour bytes under them, opaque ones, and
// translucent ones, some with colour bytes above their alpha.
std::vector<std::uint8_t> seededSamples(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(std::size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        std::uint8_t* pixel = &bytes[std::size_t(i) * 4];
        for (int c = 0; c < 4; ++c)
            pixel[c] = std::uint8_t(random());
        switch (random() % 4) {
        case 0:
            pixel[3] = 0;
            break;
        case 1:
            pixel[3] = 255;
            break;
        case 2:
            for (int c = 0; c < 3; ++c)
                pixel[c] = std::uint8_t(pixel[c] * unsigned(pixel[3]) / 255);
            break;
        default:
            break;
        }
    }
    return bytes;
}

using BlendRun = void (*)(const std::uint8_t*, int, std::uint8_t*, unsigned);

// Each sample shaded and blended by itself, as the compositor's plain path does.
template<BlendMode mode>
void blendEachPixel(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    PixelMath::Shade shade(Color::white(), 0, std::uint8_t(alpha));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* sample = samples + i * 4;
        if (sample[3] == 0)
            continue;
        std::uint8_t shaded[4];
        shade.apply(sample, shaded);
        PixelMath::blend<mode>(shaded, target + i * 4);
    }
}

using IndexedRun = void (*)(const std::uint8_t*, const std::uint32_t*, int, std::uint8_t*, unsigned);
using WideIndexedRun = void (*)(const std::uint16_t*, const std::uint32_t*, int, std::uint8_t*, unsigned);

// The samples as indices into a palette of their words, after `before` words no sample takes,
// and the padding past the last that blends may read.
template<typename Index>
std::pair<std::vector<Index>, std::vector<std::uint32_t>> indexed(const std::uint8_t* samples, int count, std::size_t before)
{
    std::vector<std::uint32_t> palette(before, 0x12345678u);
    std::vector<Index> indices;
    for (int i = 0; i < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, samples + i * 4, 4);
        auto found = std::find(palette.begin() + std::ptrdiff_t(before), palette.end(), word);
        indices.push_back(Index(found - palette.begin()));
        if (found == palette.end())
            palette.push_back(word);
    }
    // Read, never looked up: far past the palette's end.
    indices.insert(indices.end(), BlendRuns::indexPadding, Index(-1));
    return { indices, palette };
}

// Indices of one byte, their palette starting at the samples' words.
template<IndexedRun run>
void viaBytes(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    auto [indices, palette] = indexed<std::uint8_t>(samples, count, 0);
    run(indices.data(), palette.data(), count, target, alpha);
}

// Indices of two bytes, all above 255: the palette starts 300 words in.
template<WideIndexedRun run>
void viaShorts(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    auto [indices, palette] = indexed<std::uint16_t>(samples, count, 300);
    run(indices.data(), palette.data(), count, target, alpha);
}

// The samples as columns of a texture row that holds them backwards after three others, with
// nothing past the last column.
using ColumnsRun = void (*)(const std::uint8_t*, std::ptrdiff_t, std::span<const int>, const int*, int, std::uint8_t*, std::ptrdiff_t, unsigned);
template<ColumnsRun run>
void viaColumns(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    std::vector<std::uint8_t> row = seededSamples(count + 3, unsigned(count));
    std::vector<int> columns(std::size_t(count), 0);
    for (int i = 0; i < count; ++i) {
        columns[std::size_t(i)] = 3 + count - 1 - i;
        std::copy_n(samples + i * 4, 4, &row[std::size_t(3 + count - 1 - i) * 4]);
    }
    const int rows[] = { 0 };
    run(row.data(), std::ptrdiff_t(row.size()), std::span<const int>(rows), columns.data(), count, target, 0, alpha);
}

}

// Laid over and added, every way a run is blended (from pixels, from indices into a palette of
// one or two bytes, or from columns of a texture row) gives the bytes of the plain per-pixel path,
// and writes no byte past the run: at counts around the eight pixels blended at a time and the
// chunks looked up at once, over targets starting off any alignment, at full, half and faint
// alphas, at alphas that clear samples, and at an alpha of 0 that leaves the target as it is.
TEST(BlendRuns, RunsGiveThePlainPathsBytes)
{
    struct Way {
        const char* name;
        BlendRun run;
        BlendRun plain;
    };
    const Way ways[] = {
        { "over", BlendRuns::over, blendEachPixel<BlendMode::alpha> },
        { "overPortable", BlendRuns::overPortable, blendEachPixel<BlendMode::alpha> },
        { "add", BlendRuns::add, blendEachPixel<BlendMode::add> },
        { "addPortable", BlendRuns::addPortable, blendEachPixel<BlendMode::add> },
        { "over bytes", viaBytes<BlendRuns::over>, blendEachPixel<BlendMode::alpha> },
        { "overPortable bytes", viaBytes<BlendRuns::overPortable>, blendEachPixel<BlendMode::alpha> },
        { "add bytes", viaBytes<BlendRuns::add>, blendEachPixel<BlendMode::add> },
        { "addPortable bytes", viaBytes<BlendRuns::addPortable>, blendEachPixel<BlendMode::add> },
        { "over shorts", viaShorts<BlendRuns::over>, blendEachPixel<BlendMode::alpha> },
        { "overPortable shorts", viaShorts<BlendRuns::overPortable>, blendEachPixel<BlendMode::alpha> },
        { "add shorts", viaShorts<BlendRuns::add>, blendEachPixel<BlendMode::add> },
        { "addPortable shorts", viaShorts<BlendRuns::addPortable>, blendEachPixel<BlendMode::add> },
        { "over columns", viaColumns<BlendRuns::overColumns>, blendEachPixel<BlendMode::alpha> },
        { "overPortable columns", viaColumns<BlendRuns::overColumnsPortable>, blendEachPixel<BlendMode::alpha> },
        { "add columns", viaColumns<BlendRuns::addColumns>, blendEachPixel<BlendMode::add> },
        { "addPortable columns", viaColumns<BlendRuns::addColumnsPortable>, blendEachPixel<BlendMode::add> },
    };
    const int counts[] = { 0, 1, 3, 7, 8, 9, 15, 16, 17, 63, 64, 65, 130 };
    const unsigned alphas[] = { 255, 254, 128, 13, 1, 0 };
    constexpr int guard = 9;
    for (const Way& way : ways) {
        for (int count : counts) {
            for (unsigned alpha : alphas) {
                for (int offset : { 0, 1, 3 }) {
                    SCOPED_TRACE(::testing::Message() << way.name << " count " << count << " alpha " << alpha << " offset " << offset);
                    std::vector<std::uint8_t> source = seededSamples(count, unsigned(count * 31 + alpha));
                    std::vector<std::uint8_t> expected = seededSamples(count + offset + guard, unsigned(count + 7));
                    std::vector<std::uint8_t> actual = expected;
                    way.plain(source.data(), count, expected.data() + offset * 4, alpha);
                    way.run(source.data(), count, actual.data() + offset * 4, alpha);
                    ASSERT_EQ(actual, expected);
                }
            }
        }
    }
}

// Several rows through the same columns, as a stretched part gathers them: each target row gets
// the blend of its own texture row (rows out of order and repeated, an atlas's rows wider than
// the texture), and the bytes between target rows stay as they were, at widths around the
// eight pixels blended at a time.
TEST(BlendRuns, ColumnsOfSeveralRowsBlendEachRowOnItsOwn)
{
    struct Way {
        const char* name;
        ColumnsRun run;
        BlendRun plain;
    };
    const Way ways[] = {
        { "over", BlendRuns::overColumns, blendEachPixel<BlendMode::alpha> },
        { "overPortable", BlendRuns::overColumnsPortable, blendEachPixel<BlendMode::alpha> },
        { "add", BlendRuns::addColumns, blendEachPixel<BlendMode::add> },
        { "addPortable", BlendRuns::addColumnsPortable, blendEachPixel<BlendMode::add> },
    };
    constexpr int textureWidth = 40;
    constexpr int rowTexels = textureWidth + 5;
    constexpr int textureHeight = 4;
    const std::vector<std::uint8_t> texels = seededSamples(rowTexels * textureHeight, 5);
    const int rows[] = { 2, 0, 0, 3, 1 };
    constexpr int gap = 3;
    for (const Way& way : ways) {
        for (int count : { 1, 5, 8, 9, 17, 70 }) {
            for (unsigned alpha : { 255u, 128u }) {
                SCOPED_TRACE(::testing::Message() << way.name << " count " << count << " alpha " << alpha);
                std::vector<int> columns(std::size_t(count), 0);
                for (int i = 0; i < count; ++i)
                    columns[std::size_t(i)] = (i * 7 + 3) % textureWidth;
                const int stride = count + gap;
                std::vector<std::uint8_t> expected = seededSamples(stride * int(std::size(rows)), unsigned(count));
                std::vector<std::uint8_t> actual = expected;
                std::vector<std::uint8_t> gathered(std::size_t(count) * 4);
                for (std::size_t k = 0; k < std::size(rows); ++k) {
                    for (int i = 0; i < count; ++i)
                        std::copy_n(&texels[std::size_t(rows[k] * rowTexels + columns[std::size_t(i)]) * 4], 4, &gathered[std::size_t(i) * 4]);
                    way.plain(gathered.data(), count, &expected[k * std::size_t(stride) * 4], alpha);
                }
                way.run(texels.data(), std::ptrdiff_t(rowTexels) * 4, std::span<const int>(rows), columns.data(), count, actual.data(), std::ptrdiff_t(stride) * 4,
                    alpha);
                ASSERT_EQ(actual, expected);
            }
        }
    }
}

// Every target byte under every sample alpha, laid over at full alpha and at a few others: the
// rounded divisions by 255 of the blend agree with the plain path's at every product.
TEST(BlendRuns, OverRoundsEveryProductAsThePlainPath)
{
    std::vector<std::uint8_t> source(256 * 256 * 4);
    std::vector<std::uint8_t> under(source.size());
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int byte = 0; byte < 256; ++byte) {
            std::uint8_t* sample = &source[std::size_t(alpha * 256 + byte) * 4];
            sample[0] = std::uint8_t(alpha);
            sample[1] = std::uint8_t(alpha / 2);
            sample[2] = std::uint8_t(byte * alpha / 255);
            sample[3] = std::uint8_t(alpha);
            std::fill_n(&under[std::size_t(alpha * 256 + byte) * 4], 4, std::uint8_t(byte));
        }
    }
    for (unsigned shade : { 255u, 200u, 77u }) {
        SCOPED_TRACE(::testing::Message() << "alpha " << shade);
        std::vector<std::uint8_t> expected = under;
        std::vector<std::uint8_t> actual = under;
        blendEachPixel<BlendMode::alpha>(source.data(), 256 * 256, expected.data(), shade);
        BlendRuns::over(source.data(), 256 * 256, actual.data(), shade);
        ASSERT_EQ(actual, expected);
    }
}

// One pixel onto a run in each blend mode gives the bytes of the plain per-pixel path and writes
// no byte past the run: opaque, translucent, faint and colour bytes above the alpha (where a
// multiply's factors pass 255), at counts around the blocks blended at a time and targets off any
// alignment.
TEST(BlendRuns, FillsGiveThePlainPathsBytes)
{
    const BlendMode modes[] = { BlendMode::alpha, BlendMode::add, BlendMode::multiply, BlendMode::multiplyX2 };
    const std::uint8_t pixels[][4] = { { 10, 200, 30, 255 }, { 60, 20, 90, 128 }, { 1, 0, 1, 1 }, { 250, 40, 255, 100 },
        { 128, 128, 128, 255 } };
    const int counts[] = { 0, 1, 7, 8, 9, 31, 33, 130 };
    constexpr int guard = 9;
    for (BlendMode mode : modes) {
        for (const auto& pixel : pixels) {
            for (int count : counts) {
                for (int offset : { 0, 1, 3 }) {
                    SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " pixel " << int(pixel[0]) << "," << int(pixel[1]) << ","
                                                      << int(pixel[2]) << "," << int(pixel[3]) << " count " << count << " offset " << offset);
                    std::vector<std::uint8_t> expected = seededSamples(count + offset + guard, unsigned(count * 5 + offset));
                    std::vector<std::uint8_t> actual = expected;
                    for (int i = 0; i < count; ++i) {
                        std::uint8_t* target = expected.data() + (offset + i) * 4;
                        RowBlend::withMode(mode, [&]<BlendMode kind>() { PixelMath::blend<kind>(pixel, target); });
                    }
                    BlendRuns::fill(mode, pixel, count, actual.data() + offset * 4);
                    ASSERT_EQ(actual, expected);
                }
            }
        }
    }
}

// Runs copied whole give the source's bytes and write none past the run, at counts around the
// moves of 16 bytes (two a step) and where long runs go to memcpy, over targets starting off any
// alignment.
TEST(BlendRuns, CopiesWriteTheRunAndNothingPast)
{
    const int counts[] = { 0, 1, 3, 4, 5, 7, 8, 9, 12, 13, 16, 17, 127, 128, 129, 300 };
    constexpr int guard = 9;
    for (int count : counts) {
        for (int offset : { 0, 1, 3 }) {
            SCOPED_TRACE(::testing::Message() << "count " << count << " offset " << offset);
            std::vector<std::uint8_t> source = seededSamples(count, unsigned(count + 11));
            std::vector<std::uint8_t> expected = seededSamples(count + offset + guard, unsigned(count * 3 + offset));
            std::vector<std::uint8_t> actual = expected;
            std::copy(source.begin(), source.end(), expected.begin() + offset * 4);
            RowBlend::copyPixels(source.data(), count, actual.data() + offset * 4);
            ASSERT_EQ(actual, expected);
        }
    }
}

// Boxes copied from one image into another write the boxes' pixels and no other, for widths
// around the moves of four and eight pixels, of each count of blocks a row's moves are unrolled
// for and past them, each box of a call where it lies (one of another width beside it).
TEST(BlendRuns, CopiedBoxesWriteTheBoxesAndNothingElse)
{
    constexpr int width = 150;
    constexpr int height = 8;
    Image from = Image::blank(width, height);
    from.pixels = seededSamples(width * height, 3);
    for (int boxWidth : { 0, 1, 3, 4, 5, 7, 8, 9, 16, 17, 40, 63, 64, 65, 72, 97, 136, 139 }) {
        SCOPED_TRACE(::testing::Message() << "width " << boxWidth);
        const PixelBox boxes[] = { { 5, 1, 5 + boxWidth, 4 }, { 2, 5, 13, 7 } };
        Image into = Image::blank(width, height);
        into.pixels = seededSamples(width * height, 4);
        Image expected = into;
        for (const PixelBox& box : boxes) {
            for (int y = box.top; y < box.bottom; ++y) {
                for (int x = box.left; x < box.right; ++x)
                    std::copy_n(from.pixel(x, y), 4, expected.pixel(x, y));
            }
        }
        BlendRuns::copyBoxes(from, into, boxes);
        ASSERT_EQ(into.pixels, expected.pixels);
    }
}
