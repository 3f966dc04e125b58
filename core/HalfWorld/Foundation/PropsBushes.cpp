/*
 * Draws the two bushes from overlapping circles. One template walks the canvas and hands each
 * covered pixel to a callback, which picks its colour from the palette and from hashes of position
 * and seed. The outline goes on last, and the finished canvas is wrapped with its foot, shadow and
 * blocker.
 */
#include "core/HalfWorld/Foundation/Props.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

namespace dioravel::Props {

namespace {

struct Circle {
    double cx, cy, r;
};

// A bush is a union of circles sampled at pixel centres. For a member pixel, calls
// paint(x, y, height): height is the smallest (py - cy) / r over all circles, about -1 at the top.
template<typename Paint>
void forEachBushPixel(const Canvas& canvas, std::span<const Circle> circles, Paint&& paint)
{
    for (int y = 0; y < canvas.height(); ++y) {
        double py = y + 0.5;
        for (int x = 0; x < canvas.width(); ++x) {
            double px = x + 0.5;
            bool member = false;
            // Starts above any height a small canvas can give, so the first circle replaces it.
            // The minimum also counts circles that do not cover the pixel, which keeps height
            // continuous where circles meet. Radii must not be 0.
            double height = 1e9;
            for (const Circle& circle : circles) {
                double dx = px - circle.cx;
                double dy = py - circle.cy;
                member = member || circle.r * circle.r >= dx * dx + dy * dy;
                height = std::min(height, (py - circle.cy) / circle.r);
            }
            if (member)
                paint(x, y, height);
        }
    }
}

}

PropArt berryBush(std::int64_t seed, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(24, 20);
    Canvas& c = *canvas;
    constexpr Circle circles[] = { { 12, 12, 8 }, { 6, 13, 5.5 }, { 18, 13, 5.5 }, { 10, 7, 5 }, { 15, 7, 4.5 } };
    forEachBushPixel(c, circles, [&](int x, int y, double height) {
        // The snow line varies by column only.
        if (paint.snow && height < Noise::hash(x, 0, seed) * 0.4 - 0.1) {
            // A column hash of 0.5 puts the snow line at 0.5 * 0.4 - 0.1 = 0.1, and pixels with a
            // smaller height turn to snow. The early return keeps berries off the snow.
            c.set(x, y, height < -0.55 ? p.grassTip : p.capTop);
            return;
        }
        // Leaf and berry rolls use different seeds; with a shared one, berries would replace dark
        // leaves only.
        RGBA colour = Noise::hash(x, y, Noise::seedPlus(seed, 1)) < 0.35 ? p.berryLeafDark : p.berryLeaf;
        if (Noise::hash(x, y, Noise::seedPlus(seed, 2)) < 0.08)
            colour = p.berry;
        c.set(x, y, colour);
    });
    c.outline(p.berryOutline);
    PropArt art(canvas, 12, 18, { 2, 0, 11, 4 }, { 16, 4 });
    art.sway = 0.4;
    return art;
}

PropArt bush(std::int64_t seed, const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(26, 18);
    Canvas& c = *canvas;
    constexpr Circle circles[] = { { 13, 10, 8 }, { 7, 11, 6 }, { 19, 11, 6 }, { 11, 6, 5 }, { 16, 6, 5 } };
    forEachBushPixel(c, circles, [&](int x, int y, double height) {
        double px = x + 0.5;
        double py = y + 0.5;
        // Shade rises towards the upper left. Pixel (12, 3) gives about 5.4, which rounds to 5 and
        // is clamped to 4; pixel (20, 14) gives about 0.59 and takes leaf 1.
        double shade = ((px - 13) / -10 + 3) - (py - 9) / 5 - height;
        auto index = std::int64_t(std::round(shade));
        if (Noise::hash(x, y, seed) < 0.1)
            index -= 1;
        c.set(x, y, p.leaves[std::clamp<std::int64_t>(index, 0, 4)]);
    });
    c.outline(p.leafOutline);
    PropArt art(canvas, 13, 16, { 2, 0, 12, 4 }, { 16, 4 });
    art.sway = 0.35;
    return art;
}

}
