/*
 * Adds snow to a finished sprite and builds ground shadows. snowCap edits the canvas in place and
 * searches for the topmost opaque pixel of each column, so the drawers call it after their shapes
 * and before the outline. shadow returns a canvas of its own and needs radii above 0, since it
 * divides by them.
 */
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/Noise.h"

#include <algorithm>

namespace dioravel::Props {

void snowCap(Canvas& canvas, int depth, const PaintContext& paint)
{
    if (!paint.snow || canvas.width() == 0)
        return;
    const Palette& p = paint.palette;
    const int width = canvas.width();
    const int height = canvas.height();
    for (int x = 0; x < width; ++x) {
        int top = 0;
        while (top < height && canvas.get(x, top).a <= 128)
            ++top;
        if (top == height)
            continue;
        // The fixed seed gives the same sprite the same ragged cap each time.
        int extra = Noise::hash(x, top, 141) < 0.4 ? 1 : 0;
        int edge = (x == 0 || x == width - 1) ? 1 : 0;
        // With depth 3 and the extra row, an edge column gets 3 + 1 - 1 = 3 rows: grassTip,
        // capTop, cap. At depth 1 an edge column can reach 0, so one row is still forced.
        int n = depth + extra - edge;
        int rows = std::max(n, 1);
        for (int j = 0; j < rows; ++j) {
            int y = top + j;
            if (y >= height || canvas.get(x, y).a <= 128)
                continue;
            canvas.set(x, y, j == 0 ? p.grassTip : (j == n - 1 ? p.cap : p.capTop));
        }
    }
}

Canvas shadow(double rx, double ry, const PaintContext& paint)
{
    // Radii 11 and 4 give a 24 x 10 canvas.
    Canvas canvas(int(rx + rx) + 2, int(ry + ry) + 2); // truncated
    const RGBA ink = paint.palette.shadowInk;
    const RGBA solid { ink.r, ink.g, ink.b, 90 };
    const RGBA faint { ink.r, ink.g, ink.b, 50 };
    const double halfWidth = canvas.width() * 0.5;
    const double halfHeight = canvas.height() * 0.5;
    for (int y = 0; y < canvas.height(); ++y) {
        double v = ((y + 0.5) - halfHeight) / ry;
        for (int x = 0; x < canvas.width(); ++x) {
            double u = ((x + 0.5) - halfWidth) / rx;
            double d = u * u + v * v;
            if (d <= 0.6)
                canvas.set(x, y, solid);
            else if (d <= 1)
                canvas.set(x, y, (x + y) % 2 == 0 ? solid : faint);
        }
    }
    return canvas;
}

}
