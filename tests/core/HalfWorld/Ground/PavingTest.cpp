/*
 * Tests how paved tiles are drawn: as cobbles on green worlds and as trails on snowy ones. Each
 * test flags tiles in the map's cobble grid, fills a canvas with a marker colour, runs a painter
 * over it and reads the pixels back. A pixel still equal to the marker was left alone, and a pixel
 * in an earth shade shows ground between the stones. Tiles are 16 pixels wide, so canvas sizes and
 * loop bounds are multiples of 16.
 */
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

constexpr RGBA marker { 1, 2, 3, 255 };

// Both corners are inclusive and unchecked, so they must lie inside the field. Only the cobble
// flag changes; the kind of tile stays as it was.
void pave(GroundField& field, int c0, int r0, int c1, int r1)
{
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            field.renderer.map.cobble[std::size_t(r)][std::size_t(c)] = true;
}

struct Earth {
    RGBA e;
    // Earth counts in its base colour, 8% darker or 8% lighter. The match is exact, so the shades
    // must round just as the painter's do.
    bool is(RGBA pixel) const { return pixel == e || pixel == e.scaled(0.92) || pixel == e.scaled(1.08); }
};

Earth earthOf(const Palette& p)
{
    return { p.grass.mix(p.wood, 0.55).scaled(0.9) };
}

int earthPixels(const Canvas& canvas, const Earth& earth)
{
    int count = 0;
    for (const RGBA& pixel : canvas.px)
        count += earth.is(pixel);
    return count;
}

}

TEST(Paving, SnowyWorldsGetTrailsAndNeverCobbles)
{
    for (bool snow : { true, false }) {
        GroundField field(3, 3, FieldSpec { .snow = snow });
        pave(field, 0, 0, 2, 2);
        Canvas paved(48, 48, marker);
        field.renderer.hdCobbles(paved);
        Canvas trails(48, 48, marker);
        field.renderer.snowTrails(trails);
        // On snow hdCobbles must give the very picture that snowTrails gives; on green ground the
        // two must differ.
        EXPECT_EQ(paved == trails, snow);
        if (!snow) {
            const Palette& p = field.palette();
            const RGBA light = p.grass.mix(p.coldShadow, 0.22);
            const RGBA dark = p.grass.mix(p.coldShadow, 0.38);
            // The third trail colour lies halfway between the light one and the grass, so all
            // three are ruled out.
            for (const RGBA& pixel : paved.px)
                ASSERT_TRUE(pixel != light && pixel != dark && pixel != light.mix(p.grass, 0.5));
        }
    }
}

TEST(Paving, TrailsFillEnclosedTilesAndFrayOnlyNearOpenSides)
{
    GroundField field(5, 3, FieldSpec { .snow = true });
    pave(field, 0, 0, 4, 2);
    field.renderer.map.cobble[1][4] = false; // the right column of the middle row is open
    Canvas canvas(80, 48, marker);
    field.renderer.snowTrails(canvas);
    // Tile (1, 1) is paved on all four sides: every pixel painted.
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            ASSERT_NE(canvas.get(x, y), marker) << x << ", " << y;
    // Tile (3, 1) is open to the right: only its last four columns may be left.
    for (int y = 16; y < 32; ++y)
        for (int x = 48; x < 64; ++x)
            if (canvas.get(x, y) == marker) {
                // Columns 60 to 63 may fray; a bare pixel at x = 59 gives 11 and fails.
                ASSERT_GE(x - 48, 16 - 4) << x << ", " << y;
            }
    // Tile (4, 1) is unpaved but has paving above, below and to the left, and no trail may spill
    // into it.
    for (int y = 16; y < 32; ++y)
        for (int x = 64; x < 80; ++x)
            ASSERT_EQ(canvas.get(x, y), marker);
}

TEST(Paving, DeepStonesStandAndEdgesFrayMoreWithoutAPlan)
{
    GroundField field(12, 12);
    // The paving leaves a rim one tile wide. The pixels 64 to 127 checked below are tiles 4 to 7,
    // three paved tiles in from the border.
    pave(field, 1, 1, 10, 10);
    const Earth earth = earthOf(field.palette());
    Canvas planless(192, 192, marker);
    field.renderer.hdCobbles(planless);
    // Well inside the paving every stone is drawn.
    for (int y = 64; y < 128; ++y)
        for (int x = 64; x < 128; ++x)
            ASSERT_FALSE(earth.is(planless.get(x, y))) << x << ", " << y;
    // An empty plan still counts as a plan. Nothing else in the field changes, so the difference
    // in earth pixels comes from it alone.
    field.renderer.map.theme.spec.plan = LayoutPlan {};
    Canvas planned(192, 192, marker);
    field.renderer.hdCobbles(planned);
    EXPECT_GT(earthPixels(planless, earth), earthPixels(planned, earth));
    // Also proves that earthOf matches the painter: with a wrong colour the ASSERT_FALSE above
    // would pass without testing anything.
    EXPECT_GT(earthPixels(planned, earth), 0);
}

TEST(Paving, StonesReachOnlyIntoNeighboursOfTheSameKind)
{
    GroundField field(3, 1);
    pave(field, 1, 0, 1, 0);
    // The paved middle tile now has plain ground on its left and raised ground on its right, so
    // one picture tests both sides.
    field.at(2, 0) = Tile::upper;
    Canvas canvas(48, 16, marker);
    field.renderer.hdCobbles(canvas);
    int spilledLeft = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            spilledLeft += canvas.get(x, y) != marker;
        for (int x = 32; x < 48; ++x)
            ASSERT_EQ(canvas.get(x, y), marker);
    }
    EXPECT_GT(spilledLeft, 0);
}
