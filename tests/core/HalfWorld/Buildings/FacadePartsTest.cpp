/*
 * Paints single parts of a house front (door, window, wall lantern, light spill, eave shadow) onto
 * a small canvas and reads pixels back. Expected positions follow from the call's arguments, so
 * the tests pin both the layout arithmetic and the ramp index chosen for a pixel. Grey ramps from
 * steps and plainLook feed the painters, while other colours come from the world's palette or are
 * written out. Transparent canvases show how far a part reaches, and filled ones show which pixels
 * it tints or leaves alone.
 */
#include "core/HalfWorld/Buildings/FacadeParts.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Houses::Ramp;

namespace {

// The channels differ, while the ramps from steps are pure greys, so wall cannot be mistaken for
// one of their shades.
constexpr RGBA wall { 120, 110, 100, 255 };

// Shades lie ten apart, so a colour reveals its index: steps(6, 100) gives 100, 110 ... 150. The
// cast wraps above 255, so first + 10 * (n - 1) must stay within that; the highest here is 200.
Ramp steps(int n, std::uint8_t first)
{
    Ramp ramp;
    for (int i = 0; i < n; ++i)
        ramp.push_back({ std::uint8_t(first + 10 * i), std::uint8_t(first + 10 * i), std::uint8_t(first + 10 * i), 255 });
    return ramp;
}

// Frame shades (100 ... 150) and sill shades (40 ... 90) share no value. Shutters, arch and flower
// box keep their defaults until a test sets them.
Houses::WindowLook plainLook()
{
    Houses::WindowLook look;
    look.frame = steps(6, 100);
    look.sill = steps(6, 40);
    return look;
}

// The bounding box of every painted pixel.
struct Box {
    // The limits start inside out, so the first painted pixel replaces all four. With nothing
    // painted, right stays below left.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

Box paintedBox(const Canvas& c)
{
    Box box;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.get(x, y).a > 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

}

TEST(FacadeParts, DoorWithSurroundSpansItsStonesThresholdAndKnob)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas c(60, 60);
    const Ramp wood = steps(6, 60);
    const Ramp stone = steps(6, 150);
    // cx 30, by 40, 10 x 16: left 25, right 35, top 24.
    Houses::door(c, 30, 40, 10, 16, wood, stone, false, false, world);
    // Stops before row 40, where the threshold begins and is one column wider on each side.
    for (int y = 22; y < 40; ++y) {
        EXPECT_GT(c.get(23, y).a, 0) << y;
        EXPECT_GT(c.get(36, y).a, 0) << y;
        EXPECT_EQ(c.get(22, y).a, 0) << y;
        EXPECT_EQ(c.get(37, y).a, 0) << y;
    }
    EXPECT_EQ(c.get(30, 21).a, 0);
    // The stones change shade every four rows counted from the foot: (40 - 22) / 4 = 4 is even, so
    // the index stays at 4 here and at 5 on the left half.
    EXPECT_EQ(c.get(30, 22), stone[4 - ((40 - 22) / 4) % 2]);
    EXPECT_EQ(c.get(29, 22), stone[5 - ((40 - 22) / 4) % 2]); // the left half is lighter
    // The threshold reaches columns 22 and 37 in its upper rows; its last row, 42, is one pixel
    // shorter at each end.
    EXPECT_EQ(c.get(22, 40), stone[4]);
    EXPECT_EQ(c.get(37, 41), stone[2]);
    EXPECT_EQ(c.get(21, 40).a, 0);
    EXPECT_EQ(c.get(23, 42), stone[1]);
    EXPECT_EQ(c.get(22, 42).a, 0);
    EXPECT_EQ(c.get(36, 42), stone[1]);
    EXPECT_EQ(c.get(32, 32), world.palette.emblem); // (right - 3, by - h / 2)
    // Straps on rows top + h/3 + 1 and by - h/4 - 1, each with a rivet.
    EXPECT_EQ(c.get(30, 30), (RGBA { 42, 36, 34, 255 }));
    // With top 24, by 40 and h 16, the strap rows are 24 + 5 + 1 = 30 and 40 - 4 - 1 = 35.
    EXPECT_EQ(c.get(26, 35), (RGBA { 106, 98, 90, 255 }));
    EXPECT_EQ(c.get(27, 24), wood[0]);
    EXPECT_EQ(c.get(27, 25), wood[1]);
}

TEST(FacadeParts, ArchedDoorStartsLowerAtItsSidesAndGlowsWhenLit)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas c(40, 40);
    const Ramp wood = steps(6, 60);
    Houses::door(c, 20, 30, 10, 16, wood, std::nullopt, true, true, world);
    // Without a surround the threshold is the palette's stone ramp.
    EXPECT_EQ(c.get(12, 30), Houses::ramp(world.palette.stone, 6)[4]);
    int firstRowMiddle = -1, firstRowSide = -1;
    // -1 means not found yet; the scan down ends once both the middle column and the left edge
    // column have shown a painted pixel.
    for (int y = 0; y < 30 && (firstRowMiddle < 0 || firstRowSide < 0); ++y) {
        if (firstRowMiddle < 0 && c.get(20, y).a > 0)
            firstRowMiddle = y;
        if (firstRowSide < 0 && c.get(15, y).a > 0)
            firstRowSide = y;
    }
    EXPECT_EQ(firstRowMiddle, 14);
    EXPECT_GT(firstRowSide, 14);
    for (int x = 15; x < 25; ++x) {
        // The arch gives the columns different top rows, so each looks up its own before the two
        // dark shades at the rim are checked.
        int y = 0;
        while (c.get(x, y).a == 0)
            ++y;
        EXPECT_EQ(c.get(x, y), wood[0]) << x;
        EXPECT_EQ(c.get(x, y + 1), wood[1]) << x;
    }
    EXPECT_EQ(c.get(19, 20), (RGBA { 255, 220, 134, 255 }));
    EXPECT_EQ(c.get(20, 21), (RGBA { 255, 220, 134, 255 }));
}

