/*
 * Checks a canvas of pixels whose colour is not multiplied by alpha: how a colour blends onto a
 * pixel, which pixels each shape covers, and what the canvas exports. Drawing calls change the
 * canvas in place, and several tests then collect the pixels with any alpha and compare them with
 * a list. That list comes out row by row from the top, so expected lists must be in that order,
 * whichever way a shape was drawn. Export multiplies colour by alpha and hands out a separate
 * copy.
 */
#include "core/Primitives/Canvas.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace dioravel;

namespace {

constexpr RGBA clear { 0, 0, 0, 0 };
constexpr RGBA white { 255, 255, 255, 255 };
constexpr RGBA red { 200, 0, 0, 255 };

std::vector<std::pair<int, int>> drawnPixels(const Canvas& canvas)
{
    std::vector<std::pair<int, int>> drawn;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.get(x, y).a != 0)
                drawn.emplace_back(x, y);
        }
    }
    return drawn;
}

}

TEST(Canvas, SetBlendsByTheRule)
{
    struct Case {
        RGBA destination;
        RGBA colour;
        RGBA expected;
    };
    // Over a visible pixel, colour moves toward the new one by the new alpha alone: 255 + (10 -
    // 255) * 100 / 255 = 158.9, stored as 159. Alpha grows by a share of what is left: 128 +
    // trunc(127 * 128 / 255) = 128 + 63 = 191. A fully clear destination takes the new colour and
    // alpha unchanged, and a new alpha of 0 changes nothing.
    const Case cases[] = {
        { clear, { 10, 20, 30, 0 }, clear },
        { { 1, 2, 3, 4 }, { 10, 20, 30, 0 }, { 1, 2, 3, 4 } },
        { clear, { 10, 20, 30, 100 }, { 10, 20, 30, 100 } },
        { white, { 10, 20, 30, 100 }, { 159, 163, 167, 255 } },
        { { 9, 9, 9, 77 }, { 10, 20, 30, 255 }, { 10, 20, 30, 255 } },
        { { 0, 0, 0, 128 }, { 255, 255, 255, 128 }, { 128, 128, 128, 191 } },
        // Half-transparent over itself: colour unchanged, alpha grows by trunc((255 - a) * a / 255).
        { { 40, 80, 120, 100 }, { 40, 80, 120, 100 }, { 40, 80, 120, 160 } },
    };
    for (const Case& c : cases) {
        Canvas canvas(1, 1, c.destination);
        canvas.set(0, 0, c.colour);
        EXPECT_EQ(canvas.get(0, 0), c.expected);
    }
}

TEST(Canvas, OperationsClipSilently)
{
    Canvas canvas(4, 3);
    canvas.set(-1, 0, red);
    canvas.set(4, 0, red);
    // Covers columns -2 to 0 and rows -1 to 0, of which only (0, 0) lies on the canvas.
    canvas.rect(-2, -1, 3, 2, red);
    canvas.rect(10, 10, 5, 5, red);
    // A width of zero or less draws nothing; a negative one does not flip the rectangle to the
    // other side.
    canvas.rect(1, 1, 0, 9, red);
    canvas.rect(1, 1, -3, 2, red);
    canvas.ellipse(100, 100, 3, 3, red);
    canvas.line(-5, 2, 10, 2, red);
    // Only the source's top left pixel reaches the canvas, at (3, 2), where the line has already
    // drawn.
    canvas.draw(Canvas(3, 3, red), 3, 2);
    EXPECT_EQ(drawnPixels(canvas), (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 } }));
    // Reads outside the canvas give the clear colour, and a negative width makes a canvas without
    // pixels.
    EXPECT_EQ(canvas.get(-1, 0), clear);
    EXPECT_EQ(canvas.get(0, 3), clear);
    EXPECT_EQ(Canvas(-3, 2).px.size(), 0u);
}

TEST(Canvas, RectEqualsSetPerPixel)
{
    Canvas viaRect(5, 5, { 30, 60, 90, 120 });
    Canvas viaSet = viaRect;
    // The colour must be translucent: with an opaque one, blending a pixel twice looks the same as
    // once. The row and the column share (4, 0), so that pixel is blended twice on both canvases.
    const RGBA colour { 200, 100, 50, 90 };
    viaRect.rect(1, 1, 3, 4, colour);
    viaRect.hline(0, 0, 5, colour);
    viaRect.vline(4, 0, 5, colour);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 4; ++x)
            viaSet.set(x, y, colour);
    for (int x = 0; x < 5; ++x)
        viaSet.set(x, 0, colour);
    for (int y = 0; y < 5; ++y)
        viaSet.set(4, y, colour);
    EXPECT_EQ(viaRect, viaSet);
}

