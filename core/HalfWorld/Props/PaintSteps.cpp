/*
 * Adds the small details of a prop straight onto its canvas: eyes, noses, tail spots, wheels, a
 * door and log marks. Positions come in unmirrored recipe coordinates, and the steps that can be
 * mirrored flip the column themselves just before drawing. Those holding a Draw or a Sculpt keep a
 * reference, so that object must still exist when the step runs.
 */
#include "core/HalfWorld/Props/PaintSteps.h"

#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

constexpr RGBA birdEye { 22, 18, 26, 255 };
constexpr double statueNoseShade = 0.6;
constexpr RGBA eyeShine { 255, 248, 232, 140 };
constexpr RGBA tailGold { 232, 192, 64, 255 };
constexpr RGBA tailBlue { 30, 58, 128, 255 };
constexpr int tailEyes = 7;
constexpr double tailRadius = 11;
constexpr double tailSweep = 0.65;
constexpr double tailCentreDx = 6;
constexpr double tailCentreDy = -2;
constexpr double noseForward = 0.8;

// Stored as is, without blending, when the point lies on the canvas.
void store(Canvas& canvas, int x, int y, RGBA colour)
{
    if (canvas.contains(x, y))
        canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)] = colour;
}

}

void BirdPaint::operator()(Canvas& canvas) const
{
    // Rounded first and flipped afterwards, so that the mirrored eye is the exact reflection: in a
    // width of 40, column 10 becomes 29.
    int x = near(eyeX);
    if (mirrored)
        x = width - 1 - x;
    canvas.set(x, near(eyeY), statue ? bodyColor.scaled(statueEyeShade) : birdEye);

    if (!fanTail || statue)
        return;
    double cx = bodyX + tailCentreDx;
    double cy = bodyY + tailCentreDy;
    for (int i = 0; i < tailEyes; ++i) {
        // The angle runs from pi to 1.65 pi, and dividing by tailEyes - 1 puts a spot on both
        // ends. Unmirrored, the first is 17 columns right of bodyX, level with the tail's centre;
        // the arc then rises to 11 rows above it and ends about one column right of bodyX.
        double t = std::numbers::pi * (1 + tailSweep * double(i) / (tailEyes - 1));
        int column = int(cx - tailRadius * std::cos(t)); // truncation
        if (mirrored)
            column = width - 1 - column;
        int row = int(cy + tailRadius * std::sin(t)); // truncation
        if (column < 0)
            continue;
        store(canvas, column, row, tailGold);
        store(canvas, column, row + 1, tailBlue);
    }
}

void QuadrupedPaint::operator()(Canvas& canvas) const
{
    auto px = [this](double x) { return mirrored ? width - 1 - near(x) : near(x); };
    canvas.set(px(eyeX), near(eyeY), eyeColor);
    if (!statue) {
        // One row up and one column toward the back of the head.
        int back = mirrored ? -1 : 1;
        canvas.set(px(eyeX) + back, near(eyeY) - 1, eyeShine);
    }
    // Drawn for a snout without a trunk. The 0.8 is added before the flip, so the shift turns
    // round with the animal.
    if (snoutLength > 0 && !trunk)
        canvas.set(px(noseX + noseForward), near(noseY) - 1, statue ? bodyColor.scaled(statueNoseShade) : noseColor);
}

namespace {

constexpr int appleCartWidth = 44;
constexpr int appleCartWheelX = 26;
constexpr int appleCartWheelY = 25;
constexpr int appleCartWheelRadius = 6;
constexpr int wagonWidth = 56;
constexpr int wagonWheelY = 32;
constexpr int wagonWheelRadius = 7;
constexpr int wagonFrontWheelX = 14;
constexpr int wagonBackWheelX = 37;
constexpr int logLastColumn = 43;
constexpr int logMarkColumn = 7;

}

// The carts mirror a wheel centre c to width - c, one column right of the mirrored pixel.
void AppleCartPaint::operator()(Canvas& canvas) const
{
    // Mirrored, 44 - 26 puts the centre at 18, where flipping the pixel would give 17.
    int cx = mirrored ? appleCartWidth - appleCartWheelX : appleCartWheelX;
    draw.wheel(canvas, cx, appleCartWheelY, appleCartWheelRadius, false);
}

void WagonPaint::operator()(Canvas& canvas) const
{
    // Mirroring swaps the sides: the wheels at 14 and 37 move to 42 and 19.
    for (int wheelX : { wagonFrontWheelX, wagonBackWheelX }) {
        int cx = mirrored ? wagonWidth - wheelX : wheelX;
        draw.wheel(canvas, cx, wagonWheelY, wagonWheelRadius, false);
    }
}

void WindmillPaint::operator()(Canvas& canvas) const
{
    const Palette& pal = draw.pal;
    // The lighter panel is inset on the left, top and right but reaches the same bottom row, 87,
    // so the dark frame stays open below. Column 32 is the middle of the panel's five.
    canvas.rect(29, 76, 7, 12, pal.woodDark);
    canvas.rect(30, 77, 5, 11, pal.wood);
    canvas.vline(32, 77, 11, pal.woodDark);
    canvas.rect(30, 56, 4, 5, pal.glass);
    canvas.hline(30, 56, 4, pal.glassShine);
}

void LogPaint::operator()(Canvas& canvas) const
{
    // Subtracting from the last column, not the width, gives the exact reflection: 43 - 7 = 36.
    int x = model.mirror ? logLastColumn - logMarkColumn : logMarkColumn;
    canvas.set(x, 12, draw.pal.woodDark);
    canvas.set(x, 10, draw.pal.wood);
    canvas.set(x, 14, draw.pal.wood);
}

}