TEST(FacadeParts, NarrowArchedWindowWithShutters)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas c(40, 40, wall);
    Houses::WindowLook look = plainLook();
    look.shutter = steps(5, 10);
    look.arched = true;
    Houses::window(c, 15, 10, 5, 6, false, look, 3, world);
    // Shutters 3 wide: columns 11 ... 13 and 21 ... 23.
    EXPECT_EQ(c.get(11, 12), (*look.shutter)[4]);
    // Shades fall from left to right, index 4 to 2 on the left shutter and 2 to 1 on the right
    // one.
    EXPECT_EQ(c.get(13, 12), (*look.shutter)[2]);
    EXPECT_EQ(c.get(21, 12), (*look.shutter)[2]);
    EXPECT_EQ(c.get(23, 12), (*look.shutter)[1]);
    EXPECT_EQ(c.get(10, 12), wall);
    EXPECT_EQ(c.get(24, 12), wall);
    // The frame (7 wide) loses two pixels at each end of its top row and one of its second row.
    for (int x : { 14, 15, 19, 20 })
        EXPECT_EQ(c.get(x, 9), wall) << x;
    EXPECT_EQ(c.get(16, 9), look.frame[1]);
    EXPECT_EQ(c.get(14, 10), wall);
    EXPECT_EQ(c.get(20, 10), wall);
    EXPECT_EQ(c.get(14, 11), look.frame[3]);
    // The glass (5 wide) loses only its top corners; a mullion at x + 2 and no transom.
    EXPECT_EQ(c.get(15, 10), look.frame[1]);
    EXPECT_EQ(c.get(19, 10), look.frame[1]);
    EXPECT_EQ(c.get(16, 10), Houses::glassDay[0]);
    EXPECT_EQ(c.get(17, 12), look.frame[2]);
    EXPECT_EQ(c.get(16, 11), Houses::glassDay[4]); // the glint at (1, 1)
    // The sill starts under the frame at y + h + 1 = 17, and its next row reaches x - 2 = 13.
    EXPECT_EQ(c.get(15, 17), look.sill[4]);
    EXPECT_EQ(c.get(13, 18), look.sill[1]);
}

