/*
 * Builds the market props: barrels, crates, sacks, an apple cart, flower pots and banners. Each
 * model function starts from an empty model, registers materials, places shapes through small
 * helpers or loops over tables, and returns it with a paint step where surface detail is needed.
 * Randomness comes from two sources: the context's generator decides whether a back piece appears,
 * while the apples and flower dots use generators seeded from the draw's seed. Painters run after
 * the builders return, so the lambdas capture their colours and positions by value.
 */
#include "core/HalfWorld/Props/PaintSteps.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

// The back barrel, the back crate: drawn when the context's draw falls below this.
constexpr double backPieceChance = 0.7;

struct Barrel {
    double cx, top, r, h, z;
};

// Hoop positions as fractions of the barrel's height, measured from its top.
constexpr std::array barrelHoops { 0.22, 0.75 };

// Every barrel registers its own three materials.
void barrel(Sculpt& model, const Palette& pal, Barrel b)
{
    int body = standardMat(model, pal, pal.wood, Tex::planks);
    int lid = standardMat(model, pal, pal.woodTop, Tex::wood);
    int band = standardMat(model, pal, pal.hoop, Tex::metal);
    // The height is shortened by squash times the radius, so the body stops above top + h.
    model.cyl(b.cx, b.top, b.top + b.h - squash * b.r, b.r, b.z, body, lid, squash, true);
    // A ball slightly wider than the cylinder gives the staves their bulge.
    model.ball(b.cx, b.top + b.h / 2 - 0.2 * b.r, b.z - 1, b.r + 0.7, 0.38 * b.h, 0.9 * b.r, body);
    for (double t : barrelHoops) {
        // With top 14 and height 13 the hoops start at rows 16.86 and 23.75. Their radius of r +
        // 0.75 just exceeds the bulge's r + 0.7, which keeps them outside the wood.
        double row = b.top + t * b.h;
        model.cyl(b.cx, row, row + 0.8, b.r + 0.75, b.z + 0.4, band, std::nullopt, squash, false);
    }
}

struct Crate {
    double x, y, size;
};

// The two front crates, which carry a brace.
constexpr std::array frontCrates { Crate { 3, 22, 16 }, Crate { 19, 24, 14 } };
// Depth for the front crate at the same index; both arrays must have equal length, as one loop
// walks them together.
constexpr std::array frontCrateHeights { 0.0, 2.0 };
constexpr Crate backCrate { 8, 12, 13 };
constexpr double backCrateHeight = -8;

void crate(Sculpt& model, Crate c, double z, int body, int lid)
{
    // One size sets all proportions: 16 gives a front 16 wide and 12.8 high, with a depth of 6.4.
    model.box(c.x, c.y, c.size, 0.8 * c.size, 0.4 * c.size, z, body, lid);
}

// One pixel per row, from the lower left corner of the front up to the upper right.
void brace(Canvas& canvas, Crate c, RGBA colour)
{
    auto s = int(c.size);
    // For the crate at (3, 22) with size 16, n is 12 and the brace runs from (4, 32) to (15, 21).
    auto n = int(0.8 * c.size); // truncation
    auto x = int(c.x);
    auto y = int(c.y);
    for (int i = 0; i < n; ++i)
        canvas.set(x + 1 + (i * (s - 3)) / n, y + n - 2 - i, colour);
}

struct Sack {
    double cx, cy, z, s;
};

// The first sack is the front one, and the patch painted in sacksModel sits at fixed pixels on it,
// so the two must move together.
constexpr std::array sackPile { Sack { 10, 18, 0, 1 }, Sack { 23, 18, -2, 0.95 }, Sack { 16, 13, -7, 0.85 } };

void sack(Sculpt& model, Sack k, int cloth, int rope)
{
    model.ball(k.cx, k.cy, k.z, 6 * k.s, 5.5 * k.s, 5 * k.s, cloth);
    model.ball(k.cx + 0.5, k.cy - 5 * k.s, k.z + 1, 2.4 * k.s, 2.4 * k.s, 2 * k.s, cloth);
    // The rope crosses between body and neck: for the first sack at row 14.4, with the body
    // centred on row 18 and the neck on 13.
    double tieY = k.cy - 3.6 * k.s;
    model.limb(k.cx - 1.5 * k.s, tieY, k.z + 3, k.cx + 2 * k.s, tieY, k.z + 3, 0.7, 0.7, rope);
}

constexpr int appleRows = 3;
constexpr int applesInFirstRow = 9;
constexpr std::uint64_t appleColours = 5; // one green in five

struct Pot {
    double cx, y, r;
};

constexpr std::array pots { Pot { 8, 26, 5 }, Pot { 19, 25, 4 }, Pot { 27, 26.5, 3.4 } };
constexpr std::uint64_t flowerDotsSeedOffset = 5;

