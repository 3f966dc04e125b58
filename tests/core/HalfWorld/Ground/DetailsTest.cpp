/*
 * Paints wall openings, tufts, snow scatter and the plaza on small fields and checks the resulting
 * pixels. Expected results come from palette colours at worked positions, or from a second canvas
 * or generator that repeats the same steps. Details depend on seeded random numbers, so the order
 * and number of draws matter as much as the colours: some tests replay the draws, and the last one
 * checks that adding a plaza leaves distant ground as it was.
 */
#include "core/Primitives/SeededRNG.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

// A field of wall faces only: no tufts, scatter or decals land on it, so its details are its
// openings alone.
void allFaces(GroundField& field)
{
    for (auto& row : field.renderer.map.tiles)
        row.assign(row.size(), Tile::face);
}

}

TEST(Details, DrainsFollowTheirRollsWhenThereAreNoWindows)
{
    GroundField field(40, 2);
    allFaces(field);
    field.renderer.map.theme.spec.windows = WorldSpec::Windows::none;
    field.renderer.map.theme.spec.seed = 31;
    Canvas canvas = field.blank();
    field.renderer.generatedDetails(canvas);
    // Every column of row 0 but the two ends is a candidate; drains take no spacing.
    Canvas expected = field.blank();
    // The pass seeds its generator with the spec's seed plus 99, so the test can replay it. One
    // number is drawn per column even when no drain follows; skipping a draw would shift the
    // columns after it. A roll of 0.15 gives a drain with argument 0, 0.23 one with argument 1,
    // and 0.26 or more none.
    SeededRNG rng(31 + 99);
    int drains = 0;
    for (int c = 1; c <= 38; ++c) {
        double u = rng.realUpTo(0, 1);
        if (u < 0.26) {
            field.renderer.drain(expected, c, u < 0.21 ? 0 : 1);
            ++drains;
        }
    }
    EXPECT_GT(drains, 3);
    EXPECT_EQ(canvas, expected);
}

TEST(Details, WindowsKeepFiveColumnsApartAndNeverOpenInRockOrSnow)
{
    GroundField field(60, 2);
    allFaces(field);
    Canvas canvas = field.blank();
    field.renderer.generatedDetails(canvas);
    const RGBA edge = field.palette().edge;
    std::vector<int> windows;
    // A window is recognised by two pixels of its tile together: the edge colour at (3, 9) and
    // capTop at (4, 10).
    for (int c = 1; c <= 58; ++c)
        if (canvas.get(c * 16 + 3, 9) == edge && canvas.get(c * 16 + 4, 10) == field.palette().capTop)
            windows.push_back(c);
    ASSERT_GE(windows.size(), 2u);
    for (std::size_t i = 1; i < windows.size(); ++i)
        EXPECT_GE(windows[i] - windows[i - 1], 5);

    // Rock walls have no openings; snowy brick walls with no windows get no drains either.
    field.renderer.map.theme.spec.walls = WorldSpec::Walls::cliff;
    Canvas rock = field.blank();
    field.renderer.generatedDetails(rock);
    EXPECT_EQ(rock, field.blank());
    field.renderer.map.theme.spec.walls = WorldSpec::Walls::brick;
    field.renderer.map.theme.spec.windows = WorldSpec::Windows::none;
    field.renderer.map.theme.spec.snow = true;
    Canvas snowy = field.blank();
    field.renderer.generatedDetails(snowy);
    EXPECT_EQ(snowy, field.blank());
}

TEST(Details, NarrowOrStackedWallsGetNoOpenings)
{
    GroundField field(30, 3);
    field.renderer.map.theme.spec.windows = WorldSpec::Windows::none;
    // In a run of two, each face is an end, so no column has the face on both sides that an
    // opening needs.
    for (int c = 0; c < 30; c += 3) { // runs two faces wide, between water
        field.set(c, c + 1, 0, Tile::face);
        field.at(c + 2, 0) = Tile::water;
    }
    field.set(0, 29, 1, Tile::face); // a face row under faces
    field.set(0, 29, 2, Tile::face);
    Canvas canvas = field.blank();
    field.renderer.generatedDetails(canvas);
    EXPECT_EQ(canvas, field.blank());
}

