/*
 * Plots a wheel point by point from angles: first the rim with its inner edge, then the spokes,
 * then the hub. Later parts paint over earlier ones, so the order matters.
 */
#include "core/HalfWorld/Props/PropDraw.h"

#include "core/Primitives/Canvas.h"

#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

constexpr double rimStep = 0.05;
constexpr int spokeCount = 6;
constexpr double spokeStep = 0.5;
constexpr double hubShine = 0.3;

}

void Draw::wheel(Canvas& canvas, int cx, int cy, int r, bool) const
{
    // 126 steps of 0.05 radian: at radius 7 neighbouring points are 0.35 pixel apart, so the rim
    // has no gaps.
    for (int k = 0; rimStep * double(k) < 2 * std::numbers::pi; ++k) {
        double a = rimStep * double(k);
        double c = std::cos(a);
        double s = std::sin(a);
        int x = cx + near(double(r) * c);
        int y = cy + near(double(r) * s);
        canvas.set(x, y, pal.woodDark);
        // One column toward the centre, lit on the upper left.
        int inward = c > 0 ? -1 : 1;
        canvas.set(x + inward, y, s < 0.3 && c < -0.3 ? pal.woodLight : pal.wood);
    }
    double reach = double(r - 1);
    for (int j = 0; j < spokeCount; ++j) {
        // Half a turn is enough, as a spoke runs through the centre to both sides: 6 spokes make
        // 12 arms.
        double b = double(j) * std::numbers::pi / spokeCount;
        for (int i = 0; - reach + spokeStep * double(i) <= reach; ++i) {
            double t = -reach + spokeStep * double(i);
            canvas.set(cx + near(t * std::cos(b)), cy + near(t * std::sin(b)), pal.wood);
        }
    }
    // Last, to cover the crossing of the spokes.
    canvas.rect(cx - 1, cy - 1, 3, 3, pal.hoop);
    canvas.set(cx - 1, cy - 1, pal.hoop.mix(opaqueWhite, hubShine));
}

}