TEST(FacadeParts, DaylightGlassStreaks)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas c(30, 30, wall);
    const Houses::WindowLook look = plainLook();
    Houses::window(c, 10, 10, 6, 7, false, look, 1, world);
    const int mullion = 13;
    // Whole-number division gives 14 / 5 = 2, so row 2 of the glass is the transom and the ry < 3
    // case below only meets row 1.
    const int transom = 10 + 14 / 5;
    for (int ry = 0; ry < 7; ++ry) {
        for (int cx = 0; cx < 6; ++cx) {
            if (10 + cx == mullion || 10 + ry == transom)
                continue;
            // The glint goes first, then the streaks, then the row's plain shade. Streaks slope
            // down to the right and repeat every seven columns: in row 5, columns 0 and 1 give 35
            // and 36, remainders 0 and 1. Adding 40 keeps the dividend positive, because cx - ry
            // falls to -6 and a negative remainder would pass the < 2 test.
            int index;
            if (cx == 1 && ry == 1)
                index = 4;
            else if (ry > 0 && (cx - ry + 40) % 7 < 2)
                index = 3;
            else
                index = ry == 0 ? 0 : ry < 3 ? 1
                                             : 2;
            EXPECT_EQ(c.get(10 + cx, 10 + ry), Houses::glassDay[std::size_t(index)]) << cx << "," << ry;
        }
    }
}

// The two windows differ only in y, so a random draw that took the row into account would move the
// vines between them.
TEST(FacadeParts, FlowerBoxDecisionsFollowTheColumnNotTheHeight)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Houses::WindowLook look = plainLook();
    look.box = true;
    look.flowers = { { 250, 0, 0, 255 }, { 0, 0, 250, 255 } };
    look.leaves.assign(world.palette.leaves.begin(), world.palette.leaves.end());
    Canvas high(40, 60), low(40, 60);
    Houses::window(high, 10, 5, 7, 9, false, look, 11, world);
    Houses::window(low, 10, 25, 7, 9, false, look, 11, world);
    // The box itself sits three rows below the sill.
    Ramp box = Houses::ramp(world.palette.wood, 5);
    EXPECT_EQ(high.get(12, 5 + 9 + 4), box[2]);
    // The vines hang from row y + h + 4 in the same columns in both.
    for (int x = 8; x <= 18; ++x) {
        bool vineHigh = high.get(x, 5 + 9 + 6).a > 0 && high.get(x, 5 + 9 + 6) == look.leaves[2];
        bool vineLow = low.get(x, 25 + 9 + 6).a > 0 && low.get(x, 25 + 9 + 6) == look.leaves[2];
        EXPECT_EQ(vineHigh, vineLow) << x;
    }
}

TEST(FacadeParts, SpillTintsPaintedWallInQuarterSteps)
{
    Canvas clear(20, 20);
    Houses::spill(clear, 10, 10, 6, 0.35);
    EXPECT_EQ(clear, Canvas(20, 20));

    Canvas c(20, 20, { 100, 100, 100, 201 });
    // Pixels are stored row by row, so this is (10, 12). It lies inside the disc, but its alpha of
    // 200 is one below the rest and just misses the limit for being tinted.
    c.px[12 * 20 + 10] = { 50, 50, 50, 200 };
    Houses::spill(c, 10, 10, 7, 0.35);
    // Centre pixel: d / rad small, amount round(~1.33) * 0.25 = 0.25.
    EXPECT_EQ(c.get(10, 10), (RGBA { 100, 100, 100, 255 }.mix({ 255, 207, 122, 255 }, 0.25)));
    // Near the rim the amount rounds to 0 but alpha is still written.
    EXPECT_EQ(c.get(10, 15), (RGBA { 100, 100, 100, 255 }));
    // Outside the disc and at alpha 200 nothing changes.
    EXPECT_EQ(c.get(1, 1), (RGBA { 100, 100, 100, 201 }));
    EXPECT_EQ(c.get(10, 12), (RGBA { 50, 50, 50, 200 }));
}

