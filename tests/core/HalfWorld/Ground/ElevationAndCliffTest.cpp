#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

const RGBA grey { 100, 100, 100, 255 };

Canvas greyCanvas(const GroundField& field)
{
    return Canvas(field.renderer.map.cols * 16, field.renderer.map.rows * 16, grey);
}

// One row of tiles, the kinds from the left.
struct Strip : GroundField {
    Strip(std::initializer_list<Tile> kinds, int rows = 1, FieldSpec spec = {})
        : GroundField(int(kinds.size()), rows, spec)
    {
        for (int r = 0; r < rows; ++r) {
            int c = 0;
            for (Tile kind : kinds)
                at(c++, r) = kind;
        }
    }
    Canvas elevated() const
    {
        Canvas canvas = greyCanvas(*this);
        renderer.hdElevation(canvas);
        return canvas;
    }
};

// One column of tiles, the kinds from the top.
struct Column : GroundField {
    Column(std::initializer_list<Tile> kinds, FieldSpec spec = {})
        : GroundField(1, int(kinds.size()), spec)
    {
        int r = 0;
        for (Tile kind : kinds)
            at(0, r++) = kind;
    }
    Canvas cliffs() const
    {
        Canvas canvas = blank();
        for (int r = 0; r < renderer.map.rows; ++r) {
            if (renderer.map.tiles[std::size_t(r)][0] == Tile::face)
                renderer.cliff(canvas, 0, r);
        }
        return canvas;
    }
};

int countInRows(const Canvas& canvas, int firstRow, int lastRow, RGBA colour)
{
    int n = 0;
    for (int y = firstRow; y <= lastRow; ++y)
        for (int x = 0; x < canvas.width(); ++x)
            n += canvas.get(x, y) == colour;
    return n;
}

WorldSpec terracedSpec(std::uint64_t seed)
{
    WorldSpec spec;
    spec.id = "elevation";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    spec.terraces = 3;
    spec.terraceDepth = 9;
    spec.walls = WorldSpec::Walls::cliff;
    spec.skeleton = "mountainPass";
    return spec;
}

}

TEST(Elevation, RockSidesAreNineToThirteenPixelsWide)
{
    // A wall four tiles high between low ground: no moss, so the outermost rock pixel of each row
    // is exactly the rock-foot colour.
    Strip field({ Tile::lower, Tile::lower, Tile::face, Tile::lower, Tile::lower }, 4);
    const RGBA foot = field.palette().stoneDark.scaled(0.7);
    Canvas canvas = field.elevated();
    std::set<int> widths;
    for (int y = 0; y < 64; ++y) {
        for (auto [first, step] : { std::pair { 48, 1 }, { 31, -1 } }) {
            int width = 0;
            for (int i = 0; i < 16; ++i)
                width = canvas.get(first + step * i, y) == foot ? i + 1 : width;
            EXPECT_GE(width, 9) << y;
            EXPECT_LE(width, 13) << y;
            widths.insert(width);
        }
    }
    EXPECT_GE(widths.size(), 2u);
}

TEST(Elevation, CastShadowsStopAtGroundThatIsNotLow)
{
    // Right of the wall: low ground, then water. The shadow darkens the low tile and stops at the water.
    Strip field({ Tile::face, Tile::lower, Tile::water });
    Canvas canvas = field.elevated();
    for (int y = 0; y < 16; ++y) {
        EXPECT_LT(canvas.get(16 + 13, y).r, grey.r) << y; // beyond the widest rock, still in shadow
        for (int x = 32; x < 48; ++x)
            EXPECT_EQ(canvas.get(x, y), grey) << x << ", " << y;
    }
    // A terrace above water gets its rock over the water but casts no shadow on it.
    Strip shore({ Tile::upper, Tile::water });
    Canvas shoreCanvas = shore.elevated();
    for (int y = 0; y < 16; ++y) {
        EXPECT_NE(shoreCanvas.get(16 + 8, y), grey) << y;
        for (int x = 16 + 13; x < 32; ++x)
            EXPECT_EQ(shoreCanvas.get(x, y), grey) << x << ", " << y;
    }
}

