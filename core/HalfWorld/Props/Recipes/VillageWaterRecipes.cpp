/*
 * Builds the well and the fountain as stone solids, and paints their water pixel by pixel
 * afterwards. Pool is the shared test for which pixels lie on a water surface, and its v also
 * tells far from near for the shading. The paint functions use fixed coordinates that match the
 * cylinders in the models, so the two must be changed together. Palettes are captured by value, so
 * a paint step does not need the context.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

// Inside the ellipse of radii rx, ry about (cx, cy), sampled at whole pixel coordinates.
struct Pool {
    double cx, cy, rx, ry;

    // u and v are offsets from the centre in units of the radius, from -1 to 1 inside the ellipse.
    // A negative v is the far side. Neither radius may be 0.
    double u(int x) const { return (double(x) - cx) / rx; }
    double v(int y) const { return (double(y) - cy) / ry; }
    bool holds(int x, int y) const { return u(x) * u(x) + v(y) * v(y) < 1; }
};

// The water down the shaft, darker at the far side, with a glint.
void wellWater(Canvas& canvas, const Palette& pal)
{
    // The loops cover exactly the whole pixels in this ellipse: 20 - 8.5 = 11.5 gives column 12
    // and 30 - 2.4 = 27.6 gives row 28. A larger pool needs wider loops. Of the rows, 28 and 29
    // fall below v = -0.2 and come out dark.
    constexpr Pool water { 20, 30, 8.5, 2.4 };
    for (int x = 12; x <= 28; ++x) {
        for (int y = 28; y <= 32; ++y) {
            if (water.holds(x, y))
                canvas.set(x, y, water.v(y) < -0.2 ? pal.seaDeep.scaled(0.6) : pal.seaDeep);
        }
    }
    canvas.hline(16, 30, 3, pal.seaLight);
}

// The basin's water, with the column's foot left dry down to row 36.
void fountainPool(Canvas& canvas, const Palette& pal)
{
    constexpr Pool basin { 26, 34, 20.5, 6.4 };
    RGBA sparkle = pal.seaLight.mix(opaqueWhite, 0.4);
    for (int y = 30; y <= 40; ++y) {
        for (int x = 5; x <= 47; ++x) {
            // Columns 23 to 29 match the column's radius of 3. Without this test the water would
            // be painted over its foot.
            if (!basin.holds(x, y) || (y <= 36 && std::abs(x - 26) <= 3))
                continue;
            RGBA colour = pal.sea;
            // A fixed wave pattern scatters the sparkles, so they are the same on each render. It
            // is tested first, which lets sparkles appear on the dark far rows, 30 to 32, as well.
            if (std::abs(std::sin(0.5 * x + 1.3 * y)) > 0.93)
                colour = sparkle;
            else if (basin.v(y) < -0.3)
                colour = pal.seaDeep;
            canvas.set(x, y, colour);
        }
    }
}

constexpr int jetSteps = 25;

// Two arcs falling from the nozzle to either side, with droplets on every other step.
void fountainJets(Canvas& canvas, const Palette& pal)
{
    RGBA jet = pal.iceLight.mix(opaqueWhite, 0.4);
    RGBA spray = pal.seaLight.mix(opaqueWhite, 0.3);
    for (int side : { -1, 1 }) {
        double s = side;
        for (int i = 0; i < jetSteps; ++i) {
            // Runs from 0 to 0.96 along the arc. The sine lifts the jet a little at first, then
            // the squared term pulls it down, to row 20 at the last step. From i = 13 on, a is
            // above 0.5 and the colour turns to spray.
            double a = 0.04 * i;
            // Coordinates are positive here, so truncation rounds left and the arcs differ by a
            // pixel: at a = 0.96 they end at columns 12 and 39.
            auto x = int(s * a * 14 + 26); // truncation
            auto y = int(4 * std::sin(-0.9 * std::numbers::pi * a) + 6 + 18 * a * a);
            canvas.set(x, y, a > 0.5 ? spray : jet);
            // These drops spill from the bowl, not the nozzle: they start 9 columns out at row 18,
            // the bowl's rim, and fall to row 31 in the pool.
            if (int(25 * a) % 2 == 0)
                canvas.set(int((9 * a + 9) * s + 26), int(15 * a * a + 18), spray);
        }
    }
    canvas.set(26, 4, opaqueWhite);
    canvas.set(25, 5, jet);
    canvas.set(27, 5, jet);
}

}

Sculpted wellModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(40, 48);
    Sculpt& model = *out.model;
    int shaft = standardMat(model, pal, pal.stone, Tex::masonry);
    int rim = standardMat(model, pal, pal.stoneTop, Tex::stone);
    int post = standardMat(model, pal, pal.wood, Tex::wood);
    int roof = standardMat(model, pal, pal.banner.mix(pal.woodDark, 0.4), Tex::planks);
    model.limb(7, 12, -2, 7, 38, -2, 1.5, 1.5, post);
    model.limb(33, 12, -2, 33, 38, -2, 1.5, 1.5, post);
    model.limb(6, 17, 0, 34, 17, 0, 1, 1, post);
    model.cyl(20, 30, 42, 12, 0, shaft, rim, 0.4, true);
    constexpr std::array<Sculpt::Point, 6> roofFront { { { 3, 13 }, { 20, 3 }, { 37, 13 }, { 35, 15 }, { 20, 6 }, { 5, 15 } } };
    constexpr std::array<Sculpt::Point, 3> roofSide { { { 20, 3 }, { 37, 13 }, { 35, 15 } } };
    // The side reuses three of the front's corners and lies half a step nearer, so it replaces the
    // right slope with a differently tilted one.
    model.poly(roofFront, 8, 0, -0.8, 0.6, roof, 0);
    model.poly(roofSide, 8.5, 0.6, -0.5, 0.6, roof, 0);
    int rope = standardMat(model, pal, { 200, 180, 138, 255 }, Tex::smooth);
    // Hangs from the crossbeam at row 17 and ends at row 26, just inside the bucket, whose top is
    // at 25.
    model.limb(20, 17, 2, 20, 26, 2, 0.4, 0.4, rope);
    int bucket = standardMat(model, pal, pal.wood, Tex::planks);
    int bucketTop = standardMat(model, pal, pal.woodDark, Tex::smooth);
    model.cyl(20, 25, 28, 2.4, 3, bucket, bucketTop, 0.42, true);
    out.paint = [pal](Canvas& c) { wellWater(c, pal); };
    return out;
}

Sculpted fountainModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(52, 50);
    Sculpt& model = *out.model;
    int basin = standardMat(model, pal, pal.stone, Tex::masonry);
    int rim = standardMat(model, pal, pal.stoneTop, Tex::stone);
    int marble = standardMat(model, pal, pal.stoneLight, Tex::marble);
    model.cyl(26, 34, 44, 23, 0, basin, rim, 0.36, true);
    // The column's foot is on row 34, the pool's centre row, so it appears to stand in the middle
    // of the water.
    model.cyl(26, 16, 34, 3, 2, marble, std::nullopt, 0.42, true);
    model.cyl(26, 18, 20, 9, 1, marble, rim, 0.35, true);
    model.ball(26, 20, 1, 9, 3, 3, marble, 20); // the bowl's underside only
    model.cyl(26, 9, 17, 1.8, 3, marble, std::nullopt, 0.42, true);
    model.ball(26, 8, 4, 2.6, 2.4, 2, marble);
    // The pool comes first, since the falling drops land on it and would be painted over
    // otherwise.
    out.paint = [pal](Canvas& c) {
        fountainPool(c, pal);
        fountainJets(c, pal);
    };
    return out;
}

}
