#include "core/HalfWorld/Props/PropTexture.h"
#include "core/Primitives/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dioravel {
namespace {

using Tex = PropMat::Tex;

constexpr Vec3 facing { 0, 0, 1 };

double shade(Tex tex, int x, int y, double tone = 2, Vec3 normal = facing, double diffuse = 0.5, std::int64_t seed = 1)
{
    return PropTexture::shade(tex, tone, { x, y, normal, diffuse }, seed);
}

TEST(PropTexture, PatternTexturesLeaveTheToneToTheirRamps)
{
    for (Tex tex : { Tex::smooth, Tex::spots, Tex::stripes, Tex::glow })
        EXPECT_EQ(shade(tex, 3, 7, 2.25), 2.25);
}

TEST(PropTexture, FixedRulesWithoutNoise)
{
    struct Case {
        Tex tex;
        int x;
        int y;
        Vec3 normal;
        double expected;
    };
    const Case cases[] = {
        { Tex::cloth, 3, 4, facing, 2 + 0.35 * std::sin(0.9 * 3 + 0.15 * 4) },
        { Tex::feather, 4, 2, facing, 2 - 0.8 }, // last row of a band, every fourth column
        { Tex::feather, 2, 5, facing, 2 - 0.8 }, // the next band shifts by two columns
        { Tex::feather, 4, 5, facing, 2 },
        { Tex::feather, 4, 1, facing, 2 },
        { Tex::scales, 4, 1, facing, 2 - 0.7 }, // odd rows: dark marks
        { Tex::scales, 2, 3, facing, 2 - 0.7 },
        { Tex::scales, 1, 4, facing, 2 + 0.3 }, // even rows: light marks
        { Tex::scales, 2, 4, facing, 2 },
        { Tex::metal, 3, 3, facing, 2 + 0.6 * (0.5 - 0.5) + 1.4 }, // faces the viewer: highlight
        { Tex::metal, 3, 3, { 0.6, 0, 0.8 }, 2 }, // turned right: no highlight
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(shade(c.tex, c.x, c.y, 2, c.normal), c.expected) << int(c.tex) << " " << c.x << "," << c.y;
}

TEST(PropTexture, CrystalReplacesTheTone)
{
    for (int x = 0; x < 12; ++x) {
        double low = shade(Tex::crystal, x, 5, -3.0);
        EXPECT_EQ(low, shade(Tex::crystal, x, 5, 7.0));
        EXPECT_GE(low, 0.8 * 0.5 + 1.2);
        EXPECT_LT(low, 0.8 * 0.5 + 1.2 + 2.4 + 1.2);
    }
}

TEST(PropTexture, PlankSeamsEveryFifthColumn)
{
    // Within a band of six rows the seam keeps its column; between seams only the grain varies.
    for (int y : { 0, 6, 12 }) {
        int seams = 0;
        for (int x = 0; x < 5; ++x) {
            double here = shade(Tex::planks, x, y);
            double fiveOn = shade(Tex::planks, x + 5, y);
            bool seam = here < 2 - 0.9 + 0.3 + 1e-9;
            seams += seam;
            EXPECT_EQ(seam, fiveOn < 2 - 0.9 + 0.3 + 1e-9) << x << "," << y;
        }
        EXPECT_EQ(seams, 1) << y;
    }
}

// The noise layers derive their seeds as seed + k; at the ends of the range that must wrap
// (a signed overflow is undefined, which the sanitizer build reports).
TEST(PropTexture, TheLargestSeedsWrap)
{
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    for (int tex = 0; tex <= int(Tex::glow); ++tex) {
        for (std::int64_t seed : { largest, largest - 5, std::numeric_limits<std::int64_t>::min() }) {
            double tone = shade(Tex(tex), 5, 7, 2, facing, 0.5, seed);
            EXPECT_TRUE(std::isfinite(tone)) << tex << " " << seed;
        }
    }
    EXPECT_EQ(Noise::seedPlus(largest, 3), std::numeric_limits<std::int64_t>::min() + 2);
}

}
}
