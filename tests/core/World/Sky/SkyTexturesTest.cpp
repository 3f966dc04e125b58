/*
 * Draws the sky pictures and checks chosen pixels, sizes and pixel counts instead of comparing
 * whole images. Clouds and stars are drawn twice with the same arguments and must come out equal,
 * so a drawing that took fresh random numbers on each call would fail. The two helpers at the top
 * sum up a canvas by one exact colour or by pixels whose alpha is not zero.
 */
#include "core/World/Sky/SkyTextures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dioravel;

namespace {

int count(const Canvas& canvas, RGBA colour)
{
    return int(std::count(canvas.px.begin(), canvas.px.end(), colour));
}

int nonClear(const Canvas& canvas)
{
    return int(std::count_if(canvas.px.begin(), canvas.px.end(), [](RGBA p) { return p.a != 0; }));
}

TEST(SkyTextures, SmallPictures)
{
    Canvas twinkle = SkyTextures::twinkle();
    EXPECT_EQ(twinkle.get(1, 1), (RGBA { 255, 255, 255, 255 }));
    EXPECT_EQ(twinkle.get(1, 0), (RGBA { 200, 212, 255, 150 }));
    EXPECT_EQ(twinkle.get(0, 0).a, 0);

    Canvas star = SkyTextures::shootingStar();
    EXPECT_EQ(star.get(0, 7).a, 255);
    EXPECT_EQ(star.get(1, 7).a, 241);
    // The integer division 14 / 15 is 0, so this reads row 7 again; the trail falls from 255
    // through 241 to 228 in three columns.
    EXPECT_EQ(star.get(2, 7 - 14 / 15).a, 228);
    EXPECT_EQ(star.get(15, 0).a, 53);

    Canvas sun = SkyTextures::sun();
    EXPECT_EQ(sun.get(10, 10), (RGBA { 255, 246, 210, 255 }));
    for (auto [x, y] : { std::pair { 0, 0 }, { 19, 0 }, { 0, 19 }, { 19, 19 } })
        EXPECT_EQ(sun.get(x, y).a, 0);
}

TEST(SkyTextures, CloudSizesAndRepeatability)
{
    auto clouds = SkyTextures::clouds();
    ASSERT_EQ(clouds.size(), 6u);
    EXPECT_GE(clouds[0].width(), 28);
    EXPECT_LE(clouds[0].width(), 36);
    EXPECT_EQ(clouds[0].height(), 14);
    EXPECT_GE(clouds[5].width(), 58);
    EXPECT_LE(clouds[5].width(), 66);
    EXPECT_EQ(clouds[5].height(), 20);
    EXPECT_EQ(SkyTextures::clouds(), clouds);
    // The flat base and its shaded underside.
    const Canvas& c = clouds[0];
    EXPECT_EQ(c.get(c.width() / 2, c.height() - 2), (RGBA { 198, 206, 220, 255 }));
    EXPECT_EQ(c.get(c.width() / 2, c.height() - 3), (RGBA { 220, 226, 236, 255 }));
}

TEST(SkyTextures, StarCounts)
{
    struct Case {
        int cols, rows, stars;
    };
    // For 100 by 10, one star per 130 cells would be 1000 / 130 = 7, yet 12 are expected, so the
    // small sky gets more than its area gives.
    for (Case c : { Case { 100, 10, 12 }, Case { 1600, 900, 1600 * 900 / 130 } }) {
        Canvas stars = SkyTextures::stars(c.cols, c.rows);
        // Stars may land on one another, so the drawn pixels are at most the count.
        EXPECT_LE(nonClear(stars), c.stars) << c.cols;
        // For 12 stars the bound is 108 / 10 = 10, so at least 11 pixels must be drawn.
        EXPECT_GT(nonClear(stars), c.stars * 9 / 10) << c.cols;
        EXPECT_EQ(SkyTextures::stars(c.cols, c.rows), stars);
    }
    EXPECT_EQ(nonClear(SkyTextures::stars(0, 5)), 0);
}

TEST(SkyTextures, MoonPhases)
{
    const RGBA earthshine { 90, 100, 136, 70 };
    struct Case {
        double phase;
        int lit;
    };
    // The disc has 81 pixels in these phases, and those not in earthshine count as lit. At 0.5
    // that is 81 - 7 = 74, so even the full moon keeps 7 dim pixels.
    for (Case c : { Case { 0.5, 74 }, Case { 0.25, 35 }, Case { 0.75, 44 }, Case { 0, 0 } }) {
        Canvas moon = SkyTextures::moon(c.phase);
        EXPECT_EQ(nonClear(moon), 81) << c.phase;
        EXPECT_EQ(81 - count(moon, earthshine), c.lit) << c.phase;
    }
    EXPECT_EQ(SkyTextures::moon(0.5).get(5, 0), earthshine);
    EXPECT_EQ(SkyTextures::moon(0.5).get(4, 4), (RGBA { 216, 210, 188, 255 }));
}

TEST(SkyTextures, FogBanksAndCloudShadows)
{
    auto banks = SkyTextures::fogBanks();
    ASSERT_EQ(banks.size(), 5u);
    for (const Canvas& bank : banks) {
        std::uint8_t centre = bank.get(bank.width() / 2, bank.height() / 2).a;
        EXPECT_TRUE(centre == 120 || centre == 150) << int(centre);
        for (const RGBA& p : bank.px)
            EXPECT_EQ(p.a % 30, 0);
        EXPECT_EQ(bank.get(0, 0).a, 0);
    }
    auto shadows = SkyTextures::cloudShadows();
    ASSERT_EQ(shadows.size(), 2u);
    EXPECT_EQ(shadows[0].width(), 120);
    EXPECT_EQ(shadows[1].height(), 56);
    EXPECT_EQ(shadows[0].get(0, 0).a, 0);
}

}