TEST(Details, TuftBladesLeanOutwardAboveTheirMiddle)
{
    GroundField field(4, 4);
    const Palette& p = field.palette();
    Canvas canvas = field.blank();
    // Blades grow upward from row 20. Blade (-1, 3) starts at x 19 and covers rows 20 to 18, with
    // its top moved to x 18; blade (1, 4) starts at x 21 and ends at (22, 17).
    field.renderer.tuft(canvas, 20, 20, false);
    EXPECT_EQ(canvas.get(19, 20), p.tuftDark);
    EXPECT_EQ(canvas.get(19, 19), p.tuftLight);
    EXPECT_EQ(canvas.get(18, 18), p.tuftTip); // blade (-1, 3) leans left at its top
    EXPECT_EQ(canvas.get(22, 17), p.tuftTip); // blade (1, 4) leans right
    RGBA shade = p.grassDark;
    shade.a = 140;
    // Setting the translucent shade on an empty canvas gives its stored form, so the comparison
    // holds whatever set() does to the colour.
    Canvas shadowOnly(64, 64);
    shadowOnly.set(0, 0, shade);
    EXPECT_EQ(canvas.get(23, 21), RGBA {});
    EXPECT_EQ(canvas.get(22, 21), shadowOnly.get(0, 0));
}

TEST(Details, SnowScatterLandsOnlyOnPlainGroundAndDrawsThreePerTile)
{
    GroundField field(6, 5, FieldSpec { .snow = true });
    field.renderer.map.ice[0][0] = true;
    field.renderer.map.cobble[1][1] = true;
    field.at(2, 2) = Tile::water;
    const int eligible = 30 - 2; // the iced and the water tile draw nothing; the cobbled one does

    Canvas grass = field.blank();
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            field.renderer.grass(grass, c, r);
    SeededRNG rng(5);
    Canvas none = grass;
    // An amount of 0 paints nothing but still takes three draws for each of the 28 eligible tiles,
    // 84 in all, so the generator's next user starts from the same state.
    field.renderer.snowScatter(none, rng, 0);
    EXPECT_EQ(none, grass);
    SeededRNG expected(5);
    for (int i = 0; i < 3 * eligible; ++i)
        expected.next();
    EXPECT_EQ(rng.state, expected.state);

    // This colour is not the ground's, so even with an amount of 3 the scatter must leave it
    // alone: what is already painted counts, not just the kind of tile.
    Canvas marked(96, 80, { 1, 2, 3, 255 });
    Canvas before = marked;
    SeededRNG dense(5);
    field.renderer.snowScatter(marked, dense, 3);
    EXPECT_EQ(marked, before);
}

TEST(Details, ArcticDetailsIgnoreTheSeedAndGeneratedOnesRepeat)
{
    auto arctic = [](std::uint64_t seed) {
        GroundField field(46, 32, FieldSpec { .layout = WorldSpec::Layout::arctic, .snow = true, .seed = seed });
        Canvas canvas = field.blank();
        field.renderer.arcticDetails(canvas);
        return canvas;
    };
    EXPECT_EQ(arctic(1), arctic(2));
    GroundField one(10, 10, FieldSpec { .seed = 4 });
    EXPECT_EQ(one.rendered(), one.rendered());
    GroundField other(10, 10, FieldSpec { .seed = 5 });
    EXPECT_NE(one.rendered(), other.rendered());
}

