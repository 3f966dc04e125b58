/*
 * Builds a seashell from a fan-shaped polygon and a hinge box, then inks ribs over the rendered
 * pixels. shell hands the model to finished for the default finish. The paint step holds its ink
 * by value and needs nothing from the context.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA shellPink { 244, 216, 196, 255 };
constexpr RGBA hingePink { 240, 168, 160, 255 };
constexpr RGBA ribColour { 216, 168, 144, 255 };
constexpr int arcPoints = 13;
constexpr int ribs = 9;

}

Sculpted shellModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(30, 24);
    Sculpt& m = *out.model;
    int body = standardMat(m, pal, tint(pal, shellPink), Tex::smooth);
    int hinge = standardMat(m, pal, tint(pal, hingePink), Tex::smooth);

    std::array<Sculpt::Point, arcPoints + 1> fan;
    fan[0] = { 15, 21 };
    for (int j = 0; j < arcPoints; ++j) {
        // Sweeps from 1.05 pi to 1.95 pi, the upper half since y grows downwards: j = 6 gives 1.5
        // pi and the top point (15, 4). The 12 is arcPoints - 1 and must follow it.
        double a = (double(j) / 12 * 0.9 + 1.05) * std::numbers::pi;
        fan[std::size_t(j) + 1] = { 15 + 13 * std::cos(a), 19 + 15 * std::sin(a) };
    }
    m.poly(fan, 0, -0.2, -0.3, 1, body);
    m.box(11, 20, 8, 2.4, 0, 2, hinge);

    RGBA ink = ribColour.mix(pal.shadowInk, 0.1);
    out.paint = [ink](Canvas& canvas) {
        for (int k = 0; k < ribs; ++k) {
            double theta = (k * 0.125 * 0.76 + 1.12) * std::numbers::pi;
            // Half-pixel steps leave no holes in a rib. The angles, 1.12 pi to 1.88 pi, stay
            // within the fan's own sweep.
            for (int step = 0; step <= 20; ++step) {
                double t = 3 + 0.5 * step;
                auto x = int(t * std::cos(theta) + 15); // truncation
                auto y = int(t * std::sin(theta) * 1.1 + 19);
                // Ribs stay on the shell.
                if (canvas.contains(x, y) && canvas.get(x, y).a != 0)
                    canvas.set(x, y, ink);
            }
        }
    };
    return out;
}

PropArt shell(Draw& draw)
{
    return finished(shellModel(draw), draw);
}

}
