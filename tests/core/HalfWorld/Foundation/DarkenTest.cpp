/*
 * Darkening scales a pixel's colour towards black in clear weather and mixes it with a cold shadow
 * colour in snow, keeping its alpha in both.
 */
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Canvas.h"

#include <gtest/gtest.h>

using namespace dioravel;

TEST(Darken, ScalesOrColdShades)
{
    const PaintContext clear;
    Canvas canvas(2, 1, { 100, 150, 200, 90 });
    // Amounts of zero or less and a column outside the canvas change nothing.
    darken(canvas, 0, 0, 0, clear);
    darken(canvas, 0, 0, -1, clear);
    darken(canvas, 5, 0, 0.5, clear);
    EXPECT_EQ(canvas.get(0, 0), (RGBA { 100, 150, 200, 90 }));
    darken(canvas, 0, 0, 1, clear);
    EXPECT_EQ(canvas.get(0, 0), (RGBA { 0, 0, 0, 90 }));
    darken(canvas, 1, 0, 0.25, clear);
    EXPECT_EQ(canvas.get(1, 0), (RGBA { 75, 113, 150, 90 })); // 112.5 -> 113

    const PaintContext snowing { Palette::village, true };
    Canvas snowy(1, 1, { 100, 150, 200, 0 });
    darken(snowy, 0, 0, 0.5, snowing);
    RGBA cold = Palette::village.coldShadow;
    // Amount 0.5 becomes a mix of 0.55 here, and alpha is put back to 0 afterwards.
    RGBA expected = RGBA { 100, 150, 200, 0 }.mix(cold, 0.55);
    EXPECT_EQ(snowy.get(0, 0), (RGBA { expected.r, expected.g, expected.b, 0 }));
}
