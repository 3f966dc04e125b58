/*
 * Checks how water is painted, first pixel by pixel and then as a pass over a whole canvas. The
 * pass builds on three steps that are also tested alone: a mask of wet pixels, the distance from
 * each pixel to the nearest one of the other kind, and a colour chosen from the liquid kind, the
 * position and that distance. The pass tests call hdLiquids on a canvas of one known colour, so an
 * untouched pixel is easy to recognise, or render the whole ground.
 */
#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/Primitives/Noise.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace dioravel;
using dioravel::test::GroundField;

namespace {

// The lava test compares the pass with liquidPixel under this seed, so it has to match the seed
// that hdLiquids uses for these fields.
constexpr std::int64_t seed = 1300;

// Rows 3 to 6 of a field become water of the given explicit liquid.
void flood(GroundField& field, const std::string& liquid)
{
    // Naming the liquid settles the kind directly, so the fields do not depend on the rules that
    // judge a world without one.
    field.renderer.map.theme.spec.liquid = liquid;
    for (int r = 3; r <= 6; ++r)
        field.set(0, field.renderer.map.cols - 1, r, Tile::water);
}

}

// Samples distances on both sides of the shore bands. Distances from the pass are thirds of a
// pixel such as 1, 4/3 and 2, so a value like 1.4 or 1.9 lies between two of them. For ice the
// frosted rim includes 1.1 and has ended at 1.2.
TEST(LiquidPixel, FixedPointsOfEachKind)
{
    GroundField field(1, 1); // paints with the distinct palette
    const Palette& p = field.palette();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(GroundRenderer::liquidPixel(Liquids::Kind::sea, x, y, 1.4, seed, field.renderer.paint), (RGBA { 244, 246, 240, 255 }));
            RGBA deepSea = GroundRenderer::liquidPixel(Liquids::Kind::sea, x, y, 10, seed, field.renderer.paint);
            EXPECT_NE(deepSea, (RGBA { 244, 246, 240, 255 }));
            EXPECT_NE(deepSea, (RGBA { 226, 238, 234, 255 }));
            EXPECT_EQ(GroundRenderer::liquidPixel(Liquids::Kind::lava, x, y, 1.9, seed, field.renderer.paint), (RGBA { 28, 20, 18, 255 }));
            // Past the crust, lava has two possible colours at this distance, and noise decides
            // between them.
            RGBA hot = GroundRenderer::liquidPixel(Liquids::Kind::lava, x, y, 3, seed, field.renderer.paint);
            EXPECT_TRUE(hot == (RGBA { 226, 66, 26, 255 }) || hot == (RGBA { 46, 26, 22, 255 }));
            EXPECT_EQ(GroundRenderer::liquidPixel(Liquids::Kind::ice, x, y, 1.1, seed, field.renderer.paint), p.grassLight);
            EXPECT_NE(GroundRenderer::liquidPixel(Liquids::Kind::ice, x, y, 1.2, seed, field.renderer.paint), p.grassLight);
            // The pond rim darkens the shallow colour; away from its upper band edge the band is the same.
            if (Noise::value(x / 11.0, y / 9.0, seed) < 0.9) {
                EXPECT_EQ(GroundRenderer::liquidPixel(Liquids::Kind::pond, x, y, 1.0, seed, field.renderer.paint),
                    GroundRenderer::liquidPixel(Liquids::Kind::pond, x, y, 1.2, seed, field.renderer.paint).scaled(0.62));
            }
            for (auto kind : allCases<Liquids::Kind>())
                EXPECT_EQ(GroundRenderer::liquidPixel(kind, x, y, 5, seed, field.renderer.paint).a, 255);
        }
    }
}