TEST(Canvas, LineSteps)
{
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    };
    // The first two cases are one line drawn from either end and must cover the same pixels. Both
    // ends belong to the line.
    const Case cases[] = {
        { 0, 0, 3, 1, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 } } },
        { 3, 1, 0, 0, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 } } }, // 3 - 1.5 rounds to 2, away from zero
        { 2, 2, 2, 2, { { 2, 2 } } },
        { 1, 3, 1, 0, { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } } },
    };
    for (const Case& c : cases) {
        Canvas canvas(5, 5);
        canvas.line(c.x0, c.y0, c.x1, c.y1, red);
        EXPECT_EQ(drawnPixels(canvas), c.pixels);
    }
    // Coinciding ends blend the one pixel twice.
    Canvas canvas(1, 1);
    // The first blend onto clear leaves alpha 100, and the second adds trunc(155 * 100 / 255) =
    // 60.
    canvas.line(0, 0, 0, 0, { 40, 80, 120, 100 });
    EXPECT_EQ(canvas.get(0, 0).a, 160);
}

TEST(Canvas, EllipseSamplesPixelCentres)
{
    Canvas single(9, 9);
    // Pixel (4, 4) has its centre at (4.5, 4.5); the centres of its neighbours are at least a
    // whole pixel away, beyond the radius of 0.5.
    single.ellipse(4.5, 4.5, 0.5, 0.5, red);
    EXPECT_EQ(drawnPixels(single), (std::vector<std::pair<int, int>> { { 4, 4 } }));

    Canvas wide(20, 20);
    // Row 9 has its centre at 9.5, half the vertical radius away, which leaves 1 - 0.25 = 0.75 for
    // the horizontal part. So x may be up to 2 * sqrt(0.75) = 1.73 from 10: centres 8.5 to 11.5
    // are in, 7.5 and 12.5 are out.
    wide.ellipse(10, 10, 2, 1, red);
    std::vector<int> columns;
    for (int x = 0; x < 20; ++x) {
        if (wide.get(x, 9).a)
            columns.push_back(x);
    }
    EXPECT_EQ(columns, (std::vector<int> { 8, 9, 10, 11 }));

    Canvas none(9, 9);
    none.ellipse(4, 4, 0, 3, red);
    none.ellipse(4, 4, 3, 0, red);
    EXPECT_TRUE(drawnPixels(none).empty());
}

TEST(Canvas, OutlineRingsOnlyStrongPixels)
{
    const RGBA ink { 1, 2, 3, 255 };
    Canvas corner(3, 3);
    corner.set(0, 0, red);
    corner.outline(ink);
    // A ring takes the four side neighbours and not the diagonal ones, so a corner pixel gains
    // two. The second pass adds (2, 0), (1, 1) and (0, 2), which makes six.
    EXPECT_EQ(drawnPixels(corner), (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 0, 1 } }));
    EXPECT_EQ(corner.get(1, 0), ink);
    corner.outline(ink); // the second ring grows from the first
    EXPECT_EQ(drawnPixels(corner).size(), 6u);
    EXPECT_EQ(corner.get(1, 1), ink); // not a diagonal of the first pixel: a neighbour of the ring

    Canvas faint(3, 3);
    // Alpha 128 is still too weak to get a ring.
    faint.set(1, 1, { 9, 9, 9, 128 });
    faint.outline(ink);
    EXPECT_EQ(drawnPixels(faint), (std::vector<std::pair<int, int>> { { 1, 1 } }));

    Canvas translucentInk(3, 1);
    translucentInk.set(0, 0, red);
    translucentInk.outline({ 5, 5, 5, 100 });
    translucentInk.outline(ink); // a ring of alpha 100 grows nothing
    EXPECT_EQ(translucentInk.get(2, 0), clear);
}

TEST(Canvas, DrawMirrorsAndSkipsTransparent)
{
    Canvas source(3, 1);
    source.px = { { 10, 0, 0, 255 }, clear, { 30, 0, 0, 255 } };
    Canvas target(5, 1, white);
    // Mirrored, the source reads 30, clear, 10 from the left. Its clear pixel keeps the white
    // beneath it, where a plain copy would leave a hole.
    target.draw(source, 1, 0, true);
    EXPECT_EQ(target.px, (std::vector<RGBA> { white, { 30, 0, 0, 255 }, white, { 10, 0, 0, 255 }, white }));
    // At -2 only source column 2 falls on the canvas, at target column 0.
    target.draw(source, -2, 0, false);
    EXPECT_EQ(target.get(0, 0), (RGBA { 30, 0, 0, 255 }));
}

TEST(Canvas, ImageIsAPremultipliedCopy)
{
    Canvas canvas(2, 1);
    // The second pixel exports 200 * 128 / 255 = 100.4 as 100, and likewise 50 and 25. An alpha of
    // 255 leaves the colour as it is.
    canvas.px = { { 200, 100, 50, 255 }, { 200, 100, 50, 128 } };
    Image image = canvas.image();
    canvas.set(0, 0, { 1, 1, 1, 255 }); // later drawing leaves the image alone
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.end()),
        (std::vector<std::uint8_t> { 200, 100, 50, 255, 100, 50, 25, 128 }));
    EXPECT_TRUE(Canvas(0, 0).image().empty());
}
