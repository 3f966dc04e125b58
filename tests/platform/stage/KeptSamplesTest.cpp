#include "platform/stage/KeptSamples.h"
#include "platform/stage/BlendRuns.h"
#include "platform/stage/RowBlend.h"

#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <vector>

using namespace dioravel;

namespace {

enum class Held { pixels,
    bytes,
    shorts };

Held heldOf(const KeptSamples& kept)
{
    return kept.withSamples([](const auto& held) {
        using Kind = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Kind, KeptSamples::Pixels>)
            return Held::pixels;
        else if constexpr (std::is_same_v<Kind, KeptSamples::Indexed<std::uint8_t>>)
            return Held::bytes;
        else
            return Held::shorts;
    });
}

constexpr int columns = 80;

// Where the clear samples lie: in short runs scattered over every row, or in a block in the
// middle, around which every row of a band of rows keeps the same columns.
enum class Clear { scattered,
    middle };

// Rows of samples taking `values` distinct words, with runs of clear samples (whose colour bytes
// are not zero) between runs that are not.
std::vector<std::uint8_t> seededRows(int rows, int values, unsigned seed, Clear clear = Clear::scattered)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> samples(std::size_t(columns) * std::size_t(rows) * 4);
    int next = 0;
    for (int i = 0; i < columns * rows; ++i) {
        std::uint8_t* sample = &samples[std::size_t(i) * 4];
        int row = i / columns;
        int column = i % columns;
        bool middle = row >= 20 && row < rows - 20 && column >= 24 && column < 56;
        if (clear == Clear::scattered ? (i / 7) % 3 == 2 : middle) {
            sample[0] = 77;
            continue;
        }
        // Every value at least once while there is room, then any of them.
        int value = next < values ? next++ : int(random() % unsigned(values));
        sample[3] = std::uint8_t(1 + value % 255);
        sample[0] = std::uint8_t(value / 255);
        sample[1] = std::uint8_t(value * 7);
        sample[2] = std::uint8_t(std::min(255, value / 3));
    }
    return samples;
}

template<BlendMode mode>
void blendEachSample(const std::vector<std::uint8_t>& samples, int rows, int right, int down, const PixelBox& clip, Image& target,
    const PixelMath::Shade& shade)
{
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            int x = column + right;
            int y = row + down;
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
                continue;
            RowBlend::blendTexel<mode>(&samples[std::size_t(row * columns + column) * 4], target.pixel(x, y), shade, true);
        }
    }
}

}

// Kept samples are held as indices of one byte up to 256 distinct values, of two bytes up to
// 4096, else (or when there are few of them) as pixels; each way they are blended as the samples
// themselves would be, in every blend mode, tinted or not, shifted and clipped.
TEST(KeptSamples, PackedSamplesBlendAsTheSamplesThemselves)
{
    struct Case {
        int rows;
        int values;
        Held held;
    };
    // 90 rows hold 4800 samples that are not clear; 70 rows 3733, fewer than are packed.
    const Case cases[] = {
        { 90, 1, Held::bytes },
        { 90, 3, Held::bytes },
        { 90, 256, Held::bytes },
        { 90, 257, Held::shorts },
        { 90, 600, Held::shorts },
        { 90, 4096, Held::shorts },
        { 90, 4097, Held::pixels },
        { 70, 3, Held::pixels },
    };
    std::mt19937 random(3);
    Image backdrop = Image::blank(96, 100);
    for (std::uint8_t& byte : backdrop.pixels)
        byte = std::uint8_t(random());
    const PixelBox clips[] = { { 0, 0, 96, 100 }, { 13, 9, 31, 70 } };
    const std::pair<int, int> shifts[] = { { 0, 0 }, { 7, 5 } };
    for (const Case& tested : cases) {
        std::vector<std::uint8_t> samples = seededRows(tested.rows, tested.values, unsigned(tested.values));
        KeptSamples kept;
        kept.clear(0);
        for (int row = 0; row < tested.rows; ++row)
            kept.addRow(&samples[std::size_t(row) * columns * 4], 0, columns);
        kept.pack();
        SCOPED_TRACE(::testing::Message() << tested.rows << " rows, " << tested.values << " values");
        EXPECT_EQ(heldOf(kept), tested.held);
        for (const auto& [shiftRight, shiftDown] : shifts) {
            int right = shiftRight;
            int down = shiftDown;
            for (const PixelBox& clip : clips) {
                for (std::uint8_t alpha : { std::uint8_t(255), std::uint8_t(100) }) {
                    for (double tint : { 0.0, 0.4 }) {
                        PixelMath::Shade shade(Color { 0.9, 0.3, 0.1, 1 }, tint, alpha);
                        for (BlendMode mode : { BlendMode::alpha, BlendMode::add, BlendMode::multiply, BlendMode::multiplyX2 }) {
                            Image expected = backdrop;
                            Image actual = backdrop;
                            RowBlend::withMode(mode, [&]<BlendMode m>() {
                                blendEachSample<m>(samples, tested.rows, right, down, clip, expected, shade);
                                RowBlend::blendKept<m>(kept, right, down, std::span(&clip, 1), actual, shade);
                            });
                            ASSERT_EQ(actual.pixels, expected.pixels) << "blend " << int(mode) << ", shifted " << right << ", "
                                                                      << down << ", clip left " << clip.left << ", alpha "
                                                                      << int(alpha) << ", tint " << tint;
                        }
                    }
                }
            }
        }
    }
}

