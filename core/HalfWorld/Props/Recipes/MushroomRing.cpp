/*
 * Builds a ring of nine mushrooms with sparkles scattered inside it. places lays them out on an
 * ellipse and sorts them by depth, and the model function gives each a size hashed from its
 * position and the seed. The sparkles are painted from the same hash, so a seed repeats the whole
 * picture without a running generator. Unlike a plain prop, the ring ends in zeroBlockerFinish and
 * gets a light afterwards.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA ringRed { 216, 74, 58, 255 };
constexpr RGBA ringViolet { 176, 112, 208, 255 };
constexpr RGBA ringStem { 237, 228, 208, 255 };
constexpr RGBA ringSpot { 244, 238, 224, 255 };
constexpr RGBA sparkle { 248, 240, 160, 255 };
constexpr RGBA sparkleHalo { 248, 240, 160, 110 };
constexpr int mushroomCount = 9;
constexpr int sparkleCount = 8;
constexpr PropArt::Point ringLight { 25, 14 };

struct Place {
    // depth is the sine of the angle, from -1 at the back to 1 at the front.
    double x, y, depth;
};

// Around an ellipse, back of the ring first.
std::array<Place, mushroomCount> places()
{
    std::array<Place, mushroomCount> ring;
    for (int i = 0; i < mushroomCount; ++i) {
        // Mushrooms stand 40 degrees apart, and the 0.3 radians turn the whole ring a little.
        double a = (double(i) / mushroomCount) * 2 * std::numbers::pi + 0.3;
        ring[std::size_t(i)] = { 25 + 19 * std::cos(a), 17 + 8 * std::sin(a), std::sin(a) };
    }
    std::ranges::sort(ring, {}, &Place::depth);
    return ring;
}

}

Sculpted mushroomRingModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(50, 30);
    Sculpt& m = *out.model;
    // Without a requested colour, odd seeds give violet and even seeds red.
    RGBA capColour = requestColour(draw).value_or((draw.seed & 1) ? ringViolet : ringRed);
    PropMat capMaterial = standardMaterial(pal, capColour, Tex::spots);
    capMaterial.alt = PropMat::rampFor(ringSpot, pal);
    int cap = m.mat(capMaterial);
    int stemMat = standardMat(m, pal, ringStem, Tex::smooth);

    for (Place p : places()) {
        // Hashing the truncated position makes the size independent of the order in which
        // mushrooms are visited.
        double scale = 0.8 + 0.5 * Noise::hash(std::int64_t(p.x), std::int64_t(p.y), draw.seed);
        double capR = 3.6 * scale;
        double stemR = 0.38 * capR;
        double zb = 8 * p.depth;
        // Growth goes upward: at scale 1 the top is at p.y and the base at p.y + 5.28, while at
        // 1.2 the top rises by 1.2 rows and the base by only about 0.14.
        double top = p.y + 6 - 6 * scale;
        double base = p.y + 6 - 0.2 * capR;
        m.cyl(p.x, top, base, stemR, zb, stemMat, std::nullopt, 0.42, false);
        m.ball(p.x, top, zb + 1, capR, 0.75 * capR, 0.7 * capR, cap, -1e9, top + 0.15 * capR);
        m.ball(p.x, top + 0.1 * capR, zb, 0.9 * capR, 0.25 * capR, 0.2 * capR, stemMat);
    }

    std::int64_t seed = draw.seed;
    out.paint = [seed](Canvas& canvas) {
        for (int k = 0; k < sparkleCount; ++k) {
            int x = 12 + int(26 * Noise::hash(k, 1, seed));
            int y = 6 + int(14 * Noise::hash(k, 2, seed));
            storePixel(canvas, x, y, sparkle);
            // The fainter pixel goes directly below its sparkle.
            canvas.set(x, y + 1, sparkleHalo);
        }
    };
    return out;
}

PropArt mushroomRing(Draw& draw)
{
    Sculpted sculpted = mushroomRingModel(draw);
    PropArt art = zeroBlockerFinish(*sculpted.model, sculpted.render(draw.seed, draw.paint()));
    // The light sits near the middle of the ring, three rows above the ellipse's centre.
    art.glow = { ringLight };
    return art;
}

}
