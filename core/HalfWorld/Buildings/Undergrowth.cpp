/*
 * Paints a stump, a fallen log and a fern on small canvases of fixed size, using the shared bark
 * and leaf ramps. The stump and log shade their bark row by row and then lay the cut wood over it,
 * and the seed reaches them only through noise. The fern instead draws an angle and a length for
 * each frond from its own generator.
 */
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel::Trees {

namespace {

constexpr RGBA lightWood { 214, 174, 118, 255 };
constexpr RGBA ringWood { 192, 147, 92, 255 };
constexpr RGBA crack { 142, 98, 56, 255 };
constexpr RGBA pith { 154, 110, 64, 255 };
constexpr RGBA moss { 110, 154, 58, 255 };
constexpr RGBA mossLight { 154, 203, 106, 255 };

}

PropArt stump(std::int64_t seed)
{
    auto canvas = std::make_shared<Canvas>(48, 40);
    Canvas& c = *canvas;
    for (int y = 14; y <= 33; ++y) {
        const double hw = y <= 28 ? 14 : 14 + 1.4 * (y - 28); // the flaring foot
        for (int x = int(24 - hw); x < int(24 + hw); ++x) {
            const double d = (x - (24 - hw)) / (2 * hw);
            // d runs from 0 at the left edge to 1 at the right, so the left side is lit. Darkening
            // stops at 1 because shade 0 is kept for the outline.
            int index = d < 0.2 ? 4 : (d < 0.55 ? 3 : (d < 0.82 ? 2 : 1));
            if (Noise::value(0.5 * x, y / 6.0, seed) > 0.7)
                index = std::max(1, index - 1);
            c.set(x, y, bark[std::size_t(index)]);
        }
    }
    // Slightly larger than the cut face painted next, so a rim of bark stays visible around it.
    c.ellipse(24, 14, 14.5, 6.5, bark[1]);
    for (int y = 6; y <= 21; ++y) {
        for (int x = 8; x <= 39; ++x) {
            const double o = std::hypot((x - 24) / 13.5, (y - 14) / 5.6);
            if (o > 1)
                continue;
            // Whole-number bands of v alternate between the two woods, and the noise makes the
            // rings wobble. With no noise, o = 0.3 gives 1.5, a ring, and o = 0.5 gives 2.5, light
            // wood.
            const double v = Noise::value(0.25 * x, 0.25 * y, seed) * 0.8 + 5 * o;
            c.set(x, y, int(v) % 2 == 1 ? ringWood : lightWood);
        }
    }
    c.line(24, 14, 33, 11, crack);
    c.outline(bark[0]);
    return PropArt(canvas, 24, 33, { 6, 0, 19, 6 }, { 30, 10 });
}

PropArt log(std::int64_t seed)
{
    auto canvas = std::make_shared<Canvas>(70, 30);
    Canvas& c = *canvas;
    for (int y = 6; y <= 25; ++y) {
        const double e = (y - 6) / 20.0;
        const int index = e < 0.2 ? 4 : (e < 0.5 ? 3 : (e < 0.8 ? 2 : 1)); // lit from above
        const int alt = std::max(1, index - 1);
        // The noise is stretched along x, so the grain runs the length of the log.
        for (int x = 8; x <= 61; ++x)
            c.set(x, y, bark[std::size_t(Noise::value(x / 9.0, 0.5 * y, seed) > 0.7 ? alt : index)]);
    }
    c.ellipse(62, 16, 7, 10, bark[1]);
    c.ellipse(62, 16, 5.5, 8.5, lightWood);
    c.ellipse(62, 16, 3, 5, ringWood);
    c.ellipse(62, 16, 1, 2, pith);
    for (int m = 0; m < 6; ++m) {
        c.set(14 + 7 * m, m % 2 == 0 ? 7 : 8, moss);
        c.set(15 + 7 * m, 7, mossLight);
    }
    c.outline(bark[0]);
    return PropArt(canvas, 35, 25, { 4, 0, 32, 6 }, { 56, 12 });
}

PropArt fern(std::int64_t seed)
{
    SeededRNG rng { std::uint64_t(seed) * 911u };
    auto canvas = std::make_shared<Canvas>(40, 30);
    Canvas& c = *canvas;
    for (int frond = 0; frond < 7; ++frond) {
        // The fronds fan from left at -pi, through straight up, to right at 0, each with a little
        // jitter. Since y grows downward, a negative sine points up.
        const double a = frond / 6.0 * std::numbers::pi - std::numbers::pi + rng.realThrough(-0.15, 0.15);
        const double length = rng.realThrough(11, 15);
        const RGBA highlight = a < -1.57 ? leaf[5] : leaf[4];
        for (int w = 0; w < int(length); ++w) {
            const double x = 20 + w * std::cos(a);
            const double y = 24 + 0.75 * w * std::sin(a) + 4 * std::pow(w / length, 2); // drooping toward the tip
            // The frond swells from 0.6 at its root to 4.2 halfway along, then narrows again.
            const double E = 3.6 * std::sin(std::numbers::pi * w / length) + 0.6;
            c.ellipse(x, y, E, 0.8 * E, leaf[2]);
            c.ellipse(x - 0.4, y - 0.6, 0.7 * E, 0.5 * E, highlight);
            if (w % 2 == 0)
                c.set(int(x), int(y), leaf[2]); // the rib
        }
    }
    c.outline(leaf[0]);
    PropArt art(canvas, 20, 27, { 2, 0, 15, 4 }, { 0, 0 });
    art.sway = 0.2;
    return art;
}

}