// Kept samples laid over and added, through the wide path and the plain one, give the bytes of
// the per-pixel path: held as pixels, one byte or two, shifted, inside clip boxes whose edges cut
// runs anywhere (a single column, a single row, edges off every multiple of 8) or lie inside
// columns a band of rows keeps whole (a few blocks of eight wide to more than eight), alone or
// several side by side and one above another in one call, at alphas from none to full, one after another on the same samples (whose palette is
// shaded for each in turn).
TEST(KeptSamples, KeptRunsGiveThePlainPathsBytesEitherWay)
{
    using KeptBlend = void (*)(const KeptSamples&, int, int, std::span<const PixelBox>, Image&, unsigned);
    struct Way {
        const char* name;
        BlendMode mode;
        KeptBlend blend;
    };
    const Way ways[] = {
        { "over", BlendMode::alpha, BlendRuns::overKept },
        { "overPortable", BlendMode::alpha, BlendRuns::overKeptPortable },
        { "add", BlendMode::add, BlendRuns::addKept },
        { "addPortable", BlendMode::add, BlendRuns::addKeptPortable },
    };
    struct HeldCase {
        int values;
        Held held;
        Clear clear;
    };
    const HeldCase heldCases[] = { { 40, Held::bytes, Clear::scattered }, { 900, Held::shorts, Clear::scattered },
        { 5000, Held::pixels, Clear::scattered }, { 40, Held::bytes, Clear::middle }, { 900, Held::shorts, Clear::middle },
        { 5700, Held::pixels, Clear::middle } };
    const std::vector<PixelBox> clipSets[] = { { { 0, 0, 96, 100 } }, { { 3, 2, 93, 99 } }, { { 17, 0, 18, 100 } }, { { 5, 50, 90, 51 } },
        { { 9, 11, 26, 40 } }, { { 0, 0, 20, 30 }, { 20, 0, 57, 30 }, { 3, 30, 93, 31 }, { 9, 40, 26, 99 }, { 60, 70, 96, 100 } },
        { { 1, 0, 66, 14 } }, { { 10, 3, 60, 16 }, { 8, 17, 72, 30 } }, { { 8, 1, 72, 12 } } };
    const std::pair<int, int> shifts[] = { { 0, 0 }, { 7, 5 }, { -3, -2 } };
    const unsigned alphas[] = { 255, 254, 128, 1, 0, 200 };
    std::mt19937 random(5);
    Image backdrop = Image::blank(96, 100);
    for (std::uint8_t& byte : backdrop.pixels)
        byte = std::uint8_t(random());
    for (const auto& [values, held, clear] : heldCases) {
        constexpr int rows = 90;
        std::vector<std::uint8_t> samples = seededRows(rows, values, unsigned(values), clear);
        KeptSamples kept;
        kept.clear(0);
        for (int row = 0; row < rows; ++row)
            kept.addRow(&samples[std::size_t(row) * columns * 4], 0, columns);
        kept.pack();
        ASSERT_EQ(heldOf(kept), held);
        for (const Way& way : ways) {
            for (const auto& shift : shifts) {
                // Named copies: clang before 16 cannot capture structured bindings in a lambda.
                const int right = shift.first;
                const int down = shift.second;
                for (const std::vector<PixelBox>& clips : clipSets) {
                    for (unsigned alpha : alphas) {
                        const PixelBox& clip = clips.front();
                        SCOPED_TRACE(::testing::Message() << way.name << ", " << values << " values, clear " << int(clear) << ", shifted " << right << ", " << down
                                                          << ", " << clips.size() << " clips from " << clip.left << "," << clip.top << " "
                                                          << clip.right << "," << clip.bottom << ", alpha " << alpha);
                        PixelMath::Shade shade(Color::white(), 0, std::uint8_t(alpha));
                        Image expected = backdrop;
                        Image actual = backdrop;
                        RowBlend::withMode(way.mode, [&]<BlendMode m>() {
                            for (const PixelBox& each : clips)
                                blendEachSample<m>(samples, rows, right, down, each, expected, shade);
                        });
                        way.blend(kept, right, down, clips, actual, alpha);
                        ASSERT_EQ(actual.pixels, expected.pixels);
                    }
                }
            }
        }
    }
}

