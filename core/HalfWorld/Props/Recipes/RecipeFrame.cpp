/*
 * Holds the steps that recipes share, from palette colours to the finished prop. A recipe starts
 * with emptyModel, sets the mirror, registers materials for their indices and lays its shapes;
 * finished then renders the model and measures its feet to place anchor, shadow and blocker. The
 * model has to be complete by then, since both the image and the foot span are read from it.
 */
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/Primitives/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace dioravel::PropLibrary {

namespace {

constexpr double stoneTowardLight = 0.4;
constexpr double grassTint = 0.05;
constexpr double inkTint = 0.04;
constexpr double outlineShade = 0.28;
constexpr double outlineTowardPalette = 0.45;
constexpr double glowOutlineShade = 0.55;

constexpr double shadowReach = 0.22;
constexpr double shadowPad = 2;
constexpr double shadowWidth = 0.55;
constexpr double shadowDepth = 0.17;
constexpr double shadowMinDepth = 2.5;
constexpr double blockerDepth = 5;
constexpr int footRows = 4;
constexpr PropArt::Shadow padShadow { 0, 0, 0.5, 0.5 };

// A cone row narrower than this draws nothing.
constexpr double coneMinRadius = 0.3;
constexpr double coneNormalSpread = 0.9;
constexpr double coneNormalRise = -0.45;

}

Canvas Sculpted::render(std::int64_t seed, const PaintContext& world) const
{
    return model->render(paint, seed, world);
}

Sculpted emptyModel(int w, int h)
{
    return { std::make_unique<Sculpt>(w, h), {} };
}

std::optional<RGBA> requestColour(const Draw& draw)
{
    return draw.req ? draw.req->color : std::nullopt;
}

std::optional<RGBA> requestMaterial(const Draw& draw)
{
    return draw.req ? draw.req->material : std::nullopt;
}

RGBA statueStone(const Palette& pal)
{
    return pal.stone.mix(pal.stoneLight, stoneTowardLight);
}

RGBA tint(const Palette& pal, RGBA c)
{
    // The second mix also thins the first: c keeps 0.95 * 0.96 = 91.2 %, grassMid has 4.8 % and
    // shadowInk 4 %. Tint a colour once only, before it goes to standardMaterial, which does not
    // tint.
    return c.mix(pal.grassMid, grassTint).mix(pal.shadowInk, inkTint);
}

PropMat standardMaterial(const Palette& pal, RGBA c, PropMat::Tex t)
{
    return PropMat {
        .ramp = PropMat::rampFor(c, pal),
        .tex = t,
        .outline = c.scaled(outlineShade).mix(pal.outline, outlineTowardPalette),
        .alt = std::nullopt,
        .flat = false,
    };
}

int standardMat(Sculpt& model, const Palette& pal, RGBA c, PropMat::Tex t)
{
    return model.mat(standardMaterial(pal, c, t));
}

int glowMat(Sculpt& model, RGBA c)
{
    // Five equal ramp steps give the same colour at every level of light, and the outline leaves
    // the palette out.
    return model.mat(PropMat {
        .ramp = { c, c, c, c, c },
        .tex = PropMat::Tex::glow,
        .outline = c.scaled(glowOutlineShade),
        .alt = std::nullopt,
        .flat = true,
    });
}

bool mirrorsBySeed(std::int64_t seed)
{
    return seed % 2 == 1; // the remainder takes the seed's sign
}

void mirrorBySeed(Sculpt& model, std::int64_t seed)
{
    model.mirror = mirrorsBySeed(seed);
}

std::size_t seedIndex(std::int64_t seed, std::size_t count)
{
    auto n = std::int64_t(count);
    // The inner remainder can be negative, so n is added and the remainder taken again: seed -1
    // with count 5 gives -1, 4, 4, and seed 7 gives 2, 7, 2. count must not be 0.
    return std::size_t(((seed % n) + n) % n);
}

void storePixel(Canvas& canvas, int x, int y, RGBA colour)
{
    // The test must come before the casts, as a negative coordinate would turn into a huge index.
    if (canvas.contains(x, y))
        canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)] = colour;
}

void storeBlock(Canvas& canvas, int x, int y, int w, int h, RGBA colour)
{
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column)
            storePixel(canvas, column, row, colour);
    }
}

PropArt standardFinish(const Sculpt& model, Canvas canvas, double k)
{
    auto [left, right] = model.footSpan(footRows);
    // Both end columns count: feet from column 10 to 29 span 20.
    double span = double(right - left + 1);
    // A span of 40 gives a shadow 0.55 * 40 + 2 = 24 wide and 6.8 deep. Spans below 15 pixels fall
    // back to the minimum depth, since 14 * 0.17 is only 2.38.
    return PropArt(std::make_shared<Canvas>(std::move(canvas)), (left + right) / 2, model.bottom() - 1,
        { shadowReach * span + shadowPad, 0, shadowWidth * span + shadowPad, std::max(shadowDepth * span, shadowMinDepth) },
        { k * span, blockerDepth });
}

PropArt finished(const Sculpted& sculpted, const Draw& draw, double k)
{
    return standardFinish(*sculpted.model, sculpted.render(draw.seed, draw.paint()), k);
}

PropArt zeroBlockerFinish(const Sculpt& model, Canvas canvas)
{
    PropArt art = standardFinish(model, std::move(canvas));
    art.blocker = { 0, 0 };
    return art;
}

PropArt padFinish(const Sculpt& model, Canvas canvas)
{
    PropArt art = zeroBlockerFinish(model, std::move(canvas));
    art.shadow = padShadow;
    return art;
}

int plinthMat(Sculpt& model, const Palette& pal)
{
    return standardMat(model, pal, pal.stone, PropMat::Tex::masonry);
}

void plinth(Sculpt& model, int material, double x0, double y0, double pw, double hb)
{
    // The foot juts out 2 pixels on each side and the cap 1. Together they reach from y0 - 1 to y0
    // + hb + 4, so the model needs hb + 5 rows for the whole plinth.
    model.box(x0 - 2, y0 + hb, pw + 4, 4, 3, -19, material);
    model.box(x0, y0, pw, hb, 4, -20, material);
    model.box(x0 - 1, y0 - 1, pw + 2, 2, 3, -19.5, material);
}

void cone(Sculpt& model, double cx, double a, double b, double R, double e, double z0, int material)
{
    // Rows grow downward, so b must be greater than a; equal values would divide by zero below.
    double height = b - a;
    auto firstRow = int(std::floor(a));
    auto lastRow = int(std::ceil(b + e));
    auto lastColumn = int(std::ceil(cx + R));
    for (auto x = int(std::floor(cx - R)); x <= lastColumn; ++x) {
        for (int y = firstRow; y <= lastRow; ++y) {
            double f = (double(y) + 0.5 - a) / height;
            if (f < 0)
                continue;
            double r = R;
            if (f < 1) {
                // The radius grows evenly from the apex: with a 10, b 20 and R 8, row 14 has f =
                // 0.45 and r = 3.6. The cut-off also keeps r = 0 out of the division that follows.
                r = R * f;
                if (r <= coneMinRadius)
                    continue;
            }
            double u = (double(x) + 0.5 - cx) / r;
            if (std::abs(u) > 1)
                continue;
            double k = std::sqrt(1 - u * u);
            // k is 1 on the axis and 0 at the sides, so the base ends at b + e in the middle and
            // at b on the edges, which draws the rim as half an ellipse.
            if (double(y) + 0.5 > b + e * k)
                continue;
            model.deposit(x, y, r * k + z0, { coneNormalSpread * u, coneNormalRise, k }, material);
        }
    }
}

}