TEST(Plaza, PavedOvalWithRimRingsAndStar)
{
    GroundField field(13, 13);
    const Palette& p = field.palette();
    const RGBA inlay = p.edge.mix(p.stoneDark, 0.4);
    const int cx = 100, cy = 100;
    Canvas canvas = field.blank();
    field.renderer.plaza(canvas, cx, cy);
    int left = 999, right = -1, top = 999, bottom = -1;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.get(x, y).a == 0)
                continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            // Vertical distance counts 1.25 times, which flattens the circle into an oval: 36 rows
            // off centre count as 45 and lie within the radius of 46, while 37 count as 46.25 and
            // fall outside. For the same reason the ring at 40 crosses the vertical axis 32 rows
            // from the centre.
            double dist = std::hypot(x - cx, 1.25 * (y - cy));
            if (dist > 44) {
                EXPECT_TRUE(canvas.get(x, y) == p.stoneDark || canvas.get(x, y) == inlay) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(left, cx - 46);
    EXPECT_EQ(right, cx + 46);
    EXPECT_EQ(top, cy - 36);
    EXPECT_EQ(bottom, cy + 36);
    // Rings at 40 and 37; two arms reach 30 pixels to either side; none points straight up.
    for (auto [x, y] : { std::pair { cx + 40, cy }, { cx - 37, cy }, { cx, cy + 32 }, { cx + 30, cy }, { cx - 30, cy } })
        EXPECT_EQ(canvas.get(x, y), inlay) << x << ", " << y;
    for (int y = cy - 20; y <= cy - 10; ++y)
        EXPECT_NE(canvas.get(cx, y), inlay) << y;
    // Each course of seven rows starts light under the previous course's mortar row.
    for (int y = cy - 30; y <= cy + 30; ++y) {
        int x = cx - 22;
        RGBA pixel = canvas.get(x, y);
        if (pixel == inlay)
            continue;
        // Courses are counted from the top of the canvas, not of the plaza. Row 76 is the mortar
        // of course 10; row 77 opens course 11, which is odd and shifts its joints by 5, and (78 +
        // 5) % 11 is 6, so the pixel is stone and not a joint.
        if (y % 7 == 6) {
            EXPECT_EQ(pixel, p.stoneDark) << y;
        } else if (y % 7 == 0 && (x + (y / 7 % 2 ? 5 : 0)) % 11 != 10) {
            EXPECT_EQ(pixel, p.stoneLight) << y;
        }
    }
}

TEST(Plaza, SnowPatchesStayOffTheRimAndEdgesClip)
{
    GroundField field(13, 13, FieldSpec { .snow = true });
    const Palette& p = field.palette();
    Canvas canvas = field.blank();
    field.renderer.plaza(canvas, 100, 100);
    int snow = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.get(x, y) != p.grassLight)
                continue;
            ++snow;
            EXPECT_LT(std::hypot(x - 100, 1.25 * (y - 100)), 44);
        }
    }
    EXPECT_GT(snow, 0);
    Canvas corner = field.blank();
    // Centred on the corner, about three quarters of the oval lie outside the canvas and must be
    // clipped without losing the part inside.
    field.renderer.plaza(corner, 0, 0);
    EXPECT_NE(corner.get(0, 0).a, 0);
}

// Scattered details and decals (stones, cracks, embers, leaves) keep off the plaza's paving and
// its rim, and moving them off it moves no other detail of the ground.
TEST(Plaza, DetailsKeepOffThePavingAndMoveNoOther)
{
    constexpr int cx = 168, cy = 120;
    constexpr double paved = 46;
    constexpr double untouched = 46 + 7 + 16; // past the rim, the kept-off spots and their reach
    for (std::uint64_t seed : { 3, 7, 11 }) {
        SCOPED_TRACE(seed);
        GroundField field(22, 16, FieldSpec { .seed = seed });
        Canvas without = field.rendered();
        // The centre is set between two renders of one field, so the plaza is the sole difference
        // between them.
        field.renderer.map.plazaCentre = PixelPoint { cx, cy };
        Canvas with = field.rendered();
        Canvas plazaAlone = field.blank();
        field.renderer.plaza(plazaAlone, cx, cy);
        int changedByDetails = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                double dist = std::hypot(x - cx, 1.25 * (y - cy));
                // Paving must match the plaza painted alone. From there to 69 nothing is compared,
                // because details dropped near the rim may change those pixels. Beyond that, a
                // dropped detail must not disturb the draws of the others, or distant pixels would
                // differ.
                if (dist <= paved) {
                    changedByDetails += with.get(x, y) != plazaAlone.get(x, y);
                } else if (dist > untouched) {
                    ASSERT_EQ(with.get(x, y), without.get(x, y)) << x << ", " << y;
                }
            }
        }
        EXPECT_EQ(changedByDetails, 0);
    }
}
