/*
 * Checks roof drawing pixel by pixel on small blank canvases. Three grey ramps mark roof, timber
 * and plaster, so a pixel's colour tells which part painted it, and alpha 0 means nothing did. The
 * world context switches between plain and snowy shades. The expected places are worked out from
 * the arguments of each call, so changing an argument means working them out again.
 */
#include "core/HalfWorld/Buildings/EuropeanRoofs.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Houses::Ramp;

namespace {

// first + step * (n - 1) must stay within 255, or the cast wraps round.
Ramp grey(int n, int first, int step)
{
    Ramp ramp;
    for (int i = 0; i < n; ++i)
        ramp.push_back({ std::uint8_t(first + step * i), std::uint8_t(first + step * i), std::uint8_t(first + step * i), 255 });
    return ramp;
}

// Roof greys run from 20 to 200, timber from 5 to 20 and plaster from 200 to 225. The ranges meet
// only at 20 and 200, so any other grey belongs to one ramp.
const Ramp roof = grey(7, 20, 30);
const Ramp timber = grey(6, 5, 3);
const Ramp plaster = grey(6, 200, 5);

// The lowest painted row of a column.
int lowestRow(const Canvas& c, int x)
{
    for (int y = c.height() - 1; y >= 0; --y)
        if (c.get(x, y).a > 0)
            return y;
    return -1;
}

}

TEST(EuropeanRoofs, FrontGableBandReachesPastTheWalls)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas c(100, 80);
    // W = 40, rise 14, band 12, ov 4.
    Houses::GableTop top = Houses::frontGable(c, 30, 70, 50, 14, 12, 4, roof, true, timber, plaster, true, 9, world);
    // The apex is the rise above row 50, 50 - 14 = 36, and cx is midway between 30 and 70.
    EXPECT_EQ(top.apex, 36);
    EXPECT_EQ(top.cx, 50);
    // The band spans cx - 24 ... cx + 24; its edge rows lie O + 16 and O + 17, barge boards below.
    EXPECT_EQ(c.get(25, 52).a, 0);
    EXPECT_EQ(c.get(75, 53).a, 0);
    EXPECT_EQ(c.get(26, 36 + 16), timber[3]);
    EXPECT_EQ(c.get(26, 36 + 18), timber[0]);
    EXPECT_EQ(c.get(74, 36 + 17), timber[3]);
    // The right end reaches one row lower than the left, so the two sides are not mirror images.
    EXPECT_EQ(lowestRow(c, 26), 36 + 18);
    EXPECT_EQ(lowestRow(c, 74), 36 + 19);
    // The finial tops the apex.
    EXPECT_EQ(c.get(50, 33), timber[4]);
}

TEST(EuropeanRoofs, SnowyGableBandUsesTheSnowShades)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::snow, true).spec);
    Canvas c(100, 80);
    Houses::frontGable(c, 30, 70, 50, 14, 12, 4, roof, false, timber, plaster, false, 9, world);
    const Ramp snow = Houses::snowRamp(world);
    auto among = [](const Ramp& ramp, RGBA colour) { return std::find(ramp.begin(), ramp.end(), colour) != ramp.end(); };
    int fromSnow = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 20; x < 80; ++x) {
            RGBA colour = c.get(x, y);
            // Timber, plaster and grass tips are set aside, and any painted pixel left must be a
            // snow shade, so a plain roof grey such as 80 would fail. The count keeps the test
            // from passing with nothing checked.
            if (colour.a == 0 || among(timber, colour) || among(plaster, colour) || colour == world.palette.grassTip)
                continue;
            EXPECT_TRUE(among(snow, colour)) << x << "," << y;
            ++fromSnow;
        }
    }
    EXPECT_GT(fromSnow, 300);
    EXPECT_EQ(c.get(26, 36 + 15), world.palette.grassTip); // the barge board's snowy top row
}

TEST(EuropeanRoofs, SideRoofEndsGabledOrHipped)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas gabled(100, 60);
    EXPECT_EQ(Houses::sideRoof(gabled, 20, 80, 40, 10, 4, false, roof, false, timber, 3, world), 30);
    // An overhang of 4 puts the ends at column 20 - 4 = 16 and, as the right bound is exclusive,
    // at 80 + 4 - 1 = 83. The ridge is row 40 - 10 = 30.
    for (int row = 30; row <= 40; ++row) {
        EXPECT_EQ(gabled.get(16, row), row == 40 ? roof[1] : timber[4]) << row;
        EXPECT_EQ(gabled.get(83, row), row == 40 ? roof[1] : timber[1]) << row;
    }
    EXPECT_EQ(gabled.get(50, 41), timber[1]); // fascia

    Canvas hipped(100, 60);
    Houses::sideRoof(hipped, 20, 80, 40, 10, 4, true, roof, false, timber, 3, world);
    // hipIn = 8: the ridge runs from L0 + 8 to R0 - 8 and the hip lines meet it there.
    EXPECT_EQ(hipped.get(24, 30), roof[5]);
    EXPECT_EQ(hipped.get(75, 30), roof[1]);
    EXPECT_EQ(hipped.get(50, 30), roof[5]);
    EXPECT_EQ(hipped.get(50, 31), roof[2]);
    EXPECT_EQ(hipped.get(16, 40), roof[1]);
    // No icicles outside snow.
    for (int x = 0; x < 100; ++x)
        EXPECT_EQ(hipped.get(x, 42).a, 0) << x;
}

TEST(EuropeanRoofs, IciclesHangOnlyInSnow)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::snow, true).spec);
    Canvas c(100, 60);
    Houses::sideRoof(c, 20, 80, 40, 10, 4, false, roof, false, timber, 3, world);
    int icicles = 0;
    for (int x = 16; x <= 83; ++x) {
        int length = 0;
        // Row 42 is the first below the fascia. Counting painted pixels down from it gives the
        // icicle's length, so 41 + length is its tip.
        while (c.get(x, 42 + length).a > 0)
            ++length;
        EXPECT_LE(length, 4);
        if (length > 0) {
            ++icicles;
            EXPECT_EQ(c.get(x, 41 + length), world.palette.icicleDark);
        }
    }
    EXPECT_GT(icicles, 0);
    EXPECT_EQ(c.get(50, 41), world.palette.edge);
}

TEST(EuropeanRoofs, DormerGlowsOnlyWhenLitAndNeverHasShutters)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::night).spec);
    Houses::WindowLook look;
    look.frame = timber;
    look.sill = plaster;
    // Set so that the dormer has shutters to leave out. Grey 90 is in none of the other ramps, so
    // finding it would mean a shutter was drawn.
    look.shutter = grey(5, 90, 1);
    look.box = true;
    Canvas dark(40, 40), lit(40, 40);
    EXPECT_EQ(Houses::dormer(dark, 20, 30, roof, false, timber, plaster, false, look, 4, world), std::nullopt);
    // A lit dormer returns the place of its glow, at cx and 4 rows above the base row 30; an unlit
    // one returns nothing.
    EXPECT_EQ(Houses::dormer(lit, 20, 30, roof, false, timber, plaster, true, look, 4, world), (PropArt::Point { 20, 26 }));
    for (const Canvas* c : { &dark, &lit }) {
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                EXPECT_NE(c->get(x, y), (*look.shutter)[0]);
        EXPECT_EQ(c->get(13, 30), roof[0]); // the bottom line, cx - 7
        EXPECT_EQ(c->get(12, 30).a, 0);
    }
}
