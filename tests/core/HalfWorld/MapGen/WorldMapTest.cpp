/*
 * Checks the tile queries and painting calls of WorldMap on small hand-made fields, the building
 * of a whole map from a Theme, and the judgement a map gives of its light and water. A map given a
 * tile size, columns and rows starts as lower ground for the test to paint; one given a Theme
 * alone takes its content from the spec, such as a plan or a baked world. Ragged painting runs on
 * one random generator carried from trial to trial, so those tests also pin the number of draws.
 * The source of baked worlds is global, and a guard resets it when a test ends.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/BakedWorld.h"
#include "core/Primitives/SeededRNG.h"
#include "tests/core/HalfWorld/MapGen/DrawCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace dioravel;
using dioravel::testing::drawsBetween;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Sets no plan, style or prompt, so a test that needs one copies the spec out, adds that part and
// builds its own Theme from it.
Theme generated(std::uint64_t seed = 1)
{
    WorldSpec spec;
    spec.id = "test";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    return Theme { spec };
}

// A 4 x 3 field of 16-pixel tiles:
//   row 0: lower  bridge stairs upper
//   row 1: lower  lower  stairs upper
//   row 2: water  face   lower  upper
WorldMap smallField()
{
    // The grid assigned next must have these 4 columns and 3 rows, because replacing tiles leaves
    // cols and rows as given here.
    WorldMap map(generated(), 16, 4, 3);
    map.tiles = { { Tile::lower, Tile::bridge, Tile::stairs, Tile::upper }, { Tile::lower, Tile::lower, Tile::stairs, Tile::upper },
        { Tile::water, Tile::face, Tile::lower, Tile::upper } };
    return map;
}

}

// The box is given by its centre and half sizes in pixels: x 16 with half width 4 spans 12 to 20
// and so touches columns 0 and 1. A box over stairs and upper ground stands at either level, while
// one over lower ground and a bridge stands at level 0 but not at 1.
TEST(WorldMap, CanStandJudgesTheFourCornersOfTheBox)
{
    WorldMap map = smallField();
    struct Case {
        const char* what;
        double x, y, halfWidth, halfHeight;
        int level;
        bool stands;
    };
    // A tile owns its left edge but not its right one. In the last two cases 56 + 8 = 64 falls in
    // column 4, which a 4-column map lacks, while 56 + 7.5 = 63.5 is still column 3.
    const Case cases[] = {
        { "lower and bridge at level 0", 16, 8, 4, 4, 0, true },
        { "lower and bridge not at level 1", 16, 8, 4, 4, 1, false },
        { "stairs and upper at level 1", 48, 16, 4, 4, 1, true },
        { "stairs and upper at level 0", 48, 16, 4, 4, 0, true },
        { "lower, stairs and upper: two levels", 40, 36, 10, 2, 0, false },
        { "a corner on water", 8, 32, 2, 2, 0, false },
        { "a corner on a face", 20, 30, 2, 4, 0, false },
        { "a corner one pixel outside", 2, 8, 3, 2, 0, false },
        { "a corner on the far border belongs to the next tile", 56, 8, 8, 2, 1, false },
        { "just inside the far border", 56, 8, 7.5, 2, 1, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.canStand(c.x, c.y, c.halfWidth, c.halfHeight, c.level), c.stands) << c.what;
}

TEST(WorldMap, CanStandRefusesNonFiniteAndFarOffInput)
{
    WorldMap map = smallField();
    const double bad[] = { notANumber, infinity, -infinity };
    for (double v : bad) {
        EXPECT_FALSE(map.canStand(v, 8, 2, 2, 0));
        EXPECT_FALSE(map.canStand(8, v, 2, 2, 0));
        EXPECT_FALSE(map.canStand(8, 8, v, 2, 0));
        EXPECT_FALSE(map.canStand(8, 8, 2, v, 0));
    }
    // Finite but far beyond any int: refused without converting.
    EXPECT_FALSE(map.canStand(1e300, 8, 2, 2, 0));
    EXPECT_FALSE(map.canStand(8, -1e300, 2, 2, 0));
    // The same spot and box with plain numbers stands, which shows that the refusals above come
    // from the bad argument and not from the place.
    EXPECT_TRUE(map.canStand(8, 8, 2, 2, 0));
}

TEST(WorldMap, QueriesOutsideTheMapAnswerNone)
{
    WorldMap map = smallField();
    map.cobble[0][0] = true;
    // Outside the map tileAt can answer nullopt, while isCobble has only a bool and answers false.
    // An index equal to cols or rows is already outside. The bridge at (1, 0) also pins that the
    // column comes first, since (0, 1) is lower ground.
    EXPECT_EQ(map.tileAt(-1, 0), std::nullopt);
    EXPECT_EQ(map.tileAt(map.cols, 0), std::nullopt);
    EXPECT_EQ(map.tileAt(0, map.rows), std::nullopt);
    EXPECT_EQ(map.tileAt(1, 0), Tile::bridge);
    EXPECT_FALSE(map.isCobble(-1, 0));
    EXPECT_FALSE(map.isCobble(map.cols, 0));
    EXPECT_TRUE(map.isCobble(0, 0));
}

TEST(WorldMap, FillClipsToTheMap)
{
    WorldMap map(generated(), 16, 4, 4);
    // Asks for columns 2 to 6 and rows -1 to 1; only columns 2 and 3 of rows 0 and 1 lie on the
    // map and turn to water.
    map.fill(2, -1, 5, 3, Tile::water);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(map.tiles[r][c], c >= 2 && r <= 1 ? Tile::water : Tile::lower) << c << "," << r;
    }
    WorldMap before = map;
    map.fill(0, 0, 0, 4, Tile::face);
    map.fill(0, 0, 4, -2, Tile::face);
    // Start plus width would overflow an int here, so the clipping must not rest on a plain int
    // sum. The next call starts at the lowest int and ends long before column 0.
    map.fill(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 1, Tile::face);
    map.fill(std::numeric_limits<int>::min(), 0, 3, 1, Tile::face);
    EXPECT_EQ(map.tiles, before.tiles);
}

TEST(WorldMap, RaggedPavingDrawsOncePerLandTile)
{
    WorldMap water(generated(), 16, 3, 3);
    water.fill(0, 0, 3, 3, Tile::water);
    SeededRNG rng(5);
    // A copy of the generator marks the starting state, and drawsBetween counts the steps from it
    // to the state after the call.
    SeededRNG start = rng;
    water.paveRagged(0, 0, 3, 3, rng);
    EXPECT_EQ(drawsBetween(start, rng), 0u);
    EXPECT_EQ(water.cobble, std::vector<std::vector<bool>>(3, std::vector<bool>(3, false)));

    // A single land tile is all rim: paved with chance 0.45, one draw each time.
    int paved = 0;
    constexpr int trials = 4000;
    for (int i = 0; i < trials; ++i) {
        WorldMap one(generated(), 16, 1, 1);
        SeededRNG before = rng;
        one.paveRagged(0, 0, 1, 1, rng);
        // The count must not depend on whether the tile ends up paved; otherwise one tile's
        // outcome would shift the random numbers of whatever is painted next.
        EXPECT_EQ(drawsBetween(before, rng), 1u);
        paved += one.cobble[0][0];
    }
    // With 4000 trials the standard deviation of the share is about 0.008, so 0.03 leaves nearly
    // four of them. The seed is fixed, so the outcome repeats from run to run.
    EXPECT_NEAR(double(paved) / trials, 0.45, 0.03);

    // A 5 x 5 square over a face row: the face tiles draw nothing, the centre is nearly always paved.
    WorldMap map(generated(), 16, 5, 5);
    map.fill(0, 4, 5, 1, Tile::face);
    map.cobble[0][0] = true;
    SeededRNG before = rng;
    map.paveRagged(0, 0, 5, 5, rng);
    // 25 tiles less the 5 face tiles gives 20 draws. The corner that was cobbled beforehand still
    // takes its draw, as does the centre.
    EXPECT_EQ(drawsBetween(before, rng), 20u);
    EXPECT_TRUE(map.cobble[0][0]) << "paving never removes cobble";
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(map.cobble[4][c]);
}

TEST(WorldMap, GlazeIcesLowerGroundWithABrokenRim)
{
    WorldMap upper(generated(), 16, 3, 3);
    upper.fill(0, 0, 3, 3, Tile::upper);
    SeededRNG rng(9);
    SeededRNG start = rng;
    upper.glaze(0, 0, 3, 3, rng);
    EXPECT_EQ(drawsBetween(start, rng), 0u);
    EXPECT_EQ(upper.ice, std::vector<std::vector<bool>>(3, std::vector<bool>(3, false)));

    int rimIced = 0;
    constexpr int trials = 500;
    for (int i = 0; i < trials; ++i) {
        WorldMap map(generated(), 16, 3, 3);
        // Cobble in the centre shows that ice replaces it: the centre of a 3 x 3 area is iced
        // without a draw and loses its cobble, while the 8 tiles around it each draw once.
        map.cobble[1][1] = true;
        SeededRNG before = rng;
        map.glaze(0, 0, 3, 3, rng);
        EXPECT_EQ(drawsBetween(before, rng), 8u) << "only rim tiles draw";
        EXPECT_TRUE(map.ice[1][1]);
        EXPECT_FALSE(map.cobble[1][1]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rimIced += (r != 1 || c != 1) && map.ice[r][c];
    }
    // 500 trials of 8 rim tiles make 4000 samples, for an expected share of 0.55.
    EXPECT_NEAR(double(rimIced) / (trials * 8), 0.55, 0.03);
}

TEST(WorldMap, PathDistance)
{
    WorldMap map(generated(), 16, 4, 4);
    // Without paths the answer is a huge finite number, about the square root of the largest
    // double, so a caller can compare it without a special case.
    EXPECT_NEAR(map.pathDistance(3, 4), 1.34e154, 0.01e154) << "no paths";
    // The first path is a single point and has no segment, so it does not count: (4, 0) is 4 away
    // from it, yet the expected answer is 6, measured to (10, 0). The last path has a segment of
    // zero length, which must act as a point and not divide by zero.
    map.paths = { { { 0, 0 } }, { { 10, 0 }, { 20, 0 }, { 20, 10 } }, { { 50, 50 }, { 50, 50 } } };
    struct Case {
        double x, y, distance;
    };
    // Past the end of a segment the distance runs to its end point: from (23, 14) to (20, 10) is 3
    // across and 4 down, hence 5.
    const Case cases[] = { { 15, 0, 0 }, { 20, 5, 0 }, { 15, 3, 3 }, { 4, 0, 6 }, { 23, 14, 5 }, { 50, 47, 3 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(map.pathDistance(c.x, c.y), c.distance) << c.x << "," << c.y;
}

TEST(WorldMap, BakedLayoutWithoutItsWorldIsAPlainField)
{
    // No source of baked worlds is set in this test, so the map has to fall back to its default
    // size with lower ground throughout.
    WorldSpec spec = generated().spec;
    spec.layout = WorldSpec::Layout::baked;
    WorldMap map { Theme { spec } };
    EXPECT_EQ(map.tile, 16);
    EXPECT_EQ(map.cols, 46);
    EXPECT_EQ(map.rows, 32);
    EXPECT_EQ(map.baked, nullptr);
    EXPECT_EQ(map.spawn, (MapPoint { 0, 0 }));
    for (const auto& row : map.tiles)
        EXPECT_EQ(row, std::vector<Tile>(46, Tile::lower));
}

namespace {

// A baked world of 3 x 2 tiles of 10 pixels whose walk mask is open everywhere but x >= 25.
class StubBakedWorld : public BakedWorld {
public:
    explicit StubBakedWorld(int tileSize)
        : m_tile(tileSize)
    {
    }
    int tile() const override { return m_tile; }
    // 35 is no whole number of 10-pixel tiles; the map is still expected to have the 3 columns of
    // the grid.
    int width() const override { return 35; }
    int height() const override { return 20; }
    MapPoint spawn() const override { return { 5, 6 }; }
    MapPoint focus() const override { return { 7, 8 }; }
    const std::vector<std::vector<Tile>>& tileGrid() const override { return m_grid; }
    // Ignores y and the half height, and a NaN in x or the half width is refused because a
    // comparison with NaN is false.
    bool canStand(double x, double, double halfWidth, double) const override { return x + halfWidth < 25; }

private:
    int m_tile;
    std::vector<std::vector<Tile>> m_grid { { Tile::lower, Tile::face, Tile::lower }, { Tile::lower, Tile::lower, Tile::face } };
};

// Installs the stub source for the length of one test. It must be declared before the map, since
// the source is asked while the map is being built.
struct BakedSourceGuard {
    explicit BakedSourceGuard(int tileSize)
    {
        BakedWorld::setSource([tileSize](const WorldSpec&) { return std::make_shared<StubBakedWorld>(tileSize); });
    }
    // The source is shared by the whole process; left in place, it would hand the stub to later
    // tests with a baked layout, such as those that expect none.
    ~BakedSourceGuard() { BakedWorld::setSource(nullptr); }
};

}

TEST(WorldMap, BakedWorldGivesItsGridSpawnAndStandingTest)
{
    BakedSourceGuard guard(10);
    WorldSpec spec = generated().spec;
    spec.layout = WorldSpec::Layout::baked;
    WorldMap map { Theme { spec } };
    ASSERT_NE(map.baked, nullptr);
    EXPECT_EQ(map.tile, 10);
    EXPECT_EQ(map.cols, 3);
    EXPECT_EQ(map.rows, 2);
    EXPECT_EQ(map.tiles[0][1], Tile::face);
    EXPECT_EQ(map.spawn, (MapPoint { 5, 6 }));
    EXPECT_EQ(map.focus, (MapPoint { 7, 8 }));
    // The tile rules would refuse this box: its top lies at y -1, off the map, and it covers the
    // face tile in column 1. The stub accepts it because 12 + 2 is below 25.
    EXPECT_TRUE(map.canStand(12, 1, 2, 2, 1)) << "the walk mask decides, level ignored";
    // 24 + 2 = 26 reaches past the open part of the mask.
    EXPECT_FALSE(map.canStand(24, 1, 2, 2, 0));
    EXPECT_FALSE(map.canStand(notANumber, 1, 2, 2, 0));

    // A generated layout never asks the source.
    WorldMap field { generated() };
    EXPECT_EQ(field.baked, nullptr);
}

TEST(WorldMap, BakedWorldWithoutATileSizeIsNotUsed)
{
    // A tile size of 0 could not serve as a divisor for finding tiles, so the map must drop the
    // baked world and take the plain 46-column field.
    BakedSourceGuard guard(0);
    WorldSpec spec = generated().spec;
    spec.layout = WorldSpec::Layout::baked;
    WorldMap map { Theme { spec } };
    EXPECT_EQ(map.baked, nullptr);
    EXPECT_EQ(map.cols, 46);
}

TEST(WorldMap, SpecWithAPlanIsExpandedFromThePlan)
{
    WorldSpec spec = generated(77).spec;
    spec.plan = LayoutPlan {};
    spec.plan->grid.assign(16, std::string(24, '~'));
    WorldMap map { Theme { spec } };
    // Counting the water in a row against cols proves that the whole row is water, whatever size
    // the plan expands to.
    for (const auto& row : map.tiles)
        EXPECT_EQ(std::count(row.begin(), row.end(), Tile::water), map.cols);
    EXPECT_TRUE(map.stairCuts.empty());
    EXPECT_EQ(map.sandBlur.size(), std::size_t(map.rows));
}

TEST(WorldMap, NightLightsOnlyForGeneratedWorldsInANightMood)
{
    struct Case {
        const char* prompt;
        bool lit;
    };
    const Case cases[] = { { "a market town", false }, { "a town at night", true }, { "a foggy bog", false }, { "a winter town", false },
        { "a desert town", false }, { "a tropical lagoon", false }, { "a town at dusk", true }, { "a town at dawn", true } };
    for (const Case& c : cases) {
        Theme world = generated();
        world.spec.prompt = c.prompt;
        EXPECT_EQ(WorldPaintContext::of(world.spec).nightLights(), c.lit) << c.prompt;
        // The same prompt is judged again with the layout changed, so the layout alone must put
        // the lights out, even for the night, dusk and dawn prompts.
        world.spec.layout = WorldSpec::Layout::village;
        EXPECT_FALSE(WorldPaintContext::of(world.spec).nightLights()) << "a built-in world at any time: " << c.prompt;
    }
}

// A built map carries the one judgement of its spec and its border water; a field made by hand
// carries none and is judged as it stands when asked.
TEST(WorldMap, CarriesTheJudgementOfItsSpecAndBorder)
{
    Theme east = generated(5);
    east.spec.prompt = "a harbour town in japan at night";
    east.spec.sea = WorldSpec::SeaSide::west;
    const WorldMap map(east);
    ASSERT_TRUE(map.judgement);
    // The border water is part of the input to the judgement, so the comparison passes the map's
    // own count and not just the spec.
    EXPECT_EQ(*map.judgement, WorldJudgement::of(east.spec, map.borderWater()));
    EXPECT_EQ(map.judgement->light, LightKind::night);
    EXPECT_EQ(map.judgement->culture, Houses::Culture::asian);
    EXPECT_TRUE(map.judgement->eastern);
    EXPECT_EQ(map.judgement->liquid, Liquids::Kind::sea);

    WorldMap field(generated(), 16, 20, 10);
    EXPECT_FALSE(field.judgement);
    EXPECT_EQ(field.judged().liquid, Liquids::Kind::pond);
    // Turns columns 1 to 12 of the top row to water, all of it on the border. The stored judgement
    // stays empty, and judged() works from the present tiles, so its answer moves from pond to
    // sea.
    field.fill(1, 0, 12, 1, Tile::water);
    EXPECT_EQ(field.borderWater(), 12);
    EXPECT_EQ(field.judged().liquid, Liquids::Kind::sea);
}
