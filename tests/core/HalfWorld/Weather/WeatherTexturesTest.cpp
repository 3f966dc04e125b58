/*
 * Checks the pictures drawn for weather effects against exact sizes, pixels and transparency
 * steps, so a small change in the drawing shows up here. Two helpers boil a whole canvas down to
 * one answer: the set of alphas it uses, and whether its columns repeat. Auroras and bolts are
 * also compared across seeds. The tests share no state; each draws its own canvases.
 */
#include "core/HalfWorld/Weather/WeatherTextures.h"

#include <gtest/gtest.h>

#include <limits>

#include <set>
#include <tuple>

namespace dioravel {
namespace {

constexpr RGBA clear {};

// Comparing this set with an expected one works both ways: an unlisted alpha fails, and so does a
// listed step that no pixel takes.
std::set<int> alphasOf(const Canvas& canvas)
{
    std::set<int> alphas;
    for (RGBA pixel : canvas.px)
        alphas.insert(pixel.a);
    return alphas;
}

// Holds each pixel against the one a period to its right. A canvas no wider than the period gives
// true without comparing anything, so callers draw wider: 300 columns for a period of 96, 424 for
// 192.
bool columnsRepeat(const Canvas& canvas, int period)
{
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x + period < canvas.width(); ++x) {
            if (canvas.get(x, y) != canvas.get(x + period, y))
                return false;
        }
    }
    return true;
}

TEST(WeatherTextures, SizesOfEveryPicture)
{
    struct Case {
        Canvas canvas;
        int width, height;
    };
    const Case cases[] = {
        { WeatherTextures::shaft(100, 40), 100, 40 },
        { WeatherTextures::aurora(300, 72, 1), 300, 72 },
        { WeatherTextures::sunset(101), 8, 101 },
        { WeatherTextures::heart(true, 0, 0), 7, 6 },
        { WeatherTextures::heart(false, 0, 0), 5, 4 },
        { WeatherTextures::streak(true), 3, 7 },
        { WeatherTextures::streak(false), 4, 6 },
        { WeatherTextures::glint(true), 7, 7 },
        { WeatherTextures::glint(false), 3, 3 },
        { WeatherTextures::bolt(150, 0), 64, 150 },
        { WeatherTextures::fog(), 240, 90 },
        { WeatherTextures::splash(), 5, 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.canvas.width(), c.width);
        EXPECT_EQ(c.canvas.height(), c.height);
    }
}

TEST(WeatherTextures, DitheredGradientsTakeTheirFewSteps)
{
    Canvas shaft = WeatherTextures::shaft(300, 30);
    EXPECT_EQ(shaft.get(0, 0), clear);
    // The parentheses around the braces are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside them.
    EXPECT_EQ(shaft.get(29, 0), (RGBA { 255, 200, 112, 140 }));
    EXPECT_EQ(shaft.get(69, 0).a, 93);
    EXPECT_EQ(shaft.get(70, 0).a, 46);
    // The steps are thirds of the full 140, rounded down: 46, 93 and 140.
    EXPECT_EQ(alphasOf(shaft), (std::set<int> { 0, 46, 93, 140 }));
    EXPECT_TRUE(columnsRepeat(shaft, 96));

    for (int seed : { 0, 1 }) {
        // 424 columns hold two full periods and 40 columns of a third, so the comparison also
        // crosses the second seam.
        Canvas aurora = WeatherTextures::aurora(192 * 2 + 40, 72, seed);
        EXPECT_EQ(alphasOf(aurora), (std::set<int> { 0, 38, 76, 114 }));
        EXPECT_TRUE(columnsRepeat(aurora, 192)) << seed;
        const std::set<std::tuple<int, int, int>> colours { { 154, 108, 255 }, { 60, 232, 200 }, { 80, 255, 152 } };
        // Colour matters only where something is drawn; pixels with alpha 0 are let through
        // whatever their channels hold.
        for (RGBA pixel : aurora.px)
            EXPECT_TRUE(pixel.a == 0 || colours.contains({ pixel.r, pixel.g, pixel.b }));
    }
    EXPECT_NE(WeatherTextures::aurora(200, 72, 0), WeatherTextures::aurora(200, 72, 1));
    // The low 32 bits of this seed are all zero, so a seed cut down to 32 bits would draw the same
    // picture as seed 0.
    EXPECT_NE(WeatherTextures::aurora(200, 72, std::int64_t(1) << 40), WeatherTextures::aurora(200, 72, 0));
    EXPECT_EQ(WeatherTextures::aurora(200, 72, std::numeric_limits<std::int64_t>::max()).width(), 200);

    Canvas sunset = WeatherTextures::sunset(101);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(sunset.get(x, 0), (RGBA { 255, 154, 74, 107 }));
        EXPECT_EQ(sunset.get(x, 1).a, 107);
        for (int y = 58; y < 101; ++y)
            EXPECT_EQ(sunset.get(x, y), clear) << x << ", " << y;
    }
    // Quarters of 107, rounded down: 26, 53, 80 and 107.
    EXPECT_EQ(alphasOf(sunset), (std::set<int> { 0, 26, 53, 80, 107 }));
    // Heights of one and two pixels divide by one row.
    EXPECT_EQ(WeatherTextures::sunset(1).get(0, 0).a, 107);
    EXPECT_EQ(WeatherTextures::sunset(2).get(0, 1), clear);
}