struct FlowerSpot {
    double cx, cy, r;
    // Kept with the position because the pot's index also chooses its colour.
    std::size_t index;
};
using FlowerSpots = std::array<FlowerSpot, pots.size()>;
using FlowerColours = std::array<RGBA, 4>;

FlowerColours flowerColours(const Palette& pal)
{
    return { pal.flower, pal.banner.mix({ 240, 154, 176, 255 }, 0.4), RGBA { 232, 200, 74, 255 }, RGBA { 154, 122, 216, 255 } };
}

// Dots of colour on the foliage, a darker pixel right of each; a dot lands only on drawn pixels.
// Pot i takes colour (i + seed) mod 4.
void flowerDots(Canvas& canvas, const FlowerSpots& spots, const FlowerColours& colours, std::int64_t seed)
{
    // The sum is unsigned, so it wraps instead of overflowing for the largest seed patterns.
    SeededRNG rng(seedBits(seed) + flowerDotsSeedOffset);
    std::size_t first = seedIndex(seed, colours.size());
    for (const FlowerSpot& spot : spots) {
        // With a first index of 2, the three pots take colours 2, 3 and 0.
        RGBA colour = colours[(first + spot.index) % colours.size()];
        RGBA shade = colour.scaled(0.8);
        // The three pots try 8, 6 and 5 dots.
        auto dots = int(1.6 * spot.r); // truncation
        for (int i = 0; i < dots; ++i) {
            // Both coordinates are drawn before the test below, so a dot that misses still uses up
            // two numbers. It is not tried again, and a pot may show fewer dots than it attempts.
            double x = spot.cx + rng.realThrough(-spot.r, spot.r);
            double y = spot.cy + rng.realThrough(-0.8 * spot.r, 0.3 * spot.r);
            auto px = int(x); // truncation toward zero
            auto py = int(y);
            // The bounds test comes first, so get is reached only for pixels on the canvas.
            if (!canvas.contains(px, py) || canvas.get(px, py).a == 0)
                continue;
            canvas.set(px, py, colour);
            canvas.set(px + 1, py, shade);
        }
    }
}

constexpr std::array bannerPoles { 6.0, 22.0 };
// These follow the poles by hand: each is its pole's column plus 5, which places the emblem on the
// pennant. Moving a pole means changing both arrays.
constexpr std::array bannerEmblemColumns { 11, 27 };

}

Sculpted barrelsModel(Draw& draw)
{
    Sculpted out = emptyModel(34, 30);
    Sculpt& model = *out.model;
    barrel(model, draw.pal, { 11, 14, 6, 13, 0 });
    // The number is drawn whether or not the barrel appears, so later users of the generator start
    // from the same state either way. A skipped barrel registers no materials.
    if (draw.rng.realUpTo(0, 1) < backPieceChance)
        barrel(model, draw.pal, { 23, 12, 6, 13, -6 });
    barrel(model, draw.pal, { 18, 18, 5, 11, 6 });
    return out;
}

Sculpted cratesModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(36, 36);
    Sculpt& model = *out.model;
    int body = standardMat(model, pal, pal.wood, Tex::planks);
    int lid = standardMat(model, pal, pal.crateTop, Tex::wood);
    // The lower two crates are always present; the random draw below concerns only the one behind.
    for (std::size_t i = 0; i < frontCrates.size(); ++i)
        crate(model, frontCrates[i], frontCrateHeights[i], body, lid);
    if (draw.rng.realUpTo(0, 1) < backPieceChance)
        crate(model, backCrate, backCrateHeight, body, lid);
    out.paint = [ink = pal.woodDark](Canvas& c) {
        for (Crate front : frontCrates)
            brace(c, front, ink);
    };
    return out;
}

Sculpted sacksModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(34, 26);
    Sculpt& model = *out.model;
    int cloth = standardMat(model, pal, pal.woodTop.mix({ 216, 196, 154, 255 }, 0.6), Tex::cloth);
    int rope = standardMat(model, pal, pal.wood, Tex::smooth);
    for (Sack k : sackPile)
        sack(model, k, cloth, rope);
    int grain = standardMat(model, pal, { 232, 216, 168, 255 }, Tex::hay);
    model.ball(29, 23, 4, 3, 1.2, 1, grain);
    // A patch on the front sack.
    out.paint = [patch = pal.banner.scaled(0.8)](Canvas& c) {
        c.set(8, 18, patch);
        c.set(9, 18, patch);
        c.set(8, 19, patch);
    };
    return out;
}

