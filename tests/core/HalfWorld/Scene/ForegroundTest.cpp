/*
 * Checks the props that dress a map's foreground: balustrades on terrace edges, cheek walls beside
 * stairs and lamps along streets. The first tests cover the parts alone, namely the kind chosen
 * for a world and the pixels, foot point, shadow and blocker of each prop. The later ones build
 * small maps by hand, setting only the tiles, cobbles or stair cuts they need, and let
 * Foreground::dress place the props. Expected positions are in map pixels with tiles of 16, and y
 * grows downwards.
 */
#include "core/HalfWorld/Scene/Foreground.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

namespace dioravel {
namespace {

using Foreground::Kind;

// Without a style the optional stays empty, which is a case of its own: the lamp tests expect such
// a world to get lamp posts.
WorldSpec generated(std::optional<std::string> style = std::nullopt)
{
    WorldSpec spec = WorldSpec::village();
    spec.id = "test";
    spec.layout = WorldSpec::Layout::generated;
    spec.style = std::move(style);
    spec.seed = 42;
    return spec;
}

// One entry of the pixel tables. An empty colour {} means that nothing may be painted there, so
// the tables pin gaps as well as paint.
struct ExpectedPixel {
    int x, y;
    RGBA colour;
};

void expectPixels(const Canvas& canvas, std::span<const ExpectedPixel> pixels)
{
    for (const ExpectedPixel& p : pixels)
        EXPECT_EQ(canvas.get(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

// Mixes the colours again instead of storing results, so the tables name a step of the ramp and
// follow a change to the village palette.
Houses::Ramp stoneRamp() { return Houses::ramp(Palette::village.stoneLight.mix({ 200, 188, 164, 255 }, 0.25), 6); }

TEST(Foreground, KindFollowsSnowCultureMoodAndTown)
{
    // Each case changes a fresh medieval countryside, which by itself is rural, as the last case
    // shows. The first case sets snow and a modern style together to fix which of them wins.
    auto with = [](auto change) {
        WorldSpec spec = generated("medieval");
        change(spec);
        return spec;
    };
    struct Case {
        const char* what;
        WorldSpec spec;
        Kind kind;
    } cases[] = {
        { "snow before culture", with([](WorldSpec& s) { s.snow = true; s.style = "modern"; }), Kind::snow },
        { "modern", with([](WorldSpec& s) { s.style = "modern"; }), Kind::city },
        { "adobe", with([](WorldSpec& s) { s.style = "adobe"; }), Kind::adobe },
        { "cottages", with([](WorldSpec& s) { s.features = std::vector { WorldSpec::Feature { WorldSpec::Feature::Kind::cottage, 2 } }; }), Kind::town },
        { "streets", with([](WorldSpec& s) { s.streets = true; }), Kind::town },
        { "town plan", with([](WorldSpec& s) { s.plan = LayoutPlan {}; s.plan->grid = { "..", ".B" }; }), Kind::town },
        { "countryside", generated("medieval"), Kind::rural },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Foreground::kind(c.spec, WorldJudgement::of(c.spec, 0)), c.kind) << c.what;
}

TEST(Foreground, StoneBalustradeTable)
{
    const PaintContext drawing { Palette::village, false };
    const auto r = stoneRamp();
    PropArt art = Foreground::balustrade(40, Kind::town, drawing);
    const Canvas& c = *art.canvas;
    ASSERT_EQ(c.width(), 40);
    ASSERT_EQ(c.height(), 14);
    EXPECT_EQ(art.footX, 20);
    EXPECT_EQ(art.footY, 12);
    // The posts are 4 pixels wide: the one at 0 ends at x 3 with its dark side r[1], and the one
    // at w - 4 = 36 ends at 39. Row 0 above them has the rail's r[5], so the rail must be painted
    // after the posts.
    const ExpectedPixel pixels[] = {
        { 12, 0, r[5] }, { 12, 1, r[4] }, { 12, 2, r[1] }, { 12, 3, r[4] }, { 12, 10, r[4] }, // baluster centre
        { 11, 3, {} }, { 11, 4, r[3] }, { 13, 5, r[1] }, { 10, 6, {} }, // its sides, gaps
        { 12, 11, r[4] }, { 12, 12, r[2] }, { 12, 13, {} }, // plinth; row 13 empty
        { 0, 13, r[5] }, { 2, 13, r[3] }, { 3, 13, r[1] }, { 2, 0, r[5] }, // post at 0, rails over it
        { 32, 6, r[5] }, { 36, 9, r[5] }, { 39, 13, r[1] }, { 39, 0, r[5] }, // posts at 32 and w - 4
    };
    expectPixels(c, pixels);
    EXPECT_EQ(art.shadow.rx, 0);
    EXPECT_EQ(art.blocker.w, 0);
}

TEST(Foreground, IronRailingTable)
{
    const PaintContext drawing { Palette::village, false };
    const auto i = Houses::ramp({ 58, 58, 68, 255 }, 6);
    PropArt art = Foreground::balustrade(20, Kind::city, drawing);
    const Canvas& c = *art.canvas;
    // Column 5 falls between two bars: the rails paint it in rows 3, 4 and 11 and leave row 8
    // empty. Column 7 is a bar, which still shows in row 12, under the lower rail.
    const ExpectedPixel pixels[] = {
        { 5, 0, {} },
        { 5, 3, i[4] },
        { 5, 4, i[2] },
        { 7, 8, i[3] },
        { 5, 8, {} },
        { 5, 11, i[1] },
        { 7, 12, i[3] },
        { 0, 13, {} },
    };
    expectPixels(c, pixels);
}

TEST(Foreground, CheekWallTable)
{
    const PaintContext drawing { Palette::village, false };
    const auto r = stoneRamp();
    // The canvas is 10 rows taller than the wall height passed in, 16 + 10 = 26, and the foot lies
    // two rows above its end. The stairs test further down relies on the same 10.
    PropArt art = Foreground::cheekWall(16, Kind::town, drawing);
    const Canvas& c = *art.canvas;
    ASSERT_EQ(c.width(), 6);
    ASSERT_EQ(c.height(), 26);
    EXPECT_EQ(art.footX, 3);
    EXPECT_EQ(art.footY, 24);
    EXPECT_EQ(art.shadow.dx, 2);
    EXPECT_EQ(art.shadow.rx, 3);
    const ExpectedPixel pixels[] = {
        { 0, 0, r[5] },
        { 5, 0, r[5] },
        { 3, 4, r[3] },
        { 5, 4, r[1] },
        { 2, 8, r[1] }, // cap band
        { 0, 10, r[2] },
        { 3, 10, r[2] },
        { 0, 11, r[5] },
        { 3, 11, r[3] },
        { 5, 12, r[1] }, // courses, mortar
        { 3, 14, r[5] },
        { 0, 18, r[5] },
        { 3, 18, r[3] },
        { 5, 20, r[1] },
        { 3, 23, r[1] }, // base band
        { 3, 25, {} },
    };
    expectPixels(c, pixels);
}

TEST(Foreground, LampPostTableLitOnlyUnderDarkMoods)
{
    WorldSpec night = generated();
    night.prompt = "a town at night";
    // The post itself must look the same in both moods; only the glass at row 5 and the list of
    // glow points may change.
    for (bool dark : { false, true }) {
        const WorldPaintContext drawing = WorldPaintContext::of(dark ? night : generated());
        const auto r = Houses::ramp({ 48, 48, 58, 255 }, 6);
        PropArt art = Foreground::lampPost(false, false, drawing);
        const Canvas& c = *art.canvas;
        ASSERT_EQ(c.width(), 14);
        ASSERT_EQ(c.height(), 40);
        EXPECT_EQ(art.footX, 6);
        EXPECT_EQ(art.footY, 36);
        EXPECT_EQ(art.blocker.w, 3);
        EXPECT_EQ(c.get(5, 20), r[4]);
        EXPECT_EQ(c.get(6, 20), r[2]);
        EXPECT_EQ(c.get(5, 32), r[3]);
        EXPECT_EQ(c.get(6, 0), r[4]);
        EXPECT_EQ(c.get(5, 5), (dark ? RGBA { 255, 244, 204, 255 } : RGBA { 184, 192, 176, 255 }));
        EXPECT_EQ(c.get(8, 5), (dark ? RGBA { 255, 220, 134, 255 } : RGBA { 138, 148, 136, 255 }));
        const std::vector<PropArt::Point> glow = dark ? std::vector<PropArt::Point> { { 6, 6 } } : std::vector<PropArt::Point> {};
        EXPECT_EQ(art.glow, glow);
    }
    // The second flag swaps the dark metal for brass. The adobe case further down recognises its
    // lamps by this same pixel.
    EXPECT_EQ(Foreground::lampPost(false, true, WorldPaintContext::of(WorldSpec::village())).canvas->get(6, 20), Houses::ramp({ 138, 100, 48, 255 }, 6)[2]);
}

// Terrace tops in row 0, wall faces in row 1 with stairs at column 3.
WorldMap terraceMap(WorldSpec spec, int cols = 8)
{
    WorldMap map(Theme { std::move(spec) }, 16, cols, 12);
    for (int c = 0; c < cols; ++c) {
        map.tiles[0][c] = Tile::upper;
        map.tiles[1][c] = Tile::face;
    }
    map.tiles[1][3] = Tile::stairs;
    return map;
}

TEST(Foreground, BalustradeRunsStopBesideStairsAndReachTheRightEdge)
{
    WorldSpec spec = generated("medieval");
    spec.streets = true;
    WorldMap map = terraceMap(spec);
    auto items = Foreground::dress(map, {});
    // The face tiles are split by the stairs at column 3, and the tiles on both sides of it stay
    // free. That leaves columns 0 to 1, 2 x 16 = 32 wide with its middle at 16, and columns 5 to
    // 7, 48 wide, starting at 80. The second run has no tile after it to end it, so it must be
    // closed at the map's edge.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].art.canvas->width(), 32); // columns 0 and 1; column 2 touches the stairs
    EXPECT_EQ(items[0].x, 16);
    EXPECT_EQ(items[0].y, 19);
    EXPECT_EQ(items[1].art.canvas->width(), 48); // columns 5 to 7; column 4 touches the stairs
    EXPECT_EQ(items[1].x, 80 + 24);

    // Same tiles and streets, but cliff walls get no balustrade.
    spec.walls = WorldSpec::Walls::cliff;
    EXPECT_TRUE(Foreground::dress(terraceMap(spec), {}).empty());
}

TEST(Foreground, CheekWallsFlankEveryStairCutUpToSixTiles)
{
    WorldSpec spec = generated("medieval");
    spec.streets = true;
    WorldMap map(Theme { spec }, 16, 12, 12);
    for (int r = 2; r < 11; ++r)
        map.tiles[r][5] = Tile::stairs; // nine tiles of stairs
    map.tiles[3][8] = Tile::stairs;
    // A cut gives its column, row and width in tiles. The rows of stairs are not in it and must be
    // counted from the tiles below.
    map.stairCuts = { { 8, 3, 2 }, { 5, 2, 1 }, { 1, 1, 1 } };
    auto items = Foreground::dress(map, {});
    ASSERT_EQ(items.size(), 6u);
    struct Wall {
        double x, y;
        // Each cut gives a left and a right wall, 2 pixels outside it: column 8 with width 2 spans
        // 128 to 160, so the walls stand at 126 and 162. The height is 16 for each stair tile plus
        // 6, and y is the stairs' lower end plus 1. The nine tiles at column 5 count as six: 6 x
        // 16 + 6 = 102, and (2 + 6) x 16 + 1 = 129.
        int height;
    } walls[] = {
        { 126, 65, 22 }, { 162, 65, 22 }, // one tile
        { 78, 129, 102 }, { 98, 129, 102 }, // capped at six
        { 14, 17, 6 }, { 34, 17, 6 }, // no stairs under the cut
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].x, walls[i].x) << i;
        EXPECT_EQ(items[i].y, walls[i].y) << i;
        EXPECT_EQ(items[i].art.canvas->height(), walls[i].height + 10) << i;
    }
}

// A long street along row 5 of a wide map.
WorldMap streetMap(WorldSpec spec)
{
    // At 200 tiles the street has room for over twenty lamps 9 tiles apart, so it is the limit of
    // eight that stops them and not the street's length.
    WorldMap map(Theme { std::move(spec) }, 16, 200, 10);
    for (int c = 0; c < 200; ++c)
        map.cobble[5][c] = true;
    return map;
}

// Reduces the items to their foot points, so two dressings can be compared by where things stand
// without comparing their art.
std::vector<std::pair<double, double>> feet(const std::vector<PlacedItem>& items)
{
    std::vector<std::pair<double, double>> points;
    for (const PlacedItem& item : items)
        points.emplace_back(item.x, item.y);
    return points;
}

TEST(Foreground, AtMostEightLampsInSeededOrderClearOfTallProps)
{
    WorldSpec spec = generated("medieval");
    spec.streets = true;
    auto lamps = Foreground::dress(streetMap(spec), {});
    ASSERT_EQ(lamps.size(), 8u);
    for (std::size_t i = 0; i < lamps.size(); ++i) {
        EXPECT_EQ(lamps[i].y, 5 * 16 + 2);
        // A width of 14 is that of the lamp post's canvas, so this also tells that no other prop
        // was placed.
        EXPECT_EQ(lamps[i].art.canvas->width(), 14);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(std::abs(lamps[i].x - lamps[j].x), 9 * 16);
    }
    EXPECT_EQ(feet(Foreground::dress(streetMap(spec), {})), feet(lamps));
    WorldSpec other = spec;
    other.seed = 43;
    EXPECT_NE(feet(Foreground::dress(streetMap(other), {})), feet(lamps));

    // A tall prop in the way keeps lamps 9 tiles off.
    PlacedItem post { PropArt(std::make_shared<Canvas>(10, 30), 5, 29, { 0, 0, 0, 0 }, { 0, 0 }), lamps[0].x, lamps[0].y };
    // The post stands exactly where the first lamp stood before. With the same seed that lamp
    // would come back if the props already on the map were not looked at.
    for (const PlacedItem& lamp : Foreground::dress(streetMap(spec), { post }))
        EXPECT_GE(std::hypot(lamp.x - post.x, lamp.y - post.y), 9 * 16);
}

TEST(Foreground, LampKindsByStyle)
{
    auto lampsOf = [](WorldSpec spec) {
        spec.streets = true;
        return Foreground::dress(streetMap(spec), {});
    };
    // The helper turns streets on for every spec it is given; the last two checks call dress
    // directly because they need streets off.
    EXPECT_TRUE(lampsOf(generated()).size() > 0); // no style: lamp posts
    auto adobe = lampsOf(generated("adobe"));
    ASSERT_FALSE(adobe.empty());
    EXPECT_EQ(adobe[0].art.canvas->get(6, 20), Houses::ramp({ 138, 100, 48, 255 }, 6)[2]); // brass
    auto odd = lampsOf(generated("steampunk"));
    ASSERT_FALSE(odd.empty());
    // A style without a lamp of its own falls back to the library's torch. The art must be made
    // with the same seed 1 and a default context to match pixel for pixel.
    EXPECT_EQ(*odd[0].art.canvas, *PropLibrary::art(PropLibrary::Kind::torch, 1, PaintContext {}).canvas);
    EXPECT_NE(*odd[0].art.canvas, *Foreground::lampPost(false, false, WorldPaintContext::of(WorldSpec::village())).canvas);
    WorldSpec cottages = generated("medieval");
    cottages.features = std::vector { WorldSpec::Feature { WorldSpec::Feature::Kind::cottage, 1 } };
    // The map has its cobbled row here as well, so cobbles alone must not bring lamps.
    EXPECT_TRUE(Foreground::dress(streetMap(cottages), {}).empty()); // a town without streets or plan
    EXPECT_TRUE(Foreground::dress(streetMap(generated("medieval")), {}).empty()); // rural
}

}
}