TEST(WeatherTextures, SmallShapesPixelByPixel)
{
    // Colours are packed as 0xRRGGBB: 0xd23c6e is 210, 60, 110, the darker pixel at the right, and
    // 0xff6f9c is 255, 111, 156.
    Canvas heart = WeatherTextures::heart(true, 0xff6f9c, 0xd23c6e);
    EXPECT_EQ(heart.get(5, 2), (RGBA { 210, 60, 110, 255 }));
    EXPECT_EQ(heart.get(3, 2), (RGBA { 255, 111, 156, 255 }));
    EXPECT_EQ(heart.get(0, 0), clear);
    RGBA highlight = heart.get(1, 1);
    EXPECT_EQ(highlight.a, 255);
    EXPECT_GT(highlight.g, 240); // 111 mixed 230/255 of the way toward white
    EXPECT_LT(highlight.g, 255);

    Canvas glint = WeatherTextures::glint(false);
    EXPECT_EQ(glint.get(1, 1), (RGBA { 255, 255, 255, 255 }));
    // Only the first entry names its type. The list's element type is deduced from it, and the
    // other braces convert to that.
    for (auto [x, y] : { std::pair { 0, 1 }, { 2, 1 }, { 1, 0 }, { 1, 2 } })
        EXPECT_EQ(glint.get(x, y), (RGBA { 255, 246, 216, 230 }));
    for (auto [x, y] : { std::pair { 0, 0 }, { 2, 0 }, { 0, 2 }, { 2, 2 } })
        EXPECT_EQ(glint.get(x, y), clear);
    EXPECT_EQ(WeatherTextures::glint(true).get(0, 3).a, 120);

    struct Streak {
        bool steep;
        // Dots and alphas run in parallel, so each list of dots needs an alpha at the same index.
        std::vector<std::pair<int, int>> dots;
        std::vector<int> alphas;
    };
    // Both streaks have one dot per row and brighten downward to 230. The steep one gains 23 a row
    // from 92; the other gains 26.8 from 96, rounded to 123, 150 and so on.
    for (const Streak& s : { Streak { true, { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 5 }, { 2, 6 } }, { 92, 115, 138, 161, 184, 207, 230 } },
             Streak { false, { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 3, 5 } }, { 96, 123, 150, 176, 203, 230 } } }) {
        Canvas streak = WeatherTextures::streak(s.steep);
        for (std::size_t k = 0; k < s.dots.size(); ++k)
            EXPECT_EQ(streak.get(s.dots[k].first, s.dots[k].second), (RGBA { 216, 228, 244, std::uint8_t(s.alphas[k]) }));
        // The loop above looks only at the listed dots; the count proves that no other pixel is
        // drawn.
        EXPECT_EQ(std::count_if(streak.px.begin(), streak.px.end(), [](RGBA p) { return p.a > 0; }), std::ptrdiff_t(s.dots.size()));
    }

    Canvas splash = WeatherTextures::splash();
    EXPECT_EQ(splash.get(0, 0), (RGBA { 220, 230, 244, 200 }));
    EXPECT_EQ(splash.get(4, 0), (RGBA { 220, 230, 244, 200 }));
    EXPECT_EQ(splash.get(2, 0), clear);
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(splash.get(x, 1), (RGBA { 196, 210, 230, 180 }));

    Canvas fog = WeatherTextures::fog();
    EXPECT_EQ(fog.get(120, 45), (RGBA { 238, 242, 248, 170 }));
    for (auto [x, y] : { std::pair { 0, 0 }, { 239, 0 }, { 0, 89 }, { 239, 89 } })
        EXPECT_EQ(fog.get(x, y), clear);
    EXPECT_EQ(alphasOf(fog), (std::set<int> { 0, 80, 125, 170 }));
}

TEST(WeatherTextures, BoltsAreSeededZigzagsDownEveryRow)
{
    constexpr int height = 150;
    EXPECT_EQ(WeatherTextures::bolt(height, 1), WeatherTextures::bolt(height, 1));
    EXPECT_NE(WeatherTextures::bolt(height, 0), WeatherTextures::bolt(height, 1));
    EXPECT_NE(WeatherTextures::bolt(height, 1), WeatherTextures::bolt(height, 2));
    // Seeds are whole 64-bit values, and seed + 1234 wraps at the top of their range.
    EXPECT_NE(WeatherTextures::bolt(height, std::int64_t(1) << 40), WeatherTextures::bolt(height, 0));
    EXPECT_EQ(WeatherTextures::bolt(height, std::numeric_limits<std::int64_t>::max()).height(), height);
    for (int seed : { 0, 1, 2 }) {
        Canvas bolt = WeatherTextures::bolt(height, seed);
        // At least one white pixel in every row means the bolt has no gap from top to bottom. The
        // core colour may be missing from a row but must not appear twice.
        for (int y = 0; y < height; ++y) {
            int white = 0;
            int core = 0;
            for (int x = 0; x < bolt.width(); ++x) {
                white += bolt.get(x, y) == RGBA { 255, 255, 255, 255 };
                core += bolt.get(x, y) == RGBA { 232, 240, 255, 255 };
            }
            EXPECT_GE(white, 1) << "seed " << seed << ", row " << y;
            EXPECT_LE(core, 1) << "seed " << seed << ", row " << y;
        }
    }
}

}
}