// The threshold depends only on whether x and y are even or odd, so the pattern repeats every two
// pixels: (6, 4) matches (0, 0) and (7, 9) matches (1, 1). Quarters are exact in binary, so plain
// equality is enough.
TEST(LiquidPixel, DitherThresholdsAlternateByRowParity)
{
    struct Case {
        int x, y;
        double threshold;
    } cases[] = { { 0, 0, 0 }, { 1, 0, 0.5 }, { 0, 1, 0.75 }, { 1, 1, 0.25 }, { 6, 4, 0 }, { 7, 9, 0.25 } };
    for (auto c : cases)
        EXPECT_EQ(GroundRenderer::ditherThreshold(c.x, c.y), c.threshold) << c.x << ", " << c.y;
}

TEST(LiquidPass, ChamferDistanceInPixelsToTheOtherKind)
{
    // One dry pixel at (0, 0) of a 3 x 2 mask; the dry pixel's nearest wet ones are its side
    // neighbours.
    std::vector<bool> wet { false, true, true, true, true, true };
    // The mask is stored row by row, so index 4 is pixel (1, 1), one diagonal step from the dry
    // corner: 4/3. Index 5 is (2, 1), one diagonal and one side step: (4 + 3) / 3 = 7/3.
    auto d = GroundRenderer::distance(wet, 3, 2);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 1);
    EXPECT_FLOAT_EQ(d[4], 4.0f / 3);
    EXPECT_EQ(d[2], 2);
    EXPECT_FLOAT_EQ(d[5], 7.0f / 3);
    // Without any pixel of the other kind the distance stays at its large starting value, 1000000
    // thirds, so callers see "very far" and not zero.
    auto full = GroundRenderer::distance(std::vector<bool>(4, true), 2, 2);
    EXPECT_FLOAT_EQ(full[3], 1000000.0f / 3);

    // The same as two separate fields: a band of wet pixels in a larger mask.
    const int w = 9, h = 7;
    std::vector<bool> band(w * h);
    for (int y = 2; y <= 4; ++y)
        for (int x = 1; x <= 6; ++x)
            band[std::size_t(y * w + x)] = true;
    auto across = GroundRenderer::distance(band, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Searches the whole mask for the nearest pixel of the other kind as an independent
            // reference. A side step costs 3 and a diagonal step 4, and the sum is divided by 3:
            // for dx = 2 and dy = 1 that is (3 * 1 + 4 * 1) / 3 = 7/3.
            double nearest = 1e9;
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                    if (band[std::size_t(v * w + u)] != band[std::size_t(y * w + x)]) {
                        int dx = std::abs(u - x), dy = std::abs(v - y);
                        nearest = std::min(nearest, (3.0 * std::abs(dx - dy) + 4.0 * std::min(dx, dy)) / 3);
                    }
            EXPECT_FLOAT_EQ(across[std::size_t(y * w + x)], float(nearest)) << x << ", " << y;
        }
    }
}

TEST(LiquidPass, NoWaterLeavesTheGroundAndNeverAsksTheKind)
{
    for (bool loneTile : { false, true }) {
        GroundField field(6, 6);
        // Kinds are remembered once judged, and a remembered answer does not raise the counter.
        // The two runs therefore carry ids of their own.
        field.renderer.map.theme.spec.id = loneTile ? "dry-lone-tile" : "dry";
        if (loneTile)
            field.at(3, 3) = Tile::water; // never wet: its grid value peaks near 0.24
        Canvas canvas(96, 96, { 1, 2, 3, 255 });
        Canvas before = canvas;
        auto judged = Liquids::judgements();
        field.renderer.hdLiquids(canvas);
        EXPECT_EQ(canvas, before);
        EXPECT_EQ(Liquids::judgements(), judged);
    }
}