TEST(Elevation, TerraceTopsAreLitAndRimmed)
{
    // A terrace under low ground: the ground above darkens over five rows and ends in the edge line.
    GroundField field(1, 3);
    field.at(0, 1) = Tile::upper;
    const Palette& p = field.palette();
    Canvas canvas = greyCanvas(field);
    field.renderer.hdElevation(canvas);
    const RGBA litRim = p.grass.mix({ 255, 240, 176, 255 }, 0.25).scaled(1.05);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(canvas.get(x, 16), litRim);
        EXPECT_EQ(canvas.get(x, 15), p.stoneDark.scaled(0.8));
        EXPECT_EQ(canvas.get(x, 14), grey.scaled(1 - 0.208));
        EXPECT_EQ(canvas.get(x, 11), grey.scaled(1 - 0.052));
        EXPECT_EQ(canvas.get(x, 10), grey);
        EXPECT_EQ(canvas.get(x, 20), grey.mix({ 255, 242, 200, 255 }, 0.05).scaled(1.05)); // the warmer top
    }
}

TEST(CliffFace, OverhangOnTheTopTileAndBaseOnTheBottomOne)
{
    for (bool snow : { false, true }) {
        SCOPED_TRACE(snow);
        const FieldSpec spec { .snow = snow, .walls = WorldSpec::Walls::cliff };
        Column wall({ Tile::lower, Tile::face, Tile::face, Tile::face, Tile::lower }, spec);
        const Palette& p = wall.palette();
        Canvas canvas = wall.cliffs();
        // The overhang's dark last row only in the top face tile, the base line only at the bottom.
        EXPECT_EQ(countInRows(canvas, 16, 20, p.grassDark), 16);
        EXPECT_EQ(countInRows(canvas, 32, 63, p.grassDark), 0);
        EXPECT_EQ(countInRows(canvas, 63, 63, p.edge), 16);
        EXPECT_LT(countInRows(canvas, 31, 31, p.edge), 16);
        EXPECT_LT(countInRows(canvas, 47, 47, p.edge), 16);
        EXPECT_EQ(countInRows(canvas, 16, 63, p.tuftDark) > 0, !snow);

        Column single({ Tile::lower, Tile::face, Tile::lower }, spec);
        Canvas one = single.cliffs();
        EXPECT_EQ(countInRows(one, 16, 20, p.grassDark), 16);
        EXPECT_EQ(countInRows(one, 31, 31, p.edge), 16);
    }
}

TEST(CliffFace, ShadowUnderTheOverhang)
{
    // Snowy walls have no vines, so rows 6 to 8 of the top tile are rock darkened toward the cold shadow.
    const FieldSpec spec { .snow = true, .walls = WorldSpec::Walls::cliff };
    Column top({ Tile::lower, Tile::face, Tile::face }, spec);
    Column middle({ Tile::face, Tile::face, Tile::face }, spec);
    Canvas withOverhang = top.cliffs();
    Canvas bare = middle.cliffs();
    for (int y = 16 + 6; y <= 16 + 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            RGBA rock = bare.get(x, y);
            RGBA expected = rock.mix(top.palette().coldShadow, 0.12 * 1.1);
            EXPECT_EQ(withOverhang.get(x, y), (RGBA { expected.r, expected.g, expected.b, rock.a })) << x << ", " << y;
        }
    }
    EXPECT_EQ(withOverhang.get(5, 16 + 9), bare.get(5, 16 + 9));
}

TEST(CliffFace, SeedsNineThousandNineHundredSeventyThreeApartPaintTheSameRockAndElevation)
{
    WorldSpec spec = terracedSpec(5);
    WorldMap map { Theme { spec } };
    // The cliff rock and the elevation alone: later passes draw from generators of the full seed.
    auto paint = [&map](std::uint64_t seed) {
        WorldMap reseeded = map;
        reseeded.theme.spec.seed = seed;
        GroundRenderer renderer(reseeded, PaintContext::of(map.theme.spec));
        Canvas canvas(map.cols * map.tile, map.rows * map.tile);
        for (int r = 0; r < map.rows; ++r)
            for (int c = 0; c < map.cols; ++c)
                if (map.tiles[std::size_t(r)][std::size_t(c)] == Tile::face)
                    renderer.face(canvas, c, r);
        renderer.hdElevation(canvas);
        return canvas;
    };
    ASSERT_TRUE(std::ranges::any_of(map.tiles, [](const auto& row) { return std::ranges::count(row, Tile::face) > 0; }));
    ASSERT_TRUE(std::ranges::any_of(map.tiles, [](const auto& row) { return std::ranges::count(row, Tile::upper) > 0; }));
    Canvas ground = paint(5);
    EXPECT_EQ(ground, paint(5 + 9973));
    EXPECT_EQ(ground, paint(5 + 2 * 9973));
    EXPECT_NE(ground, paint(6));
}
