/*
 * Builds a stone archway around a glowing surface with a spiral of light painted on it. One glow
 * colour, requested or chosen by seed, supplies the surface, the gem, the spiral and the runes, so
 * they stay in tune. portalModel adds the shapes and the painter, and portal finishes the art with
 * its own blocker factor and then sets two light points.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr RGBA violet { 176, 112, 240, 255 };
constexpr RGBA blue { 112, 168, 240, 255 };
constexpr double lightMix = 0.55;
constexpr double runeMix = 0.4;
constexpr int archStones = 13;
constexpr int spiralSteps = 225;
constexpr double spiralStep = 0.08;
constexpr double portalBlockerFactor = 0.9;

// The outline of the glowing surface, up the left side, over the top and down the right.
constexpr Point opening[] = { { 14, 62 }, { 14, 28 }, { 17, 18 }, { 24, 12 }, { 32, 12 }, { 39, 18 }, { 42, 28 }, { 42, 62 } };
constexpr PropArt::Point runes[] = { { 9, 32 }, { 9, 42 }, { 47, 36 }, { 47, 48 } };

RGBA glowColour(const Draw& draw)
{
    if (auto colour = requestColour(draw))
        return *colour;
    return (draw.seed & 1) ? violet : blue; // odd seeds of either sign
}

}

Sculpted portalModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(56, 66);
    Sculpt& m = *out.model;
    RGBA glow = glowColour(draw);
    int masonry = standardMat(m, pal, pal.stone, Tex::masonry);
    int stone = standardMat(m, pal, pal.stoneTop, Tex::stone);
    int surface = glowMat(m, glow);

    // Set at depth -6, behind the pillars and arch stones.
    m.poly(opening, -6, 0, 0, 1, surface);
    m.box(4, 24, 10, 38, 4, 0, masonry, stone);
    m.box(42, 24, 10, 38, 4, 0, masonry, stone);
    for (int i = 0; i < archStones; ++i) {
        // Dividing by 12, one less than the stone count, puts stones at both ends: i = 0 gives (9,
        // 26), i = 6 the top at (28, 9) and i = 12 gives (47, 26). Change the divisor together
        // with archStones.
        double a = (double(i) / 12 + 1) * std::numbers::pi;
        m.ball(28 + 19 * std::cos(a), 26 + 17 * std::sin(a), 1, 5, 4.5, 4, masonry);
    }
    int gem = standardMat(m, pal, glow, Tex::crystal);
    m.ball(28, 9, 3, 4, 4, 3, gem);
    m.box(2, 60, 14, 3, 3, 1, stone);
    m.box(40, 60, 14, 3, 3, 1, stone);

    RGBA light = glow.mix(opaqueWhite, lightMix);
    RGBA rune = glow.mix(opaqueWhite, runeMix);
    out.paint = [glow, light, rune](Canvas& canvas) {
        for (int k = 0; k < spiralSteps; ++k) {
            // t runs from 0 to 17.92, a little over three turns, starting at (28, 38) and reaching
            // about 13 columns and 20 rows from there.
            double t = k * spiralStep;
            auto x = int(std::cos(1.1 * t) * t * 0.75 + 28); // truncation
            auto y = int(std::sin(1.1 * t) * t * 1.1 + 38);
            if (!canvas.contains(x, y))
                continue;
            RGBA under = canvas.get(x, y);
            // Inside the opening the spiral lights any drawn pixel; beyond it only the surface.
            bool inOpening = under.a != 0 && std::abs(x - 28) <= 12 && y >= 17 && y <= 60;
            // The comparison is exact, so beyond the opening's limits a shaded or already lit
            // pixel does not count as surface.
            if (under == glow || inOpening)
                canvas.set(x, y, light);
        }
        for (PropArt::Point p : runes) {
            // Each rune is two pixels, the pale one above the plain glow.
            canvas.set(p.x, p.y, rune);
            canvas.set(p.x, p.y + 1, glow);
        }
    };
    return out;
}

PropArt portal(Draw& draw)
{
    Sculpted sculpted = portalModel(draw);
    PropArt art = finished(sculpted, draw, portalBlockerFactor);
    // The lights match the spiral's centre and the gem. They are set on the finished art, so this
    // has to follow finished.
    art.glow = { { 28, 38 }, { 28, 9 } };
    return art;
}

}
