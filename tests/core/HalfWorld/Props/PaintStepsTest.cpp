/*
 * Runs single paint steps on small canvases and reads pixels back to see where their marks land
 * and in which colour. A step is built from a drawing context or from plain fields and then called
 * with the canvas it paints on. Most tests paint the same thing plain and mirrored, or as a
 * statue, and work out the expected column from the canvas width. Counting the inked pixels shows
 * that nothing else was painted.
 */
#include "core/HalfWorld/Props/PaintSteps.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dioravel::PropLibrary {
namespace {

constexpr RGBA gold { 232, 192, 64, 255 };
constexpr RGBA blue { 30, 58, 128, 255 };
constexpr RGBA white { 255, 255, 255, 255 };

// The colours set here all differ, so the colour of a pixel tells which palette entry painted it.
Palette paintPalette()
{
    Palette pal;
    pal.woodDark = { 60, 40, 20, 255 };
    pal.wood = { 120, 80, 40, 255 };
    pal.woodLight = { 180, 140, 90, 255 };
    pal.hoop = { 90, 90, 100, 255 };
    pal.glass = { 40, 60, 90, 255 };
    pal.glassShine = { 140, 170, 200, 255 };
    return pal;
}

// The kind is a wagon for every test, including the log and the windmill; the steps are called
// directly, so the tests choose what is painted.
Draw paintContext(std::int64_t seed = 0)
{
    return context(Kind::wagon, seed, { paintPalette(), false });
}

TEST(PaintSteps, LogMarksOneEndFollowingTheMirror)
{
    Draw draw = paintContext();
    for (bool mirror : { false, true }) {
        Sculpt model(44, 20);
        model.mirror = mirror;
        Canvas canvas(44, 20);
        LogPaint { model, draw }(canvas);
        // The canvas is 44 wide, so column 7 mirrors to 43 - 7 = 36.
        int x = mirror ? 36 : 7;
        EXPECT_EQ(canvas.get(x, 10), draw.pal.wood);
        EXPECT_EQ(canvas.get(x, 12), draw.pal.woodDark);
        EXPECT_EQ(canvas.get(x, 14), draw.pal.wood);
        // Three marks in all means that the other end of the log stays bare.
        int inked = 0;
        for (RGBA p : canvas.px)
            inked += p.a != 0;
        EXPECT_EQ(inked, 3);
    }
}

TEST(PaintSteps, WindmillDoorAndWindowAreFixed)
{
    Canvas first(64, 92);
    WindmillPaint { paintContext(1) }(first);
    Canvas second(64, 92);
    WindmillPaint { paintContext(2) }(second);
    // Two different seeds must give the same picture, so nothing here may depend on the seed.
    EXPECT_EQ(first, second);
    const Palette pal = paintPalette();
    // This point and the next are opposite corners of the door's dark edge, which spans columns 29
    // to 35 and rows 76 to 87.
    EXPECT_EQ(first.get(29, 76), pal.woodDark);
    EXPECT_EQ(first.get(35, 87), pal.woodDark);
    EXPECT_EQ(first.get(30, 77), pal.wood);
    EXPECT_EQ(first.get(32, 80), pal.woodDark);
    EXPECT_EQ(first.get(33, 57), pal.glass);
    EXPECT_EQ(first.get(30, 56), pal.glassShine);
    EXPECT_EQ(first.get(33, 56), pal.glassShine);
    // One pixel past an edge must be blank: right of the door, below it, and right of the window,
    // whose last column is 33.
    EXPECT_EQ(first.get(36, 76).a, 0);
    EXPECT_EQ(first.get(29, 88).a, 0);
    EXPECT_EQ(first.get(34, 56).a, 0);
}

// The wheel's hub: a 3 x 3 hoop block whose top-left pixel is lightened.
void expectHub(const Canvas& canvas, int cx, int cy, const Palette& pal)
{
    EXPECT_EQ(canvas.get(cx - 1, cy - 1), pal.hoop.mix(white, 0.3)) << cx;
    EXPECT_EQ(canvas.get(cx, cy), pal.hoop) << cx;
    EXPECT_EQ(canvas.get(cx + 1, cy + 1), pal.hoop) << cx;
}

TEST(PaintSteps, CartWheelsMirrorTheirCentres)
{
    const Palette pal = paintPalette();
    struct Case {
        bool wagon;
        bool mirrored;
        std::vector<int> centres;
        int cy;
    };
    // A mirrored centre is the full width less the plain one: 44 - 26 = 18 for the cart, 56 - 14 =
    // 42 and 56 - 37 = 19 for the wagon. That is one column more than the width - 1 - x by which
    // the log's and the birds' pixels mirror.
    const Case cases[] = {
        { false, false, { 26 }, 25 },
        { false, true, { 18 }, 25 },
        { true, false, { 14, 37 }, 32 },
        { true, true, { 42, 19 }, 32 },
    };
    for (const Case& c : cases) {
        Draw draw = paintContext();
        Canvas canvas(c.wagon ? 56 : 44, c.wagon ? 42 : 34);
        if (c.wagon)
            WagonPaint { draw, c.mirrored }(canvas);
        else
            AppleCartPaint { draw, c.mirrored }(canvas);
        for (int cx : c.centres) {
            expectHub(canvas, cx, c.cy, pal);
            int r = c.wagon ? 7 : 6;
            // The rim is looked for at its rightmost point, level with the hub; for the plain cart
            // that is column 26 + 6 = 32.
            EXPECT_EQ(canvas.get(cx + r, c.cy), pal.woodDark) << cx;
        }
    }
}

TEST(PaintSteps, WheelSpokesNeedARadiusOfOneOrMore)
{
    const Palette pal = paintPalette();
    Draw draw = paintContext();
    Canvas one(12, 12);
    draw.wheel(one, 5, 5, 1, true);
    // The hub reaches one pixel out from the centre, as far as a wheel of this radius does, so the
    // hub must be what is left on top.
    expectHub(one, 5, 5, pal);
    Canvas wide(20, 20);
    draw.wheel(wide, 10, 10, 6, false);
    // Spokes run out to radius 5 along every 30 degrees, under the rim at radius 6.
    EXPECT_EQ(wide.get(15, 10), pal.wood);
    EXPECT_EQ(wide.get(10, 15), pal.wood);
    EXPECT_EQ(wide.get(16, 10), pal.woodDark);
    EXPECT_EQ(wide.get(4, 10), pal.woodDark);
}

TEST(PaintSteps, PeacockTailEyesSitOnACircle)
{
    // With the body at (30, 20) the tail's centre is (36, 18). The first eye lies 11 columns right
    // of it at (47, 18), and the rest climb over the top and down the other side. Each is a gold
    // pixel with a blue one below.
    const std::vector<std::pair<int, int>> unmirrored = { { 47, 18 }, { 46, 14 }, { 44, 11 }, { 41, 8 }, { 38, 7 }, { 34, 7 }, { 31, 8 } };
    for (bool mirrored : { false, true }) {
        Canvas canvas(60, 24, { 7, 7, 7, 255 });
        BirdPaint { .mirrored = mirrored, .width = 60, .eyeX = 10, .eyeY = 5, .statue = false, .bodyColor = { 100, 120, 140, 255 }, .fanTail = true, .bodyX = 30, .bodyY = 20 }(canvas);
        for (auto [x, y] : unmirrored) {
            // On 60 columns the first eye moves from 47 to 12.
            int column = mirrored ? 59 - x : x;
            EXPECT_EQ(canvas.get(column, y), gold) << column << "," << y;
            EXPECT_EQ(canvas.get(column, y + 1), blue) << column << "," << y;
        }
        EXPECT_EQ(canvas.get(mirrored ? 49 : 10, 5), (RGBA { 22, 18, 26, 255 }));
    }
}

TEST(PaintSteps, TailEyesClipPerPixel)
{
    // Tail centre (-11, -1.5): the first eye lies at (0, -1) and shows only its blue pixel, in
    // row 0; the second lies above the canvas; the rest have negative columns.
    Canvas top(20, 12);
    // The bird's own eye is put at (-5, -5), off the canvas, so that only tail eyes can add to the
    // count below.
    BirdPaint { .mirrored = false, .width = 20, .eyeX = -5, .eyeY = -5, .statue = false, .bodyColor = {}, .fanTail = true, .bodyX = -17, .bodyY = 0.5 }(top);
    EXPECT_EQ(top.get(0, 0), blue);
    int inked = 0;
    for (RGBA p : top.px)
        inked += p.a != 0;
    EXPECT_EQ(inked, 1);

    // On the last row only the gold pixel lands.
    Canvas bottom(60, 19);
    // The rows end at 18, where the first eye's gold pixel lies; its blue one would be in row 19.
    BirdPaint { .mirrored = false, .width = 60, .eyeX = -5, .eyeY = -5, .statue = false, .bodyColor = {}, .fanTail = true, .bodyX = 30, .bodyY = 20 }(bottom);
    EXPECT_EQ(bottom.get(47, 18), gold);
}

TEST(PaintSteps, StatuesAndPlainBirdsHaveNoTailEyes)
{
    const RGBA body { 100, 120, 140, 255 };
    Canvas statue(60, 24);
    BirdPaint { .mirrored = false, .width = 60, .eyeX = 10.5, .eyeY = 4.5, .statue = true, .bodyColor = body, .fanTail = true, .bodyX = 30, .bodyY = 20 }(statue);
    // The half coordinates (10.5, 4.5) land on (11, 5), and a statue's eye is its body colour at
    // half strength instead of the dark eye colour.
    EXPECT_EQ(statue.get(11, 5), body.scaled(0.5));
    // The first tail eye would be here. Being a statue overrides fanTail, which is set.
    EXPECT_EQ(statue.get(47, 18).a, 0);

    Canvas plain(60, 24);
    BirdPaint { .mirrored = false, .width = 60, .eyeX = 10, .eyeY = 5, .statue = false, .bodyColor = body, .fanTail = false, .bodyX = 30, .bodyY = 20 }(plain);
    EXPECT_EQ(plain.get(47, 18).a, 0);
}

TEST(PaintSteps, QuadrupedEyeShineAndNose)
{
    const RGBA fur { 120, 100, 80, 255 };
    const RGBA eye { 28, 22, 20, 255 };
    const RGBA nose { 50, 40, 30, 255 };
    struct Case {
        bool mirrored;
        bool statue;
        double snout;
        bool trunk;
    };
    const Case cases[] = {
        { false, false, 2, false },
        { true, false, 2, false },
        { false, true, 2, false },
        { false, false, 0, true },
        { false, false, 0, false },
    };
    for (const Case& c : cases) {
        // Filled with the fur colour, so a shine or nose that is left out reads back as plain fur.
        Canvas canvas(30, 20, fur);
        QuadrupedPaint step { .mirrored = c.mirrored, .width = 30, .eyeX = 8.5, .eyeY = 6.4, .eyeColor = eye, .snoutLength = c.snout, .trunk = c.trunk, .statue = c.statue, .bodyColor = fur, .noseX = 3.1, .noseY = 9.5, .noseColor = nose };
        step(canvas);
        auto px = [&](int x) { return c.mirrored ? 29 - x : x; };
        EXPECT_EQ(canvas.get(px(9), 6), eye);
        // The shine sits one column right and one row above the eye, and mirrors with it: column
        // 10 becomes 29 - 10 = 19, which is one left of the mirrored eye at 20.
        RGBA shineSpot = canvas.get(c.mirrored ? px(9) - 1 : px(9) + 1, 5);
        EXPECT_EQ(shineSpot, c.statue ? fur : fur.mix({ 255, 248, 232, 255 }, 140.0 / 255)) << c.mirrored;
        RGBA noseSpot = canvas.get(px(4), 9);
        bool hasNose = c.snout > 0 && !c.trunk;
        EXPECT_EQ(noseSpot, hasNose ? (c.statue ? fur.scaled(0.6) : nose) : fur);
    }
}

}
}
