#include "core/SideView/Placeholders.h"
#include "core/SideView/GroundProfile.h"

#include <gtest/gtest.h>

#include <array>

namespace dioravel {
namespace {

using Colour = std::array<int, 4>;

// The picture at art coordinates (y up).
Colour colourAt(const Image& image, int x, int y)
{
    // Image rows run from the top down, so y is flipped here: y 0 is the last row.
    const auto* p = image.pixel(x, image.height - 1 - y);
    return { p[0], p[1], p[2], p[3] };
}

bool solid(const Image& image, int x, int y) { return colourAt(image, x, y)[3] == 255; }

// Rows up to and including the topmost solid pixel of a column.
int topHeight(const Image& image, int x)
{
    for (int y = image.height - 1; y >= 0; --y) {
        if (solid(image, x, y))
            return y + 1;
    }
    return 0;
}

TEST(Placeholders, SkyBlendsEightBandsFromHorizonToTop)
{
    auto sky = Placeholders::sky({ 126, 200, 240 }, { 216, 240, 255 });
    ASSERT_EQ(sky.width, 896);
    ASSERT_EQ(sky.height, 512);
    EXPECT_EQ(colourAt(sky, 0, 0), (Colour { 216, 240, 255, 255 }));
    EXPECT_EQ(colourAt(sky, 895, 63), (Colour { 216, 240, 255, 255 }));
    // Each band is 512 / 8 = 64 rows, and the second is one seventh of the way to the top colour:
    // 216 - 90 / 7 = 203.1, 240 - 40 / 7 = 234.3, 255 - 15 / 7 = 252.9, each rounded.
    EXPECT_EQ(colourAt(sky, 10, 64), (Colour { 203, 234, 253, 255 }));
    EXPECT_EQ(colourAt(sky, 10, 448), (Colour { 126, 200, 240, 255 }));
    EXPECT_EQ(colourAt(sky, 10, 511), (Colour { 126, 200, 240, 255 }));
}

TEST(Placeholders, GroundHeightsFollowTheTable)
{
    auto ground = Placeholders::groundPlane();
    // Rows filled without a break from the bottom, where nothing hangs above.
    auto baseHeight = [&](int x) {
        int y = 0;
        // Stopping at the first gap keeps whatever hangs higher in the same column out of the base
        // height.
        while (y < ground.height && solid(ground, x, y))
            ++y;
        return y;
    };
    struct Case {
        int x;
        int height;
    };
    for (auto c : { Case { 0, 72 }, Case { 219, 53 }, Case { 220, 52 }, Case { 400, 52 }, Case { 579, 52 },
             Case { 639, 57 }, Case { 640, 36 }, Case { 689, 36 }, Case { 690, 42 }, Case { 720, 42 }, Case { 895, 57 } })
        EXPECT_EQ(baseHeight(c.x), c.height) << c.x;
}

TEST(Placeholders, LedgeBridgesAndIslandsHaveTheirWalkingHeights)
{
    auto ground = Placeholders::groundPlane();
    struct Case {
        int x;
        int height;
    };
    // These heights are taken from the top down, so they measure what hangs above the base. Past
    // column 559 the top drops from 232 to 230 and climbs back one row every two columns; columns
    // 677 to 680 mirror that.
    for (auto c : { Case { 128, 61 }, Case { 299, 200 }, Case { 300, 200 }, Case { 380, 200 }, Case { 459, 200 },
             Case { 460, 200 }, Case { 559, 232 }, Case { 560, 230 }, Case { 561, 230 }, Case { 562, 231 },
             Case { 563, 231 }, Case { 600, 232 }, Case { 677, 231 }, Case { 678, 231 }, Case { 679, 230 },
             Case { 680, 230 } })
        EXPECT_EQ(topHeight(ground, c.x), c.height) << c.x;
}

TEST(Placeholders, RocksCoverTheirRows)
{
    auto ground = Placeholders::groundPlane();
    const Colour stone { 125, 117, 112, 255 };
    const Colour paleStone { 176, 168, 160, 255 };
    EXPECT_EQ(colourAt(ground, 110, 57), stone);
    EXPECT_EQ(colourAt(ground, 110, 70), paleStone);
    EXPECT_EQ(colourAt(ground, 110, 71)[3], 0);
    EXPECT_EQ(colourAt(ground, 780, 42), stone);
    EXPECT_EQ(colourAt(ground, 780, 65), paleStone);
    EXPECT_EQ(colourAt(ground, 780, 66)[3], 0);
}

TEST(Placeholders, ForegroundWithoutSurfacesHasBoulderPostsAndRoots)
{
    auto front = Placeholders::foreground({});
    const Colour darkPlank { 142, 122, 43, 255 };
    const Colour lightPlank { 201, 180, 88, 255 };
    for (int x : { 140, 164, 188, 212, 236, 260, 284, 472, 496, 520, 544 }) {
        const auto& bridge = Placeholders::bridges[x < 400 ? 0 : 1];
        int e = bridge.deckHeight(x);
        EXPECT_EQ(colourAt(front, x, e), darkPlank) << x;
        EXPECT_EQ(colourAt(front, x + 1, e + 9), lightPlank) << x;
    }
    // Posts stand 24 columns apart, so 140 - 24 = 116 is where one more would be.
    EXPECT_EQ(colourAt(front, 116, 62)[3], 0); // no post before the first
    EXPECT_EQ(colourAt(front, 250, 45), (Colour { 125, 117, 112, 255 }));

    // Roots hang from the underside of every island.
    for (const auto& island : Placeholders::islands) {
        // Roots need not grow under every column, so one solid pixel below the underside is enough
        // for an island.
        int found = 0;
        for (int x = island.left; x < island.left + island.width; ++x)
            found += solid(front, x, island.top - 7 - Placeholders::islandUnderside(island, x)) ? 1 : 0;
        EXPECT_GT(found, 0) << island.left;
    }
}

TEST(Placeholders, ForegroundTuftsStayOnTheirSurfaceAndRepeat)
{
    auto ground = Placeholders::groundPlane();
    GroundProfile profile(ground);
    auto front = Placeholders::foreground(profile.surfaces());
    // The same surfaces must give the same picture, so tuft placement may not vary between calls.
    // The difference from the empty list shows that tufts were drawn at all.
    EXPECT_EQ(front, Placeholders::foreground(profile.surfaces()));
    EXPECT_NE(front, Placeholders::foreground({}));

    // One short surface: tufts start left of column s + c - 5 and stand no further right than s + c - 2
    // (plus their bend and width).
    GroundSurface lone { 40, std::vector<int>(30, 20), false, {}, {} };
    std::array<GroundSurface, 1> surfaces { lone };
    auto tufted = Placeholders::foreground(surfaces);
    int rightmost = -1;
    // Any solid pixel counts, so the window has to miss the rest of the foreground: it ends before
    // the boulder seen at column 250, and rows below 50 must stay clear of the posts from column
    // 140 on.
    for (int x = 0; x < 200; ++x) {
        for (int y = 16; y < 50; ++y) {
            if (solid(tufted, x, y))
                rightmost = std::max(rightmost, x);
        }
    }
    EXPECT_GE(rightmost, 44);
    EXPECT_LE(rightmost, 40 + 30 - 2 + 1 + 2);
}

TEST(Placeholders, FarHillsRiseFromTheBottom)
{
    auto hills = Placeholders::farHills();
    EXPECT_EQ(colourAt(hills, 420, 0), (Colour { 122, 168, 154, 255 }));
    // The near bump (420, 140, 56) tops out at 0.6 * 140 + 56 in front of the far bump (300, 190, 70).
    EXPECT_EQ(colourAt(hills, 420, 139), (Colour { 122, 168, 154, 255 }));
    // The near hill fills rows 0 to 139 here, so the far one shows only in rows 140 to 157.
    EXPECT_EQ(colourAt(hills, 420, 140), (Colour { 169, 207, 208, 255 }));
    EXPECT_EQ(topHeight(hills, 420), 158);
    EXPECT_EQ(colourAt(hills, 300, 250)[3], 0);
}

}
}
