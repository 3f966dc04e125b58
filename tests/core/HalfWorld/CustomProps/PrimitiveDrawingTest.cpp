/*
 * Pins down when a drawing counts as too plain, using made-up pixels and made-up shape programs.
 * Two helpers build the inputs: art controls the number, colours and alpha of the pixels, program
 * the number of shapes. Each case sits right at one limit, so a shifted threshold turns a verdict.
 */
#include "core/HalfWorld/CustomProps/CustomProps.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

// A canvas with `count` pixels of alpha `alpha` in `colours` colours, the rest clear.
PropArt art(int count, int colours, std::uint8_t alpha = 255)
{
    // The canvas has 1600 pixels, so count must not exceed that, and colours must stay within the
    // 256 values of one channel.
    auto canvas = std::make_shared<Canvas>(40, 40);
    for (int i = 0; i < count; ++i)
        canvas->px[std::size_t(i)] = { std::uint8_t(i % colours), 0, 0, alpha };
    return PropArt(canvas, 0, 0, {}, {});
}

// The text in big comes before the dots and adds to their number: program(5, one rect) holds six
// shapes, enough to pass the shape count, so only the rect's area can make it plain.
std::string program(int shapes, const std::string& big = "")
{
    std::string text = "size 40 40\n" + big;
    for (int i = 0; i < shapes; ++i)
        text += "dot 1 1 red\n";
    return text;
}

TEST(PrimitiveDrawing, Verdicts)
{
    struct Case {
        const char* name;
        PropArt art;
        std::string raw;
        bool primitive;
    };
    // One shape must cover more than 0.72 of the visible pixels. Of 200 pixels that is 144: a 15
    // by 10 rect has 150 and is plain, a 12 by 12 rect has exactly 144 and is not. The ellipse has
    // about 150.8, above 150.5 for 209 pixels and below 151.2 for 210.
    const std::vector<Case> cases {
        { "thirty opaque pixels", art(30, 20), "", true },
        { "thirty-one in ten colours, not a program", art(31, 10), "legend\nb wood", false },
        { "thirty-one in nine colours", art(31, 9), "", true },
        { "alpha 100 does not count", art(40, 20, 100), "", true },
        { "alpha 101 counts", art(40, 20, 101), "", false },
        { "a program of five shapes", art(200, 20), program(5), true },
        { "a program of six small shapes", art(200, 20), program(6), false },
        { "one rect covers most", art(200, 20), program(5, "rect 0 0 15 10 red\n"), true },
        { "one rect covers less", art(200, 20), program(5, "rect 0 0 12 12 red\n"), false },
        { "Ellipse 10,12,8,6: area 8 pi 6 above 0.72 of 209", art(209, 20), program(5, "Ellipse 10,12,8,6 red\n"), true },
        { "the same below 0.72 of 210", art(210, 20), program(5, "Ellipse 10,12,8,6 red\n"), false },
        { "a circle skips its material word", art(100, 20), program(5, "circle 10 10 red 5\n"), true },
        { "no size anywhere", art(100, 20), "rect 0 0 100 100 red", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CustomProps::isPrimitive({ c.art, c.raw, {} }), c.primitive) << c.name;
    // A canvas without any pixels is plain too.
    EXPECT_TRUE(CustomProps::isPrimitive({ PropArt(std::make_shared<Canvas>(4, 0), 0, 0, {}, {}), "", {} }));
}

}
}
