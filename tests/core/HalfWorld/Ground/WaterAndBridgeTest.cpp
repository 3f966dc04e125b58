#include "core/HalfWorld/Ground/GroundPaint.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

using Layout = WorldSpec::Layout;

// A lake 6 x 6 tiles: every water tile but those at the rim has water on all sides.
struct Lake : GroundField {
    explicit Lake(FieldSpec spec = {})
        : GroundField(6, 6, spec)
    {
        for (int r = 0; r < 6; ++r)
            set(0, 5, r, Tile::water);
    }
    Canvas painted() const
    {
        Canvas canvas = blank();
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c)
                renderer.water(canvas, c, r);
        }
        return canvas;
    }
};

std::set<std::uint32_t> coloursOf(const Canvas& canvas)
{
    std::set<std::uint32_t> colours;
    for (RGBA pixel : canvas.px)
        colours.insert(std::uint32_t(pixel.r) << 16 | std::uint32_t(pixel.g) << 8 | pixel.b);
    return colours;
}

std::set<std::uint32_t> coloursOf(std::initializer_list<RGBA> list)
{
    Canvas canvas(int(list.size()), 1);
    std::ranges::copy(list, canvas.px.begin());
    return coloursOf(canvas);
}

}

TEST(Water, OpenSeaAndIceFloes)
{
    Lake open({ .layout = Layout::arctic });
    const Palette& p = open.palette();
    EXPECT_EQ(coloursOf(open.painted()), coloursOf({ p.seaDeep, p.sea, p.seaLight }));

    // A frozen sea shows every floe colour and open water in its leads and cracks.
    Lake frozen({ .layout = Layout::arctic, .frozenSea = true });
    EXPECT_EQ(coloursOf(frozen.painted()),
        coloursOf({ p.seaDeep, p.sea, p.seaLight, p.ice, p.iceLight, p.iceShine, p.ice.mix(p.iceDeep, 0.6) }));
}

TEST(Water, BankUnderLandAndShadeBesideIt)
{
    GroundField field(3, 2, { .layout = Layout::arctic });
    field.set(0, 2, 1, Tile::water);
    field.at(0, 1) = Tile::upper; // land left of the middle water tile
    const Palette& p = field.palette();
    Canvas canvas = field.blank();
    field.renderer.water(canvas, 1, 1);
    for (int x = 19; x < 32; ++x) { // left of this the shade darkens the bank too
        EXPECT_EQ(canvas.get(x, 16), p.grassLight);
        EXPECT_EQ(canvas.get(x, 17), p.grassLight);
        EXPECT_EQ(canvas.get(x, 18), p.cap);
        // The waterline closes the bank 7 to 9 rows down.
        int waterline = 0;
        for (int y = 23; y <= 25 && !waterline; ++y)
            waterline = canvas.get(x, y) == p.edge ? y : 0;
        EXPECT_NE(waterline, 0) << x;
    }
    // The three columns next to the land on the left are shaded; the right has water beside it.
    GroundField lake(3, 2, { .layout = Layout::arctic });
    lake.set(0, 2, 0, Tile::water);
    lake.set(0, 2, 1, Tile::water);
    Canvas plain = lake.blank();
    lake.renderer.water(plain, 1, 1);
    for (int y = 26; y < 32; ++y) {
        for (int x = 16; x < 32; ++x) {
            RGBA expected = x < 19 ? plain.get(x, y).scaled(0.65) : plain.get(x, y);
            ASSERT_EQ(canvas.get(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(Water, GeneratedWaterfallsGetRoundedGrassCorners)
{
    GroundField field(3, 3);
    field.at(1, 1) = Tile::waterfall;
    field.at(1, 2) = Tile::waterfall;
    field.at(2, 1) = Tile::waterfall;
    Canvas canvas = field.blank();
    field.renderer.water(canvas, 1, 1);
    const Palette& p = field.palette();
    // Grass left and above: the top-left corner is rounded off (centre (28, 28)): grass beyond 13
    // pixels, the edge ring, a band of stone. The other corners have water beside them.
    EXPECT_EQ(canvas.get(16, 16), GroundPaint::GrassBands(p).at(16, 16));
    EXPECT_EQ(canvas.get(19, 19), p.edge); // 12.02 from the centre
    EXPECT_EQ(canvas.get(20, 20), p.stone); // 10.61
    for (auto [x, y] : { std::pair { 31, 31 }, { 16, 31 }, { 31, 16 } })
        EXPECT_TRUE(canvas.get(x, y) != p.edge && canvas.get(x, y) != p.stone) << x << ", " << y;
}

TEST(BridgeDeck, RunsAlongTheBridgeWithPlankGaps)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> bridges; // besides the middle tile (1, 1)
        bool across;
    } cases[] = {
        { "alone", {}, true },
        { "in a column", { { 1, 0 }, { 1, 2 } }, false },
        { "below one bridge", { { 1, 0 } }, false },
        { "left and above", { { 0, 1 }, { 1, 0 } }, true },
        { "in a row", { { 0, 1 }, { 2, 1 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundField field(3, 3);
        field.at(1, 1) = Tile::bridge;
        for (auto [col, row] : c.bridges)
            field.at(col, row) = Tile::bridge;
        const Palette& p = field.palette();
        Canvas canvas = field.blank();
        field.renderer.deck(canvas, 1, 1);
        auto is = [&](int x, int y, RGBA colour) {
            RGBA pixel = canvas.get(x, y);
            return pixel == colour || pixel == colour.scaled(0.9);
        };
        for (int y = 16; y < 32; ++y) {
            for (int x = 16; x < 32; ++x) {
                int side = c.across ? y - 16 : x - 16;
                int along = c.across ? x : y;
                if (side == 0 || side == 15)
                    ASSERT_TRUE(is(x, y, p.woodDark)) << x << ", " << y;
                else if (side == 1)
                    ASSERT_TRUE(is(x, y, p.woodTop)) << x << ", " << y;
                else if (along % 4 == 3)
                    ASSERT_TRUE(is(x, y, p.woodDark)) << x << ", " << y;
                else
                    ASSERT_TRUE(is(x, y, along / 4 % 2 == 0 ? p.woodLight : p.wood)) << x << ", " << y;
            }
        }
    }
}

// A night world's grade keeps little but blue, which warm wood lacks, so a pier of the plain wood
// showed as a black box in the sea: at night the deck keeps most of the blue of the stone quay
// beside it, and its beams, plank gaps and planks stay apart.
TEST(BridgeDeck, ANightDeckKeepsTheLightThatTheNightLeaves)
{
    GroundField field(3, 3, { .time = "night", .palette = Palette {} });
    field.at(1, 1) = Tile::bridge;
    const Palette& p = field.palette();
    Canvas canvas = field.blank();
    field.renderer.deck(canvas, 1, 1);
    double blue = 0;
    std::set<std::uint32_t> colours;
    for (int y = 16; y < 32; ++y) {
        for (int x = 16; x < 32; ++x) {
            const RGBA pixel = canvas.get(x, y);
            blue += pixel.b / 256.0;
            colours.insert(std::uint32_t(pixel.r) << 16 | std::uint32_t(pixel.g) << 8 | pixel.b);
        }
    }
    const double stoneBlue = (p.stoneDark.b + p.stone.b + p.stoneLight.b + p.stoneTop.b) / 4.0;
    EXPECT_GE(blue, 0.6 * stoneBlue) << "the mean blue of the deck";
    EXPECT_GE(colours.size(), 4u);
}
