/*
 * Fixes the five shades derived from one colour, from darkest to lightest. The colour itself sits
 * unchanged at index 2, which other tests read to identify a material.
 */
#include "core/HalfWorld/Props/PropMat.h"
#include "core/HalfWorld/Foundation/Palette.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(PropMat, RampsLeanDarkTowardTheShadowInkAndLightTowardCream)
{
    struct Case {
        RGBA ink;
        RGBA colour;
        PropMat::Ramp expected;
    };
    const Case cases[] = {
        { { 0, 0, 0, 255 }, { 200, 120, 60, 255 },
            { { { 71, 44, 26, 255 }, { 132, 80, 41, 255 }, { 200, 120, 60, 255 }, { 227, 154, 94, 255 }, { 230, 187, 141, 255 } } } },
        // Shade 3 is scaled to 255 before its mix.
        { { 0, 0, 0, 255 }, { 255, 255, 255, 255 },
            { { { 89, 88, 91, 255 }, { 168, 168, 169, 255 }, { 255, 255, 255, 255 }, { 255, 252, 245, 255 }, { 255, 247, 229, 255 } } } },
    };
    for (const Case& c : cases) {
        Palette palette;
        palette.shadowInk = c.ink;
        EXPECT_EQ(PropMat::rampFor(c.colour, palette), c.expected);
    }
}

TEST(PropMat, TransparentColoursGetTranslucentShades)
{
    Palette palette;
    palette.shadowInk = { 0, 0, 0, 0 };
    PropMat::Ramp ramp = PropMat::rampFor({ 0, 0, 0, 0 }, palette);
    // Ink and colour are both fully transparent, so these alphas come from the opaque colours
    // mixed in: 51 is 0.2 of 255 and 140 about 0.55 of 255. Index 2 stays 0 because it is the
    // input.
    const int alphas[] = { 23, 9, 0, 51, 140 };
    for (std::size_t k = 0; k < ramp.size(); ++k)
        EXPECT_EQ(ramp[k].a, alphas[k]) << k;
}

}
}