// A frame of samples around a clear middle, as a vignette keeps: boxes in the middle are known
// clear, and no box said clear holds a kept sample.
TEST(KeptSamples, BoxesWithinTheClearMiddleAreKnownClear)
{
    constexpr int top = 5;
    constexpr int rows = 70;
    constexpr int left = -3;
    auto kept = [](int row, int column) {
        int x = column - left;
        int y = row - top;
        bool ring = x < 12 || x >= columns - 9 || y < 10 || y >= rows - 14;
        // A few specks inside the ring, which must be seen.
        return ring || (x == 40 && y == 33) || (x == 20 && y == 50);
    };
    KeptSamples samples;
    samples.clear(top);
    std::vector<std::uint8_t> row(std::size_t(columns) * 4);
    for (int r = top; r < top + rows; ++r) {
        for (int c = 0; c < columns; ++c)
            row[std::size_t(c) * 4 + 3] = kept(r, left + c) ? 200 : 0;
        samples.addRow(row.data(), left, columns);
    }
    EXPECT_FALSE(samples.clearWithin(30, 34, 20, 30)) << "before the summary nothing is known";
    samples.pack();

    struct Case {
        PixelBox box;
        bool clear;
    };
    const Case cases[] {
        { { 20, 30, 30, 34 }, true },
        { { left, top, left + 4, top + 4 }, false },
        { { 30, 36, 40, 41 }, false }, // the speck at (37, 38)
        { { 40, 37, 60, 38 }, true },
        { { 20, -40, 30, -10 }, true }, // above all rows
        { { 20, 30, 20, 34 }, true }, // no columns
    };
    for (const Case& c : cases)
        EXPECT_EQ(samples.clearWithin(c.box.top, c.box.bottom, c.box.left, c.box.right), c.clear)
            << c.box.left << "," << c.box.top << " " << c.box.right << "," << c.box.bottom;

    std::mt19937 random(3);
    std::uniform_int_distribution<int> place(-10, 90);
    std::uniform_int_distribution<int> side(1, 24);
    int knownClear = 0;
    for (int round = 0; round < 2000; ++round) {
        int x = place(random);
        int y = place(random);
        int right = x + side(random);
        int bottom = y + side(random);
        if (!samples.clearWithin(y, bottom, x, right))
            continue;
        ++knownClear;
        for (int r = std::max(y, top); r < std::min(bottom, top + rows); ++r)
            for (int c = std::max(x, left); c < std::min(right, left + columns); ++c)
                ASSERT_FALSE(kept(r, c)) << "said clear, but (" << c << ", " << r << ") is kept";
    }
    EXPECT_GT(knownClear, 100);
}

// Kept samples taken over by a few rows, as a cache's place is by a smaller quad, hold no more
// than those rows need, whatever the larger samples before them held: as pixels, one byte or two.
TEST(KeptSamples, StartingOverGivesBackTheRoomOfTheLastSamples)
{
    auto keep = [](KeptSamples& kept, int rows, int values) {
        std::vector<std::uint8_t> samples = seededRows(rows, values, 1);
        kept.clear(0);
        for (int row = 0; row < rows; ++row)
            kept.addRow(&samples[std::size_t(row) * columns * 4], 0, columns);
        kept.pack();
    };
    KeptSamples small;
    keep(small, 2, 3);
    for (int values : { 3, 600, 5000 }) {
        KeptSamples kept;
        keep(kept, 400, values);
        keep(kept, 2, 3);
        EXPECT_EQ(kept.heldBytes(), small.heldBytes()) << values << " values";
    }
}