TEST(FacadeParts, EaveShadowFadesAndKeepsTransparency)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    Canvas c(10, 10, { 200, 200, 200, 255 });
    c.px[5 * 10 + 2] = {};
    // Strength 0.4 fades by a quarter of itself per row over four rows: 0.4, 0.3 and 0.1 turn 200
    // into 120, 140 and 180 on rows 4, 5 and 7.
    Houses::eaveShadow(c, 0, 10, 4, 4, 0.4, world);
    EXPECT_EQ(c.get(0, 3), (RGBA { 200, 200, 200, 255 }));
    EXPECT_EQ(c.get(0, 4), (RGBA { 120, 120, 120, 255 }));
    EXPECT_EQ(c.get(0, 5), (RGBA { 140, 140, 140, 255 }));
    EXPECT_EQ(c.get(0, 7), (RGBA { 180, 180, 180, 255 }));
    EXPECT_EQ(c.get(0, 8), (RGBA { 200, 200, 200, 255 }));
    EXPECT_EQ(c.get(2, 5), RGBA {});

    const WorldPaintContext snowy = WorldPaintContext::of(test::worldIn(LightKind::snow, true).spec);
    Canvas s(4, 4, { 200, 200, 200, 255 });
    Houses::eaveShadow(s, 0, 4, 0, 1, 0.4, snowy);
    // In snow the shadow mixes toward the cold shadow colour, a tenth stronger: 0.4 * 1.1 = 0.44.
    EXPECT_EQ(s.get(0, 0), (RGBA { 200, 200, 200, 255 }.mix(snowy.palette.coldShadow, 0.44)));
    // A height of zero rows is allowed and changes nothing.
    Canvas none(4, 4, { 200, 200, 200, 255 });
    Houses::eaveShadow(none, 0, 4, 0, 0, 0.4, snowy);
    EXPECT_EQ(none, Canvas(4, 4, { 200, 200, 200, 255 }));
}

TEST(FacadeParts, WallLanternGlowsTwoBelowItsHook)
{
    Canvas c(44, 40);
    EXPECT_EQ(Houses::wallLantern(c, 22, 13, true), (PropArt::Point { 22, 15 }));
    EXPECT_EQ(c.get(22, 11), (RGBA { 42, 38, 36, 255 }));
    EXPECT_EQ(c.get(22, 14), (RGBA { 255, 244, 204, 255 }));
    EXPECT_EQ(c.get(22, 15), (RGBA { 255, 220, 134, 255 }));
    EXPECT_EQ(c.get(21, 17), (RGBA { 42, 38, 36, 255 }));
    // Drawn over the lit lantern on the same canvas, the unlit one has to replace the glowing
    // glass.
    Houses::wallLantern(c, 22, 13, false);
    EXPECT_EQ(c.get(22, 15), (RGBA { 106, 98, 88, 255 }));
}

TEST(FacadeParts, LitWindowOnATransparentCanvasDrawsNoSpill)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::night).spec);
    Canvas c(30, 30);
    const Houses::WindowLook look = plainLook();
    Houses::window(c, 10, 10, 7, 9, true, look, 5, world);
    // The box is exactly frame and sill: x - 2 to x + w + 1, and y - 1 to y + h + 2. Spill paints
    // only where the canvas is already nearly opaque, so it must not widen this.
    Box box = paintedBox(c);
    EXPECT_EQ(box.left, 8);
    EXPECT_EQ(box.right, 18);
    EXPECT_EQ(box.top, 9);
    EXPECT_EQ(box.bottom, 21);
    EXPECT_EQ(c.get(13, 10), look.frame[0]); // the lit mullion
}