Sculpted appleCartModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(44, 34);
    Sculpt& model = *out.model;
    // Comes before the paint step is made, because that step is given model.mirror.
    mirrorBySeed(model, draw.seed);
    int body = standardMat(model, pal, pal.wood, Tex::planks);
    int rim = standardMat(model, pal, pal.woodTop, Tex::wood);
    model.limb(30, 24, -2, 42, 28, -2, 1, 0.9, body);
    model.box(6, 15, 26, 9, 6, 0, body, rim);
    int red = standardMat(model, pal, tint(pal, { 200, 58, 48, 255 }), Tex::smooth);
    int green = standardMat(model, pal, tint(pal, { 138, 176, 64, 255 }), Tex::smooth);

    // The heap has its own generator, so it depends on the seed alone.
    SeededRNG heap(seedBits(draw.seed));
    for (int row = 0; row < appleRows; ++row) {
        // Rows hold 9, 7 and 5 apples, 21 in all. Each row starts 2.5 columns further right and
        // sits 2.2 rows higher, which narrows the heap from both sides.
        for (int k = 0; k < applesInFirstRow - 2 * row; ++k) {
            // Jitter is drawn before colour for each apple; swapping the two would change the heap
            // for a given seed.
            double jitter = heap.realThrough(-0.4, 0.4);
            int apple = heap.below(appleColours) == 0 ? green : red;
            model.ball(9 + 2.5 * row + 2.6 * k + jitter, 13.5 - 2.2 * row, 2 + row, 1.6, 1.5, 1.5, apple);
        }
    }
    model.limb(9, 24, -1, 9, 30, -1, 1, 1, body);
    out.paint = AppleCartPaint { draw, model.mirror };
    return out;
}

Sculpted flowerPotsModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(34, 28);
    Sculpt& model = *out.model;
    int pot = standardMat(model, pal, tint(pal, { 184, 100, 58, 255 }), Tex::smooth);
    int lip = standardMat(model, pal, tint(pal, { 204, 122, 74, 255 }), Tex::smooth);
    int foliage = standardMat(model, pal, pal.leaves[2], Tex::leaf);
    FlowerSpots spots;
    for (std::size_t i = 0; i < pots.size(); ++i) {
        auto [cx, y, r] = pots[i];
        double z = 2.0 * double(i);
        // Everything is measured up from y: for the first pot, with y 26 and radius 5, the rim is
        // at row 18, the pot's lower edge at 24 and the foliage centre at 14.5.
        double rim = y - 1.6 * r;
        model.cyl(cx, rim, y - 0.4 * r, r, z - 2, pot, lip, squash, true);
        model.limb(cx - r - 0.3, rim, z, cx + r + 0.3, rim, z, 1, 1, lip);
        model.ball(cx, y - 2.3 * r, z - 1, 1.15 * r, 0.95 * r, r, foliage);
        // Uses the same centre as the foliage ball above, so the dots are scattered over the
        // leaves.
        spots[i] = { cx, y - 2.3 * r, r, i };
    }
    out.paint = [spots, colours = flowerColours(pal), seed = draw.seed](Canvas& c) { flowerDots(c, spots, colours, seed); };
    return out;
}

Sculpted bannersModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(30, 52);
    Sculpt& model = *out.model;
    int pole = standardMat(model, pal, pal.wood, Tex::wood);
    int firstCloth = standardMat(model, pal, pal.banner, Tex::cloth);
    int finial = standardMat(model, pal, pal.emblem, Tex::metal);
    int secondCloth = standardMat(model, pal, pal.banner.mix(pal.flower, 0.5), Tex::cloth);
    for (std::size_t j = 0; j < bannerPoles.size(); ++j) {
        double x = bannerPoles[j];
        double z = -3.0 * double(j);
        model.limb(x, 4, z, x, 50, z, 1.2, 1.3, pole);
        model.ball(x, 3, z + 1, 1.6, 1.6, 1.5, finial);
        // A pennant right of the pole with a V notch in its lower edge.
        std::array<Sculpt::Point, 5> cloth { { { x + 1.5, 7 }, { x + 7.5, 8 }, { x + 7.5, 28 }, { x + 4.5, 25 }, { x + 1.5, 28 } } };
        // On the pole at column 6 the pennant spans 7.5 to 13.5, with its notch at (10.5, 25)
        // between lower corners on row 28. The first pennant takes the plain banner colour, the
        // second the one mixed with the flower colour.
        model.poly(cloth, z + 1, 0.2, 0, 1, j == 0 ? firstCloth : secondCloth, 0);
    }
    // An emblem on each pennant: a block with a pixel above and below its middle.
    out.paint = [emblem = pal.emblem](Canvas& c) {
        for (int b : bannerEmblemColumns) {
            // For column 11 the block fills columns 9 to 11 and the extra pixels fall on column
            // 10.
            c.rect(b - 2, 14, 3, 3, emblem);
            c.set(b - 1, 13, emblem);
            c.set(b - 1, 17, emblem);
        }
    };
    return out;
}

}