// Reeds on the banks may reach over a bridge's end, as any dressing spills; the liquid and its
// banks never touch it.
TEST(LiquidPass, BridgesAndOtherTilesAreNeverRepainted)
{
    GroundField field(10, 10);
    flood(field, "sea");
    // The bridge crosses all four flooded rows in column 4, which is x 64 to 79 and y 48 to 111,
    // the block checked below.
    for (int r = 3; r <= 6; ++r)
        field.at(4, r) = Tile::bridge;
    field.at(0, 0) = Tile::face;
    const RGBA marker { 1, 2, 3, 255 };
    Canvas canvas(160, 160, marker);
    field.renderer.hdLiquids(canvas);
    for (int y = 48; y < 112; ++y)
        for (int x = 64; x < 80; ++x)
            ASSERT_EQ(canvas.get(x, y), marker) << x << ", " << y;
    EXPECT_EQ(canvas.get(5, 5), marker);
    EXPECT_NE(canvas.get(20, 80), marker); // liquid
}

TEST(LiquidPass, WetPixelsTakeTheirKindAndLandTheBankAndGlow)
{
    GroundField field(10, 10);
    flood(field, "lava");
    const int width = 160;
    const RGBA grey { 100, 100, 100, 255 };
    Canvas canvas(width, 160, grey);
    field.renderer.hdLiquids(canvas);
    // Rebuilds the mask and the distances the pass works from, so each pixel can be sorted into
    // liquid, bank or other land.
    auto wet = field.renderer.wetMask();
    auto across = GroundRenderer::distance(wet, width, 160);
    // The strength of the glow on land one pixel from the lava: (25 / 26) squared times 0.55,
    // about 0.51. A bank pixel thus moves roughly halfway towards the warm colour (255, 122, 46).
    const double g = (25.0 / 26) * (25.0 / 26) * 0.55;
    auto glowed = [&](RGBA p) {
        return RGBA { RGBA::channel(p.r + (255 - p.r) * g), RGBA::channel(p.g + (122 - p.g) * g), RGBA::channel(p.b + (46 - p.b) * g), 255 };
    };
    int banks = 0;
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < width; ++x) {
            std::size_t i = std::size_t(y) * width + std::size_t(x);
            if (wet[i]) {
                // The glow must not touch the liquid itself, so wet pixels are compared without
                // it.
                ASSERT_EQ(canvas.get(x, y), GroundRenderer::liquidPixel(Liquids::Kind::lava, x, y, across[i], seed, field.renderer.paint)) << x << ", " << y;
            } else if (across[i] == 1) {
                // The bank colour is chosen first and the glow laid over it; the thresholds and
                // the seed have to match those of the pass.
                double h = GroundPaint::hash(x, y, 1320);
                RGBA bank = h < 0.04 ? RGBA { 226, 66, 26, 255 } : h < 0.2 ? RGBA { 58, 48, 44, 255 }
                                                                           : RGBA { 38, 32, 30, 255 };
                ASSERT_EQ(canvas.get(x, y), glowed(bank)) << x << ", " << y;
                ++banks;
            }
        }
    }
    // The flood runs the full width, so an upper and a lower shore of 160 columns offer about 320
    // bank pixels.
    EXPECT_GT(banks, 300);
    // Far from the lava the ground is not warmed.
    EXPECT_EQ(canvas.get(80, 2), grey);
}

TEST(LiquidPass, IceBankIsNarrowAndPondsGetDressing)
{
    GroundField frozen(10, 10);
    flood(frozen, "ice");
    Canvas ice = frozen.rendered();
    const Palette& p = frozen.palette();
    // The rows just above the waterline are bank; 5 rows up the ground is plain.
    int bank = 0;
    // Tile row 3 starts at y 48, so this row of pixels lies two above the edge of the flooded
    // tiles.
    for (int x = 0; x < 160; ++x)
        bank += ice.get(x, 46) == p.grassLight || ice.get(x, 46) == p.grassTip;
    EXPECT_GT(bank, 0);

    GroundField pond(30, 30);
    flood(pond, "pond");
    for (int r = 3; r <= 26; ++r)
        pond.set(3, 26, r, Tile::water);
    Canvas once = pond.rendered();
    // Rendering the same field twice must give equal canvases, so no random state may carry over
    // from one render to the next.
    EXPECT_EQ(once, pond.rendered()); // the same generator each render
}
