#include "core/HalfWorld/Lighting/Lighting.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/Primitives/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace dioravel;

namespace {

TEST(Lighting, GlowTextureSizesAndEdges)
{
    struct Case {
        int radius;
        double squash;
        int width, height;
    };
    const Case cases[] = {
        { 28, 0.5, 57, 29 },
        { 12, 1, 25, 25 },
        { 2, 1, 5, 5 },
        // A radius below 1 would divide by zero: a clear single pixel instead.
        { 0, 1, 1, 1 },
        { -4, 1, 1, 1 },
    };
    for (const Case& c : cases) {
        Canvas glow = Lighting::glowTexture(c.radius, { 1, 0.78f, 0.42f }, c.squash, 1.3);
        EXPECT_EQ(glow.width(), c.width) << c.radius;
        EXPECT_EQ(glow.height(), c.height) << c.radius;
        for (auto [x, y] : { std::pair { 0, 0 }, { c.width - 1, 0 }, { 0, c.height - 1 }, { c.width - 1, c.height - 1 } })
            EXPECT_EQ(glow.get(x, y).a, 0) << c.radius << " corner " << x << "," << y;
    }
    Canvas pool = Lighting::glowTexture(12, { 1, 0.78f, 0.42f }, 1, 2.2);
    RGBA centre = pool.get(12, 12);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 198); // 0.78 x 255, truncated
    EXPECT_LT(pool.get(18, 12).a, centre.a);
}

TEST(Lighting, SparkleShape)
{
    Canvas sparkle = Lighting::sparkleTexture({ 1, 1, 1 });
    const int alphas[5][5] = {
        { 0, 0, 0, 0, 0 },
        { 0, 0, 150, 0, 0 },
        { 60, 150, 255, 150, 60 },
        { 0, 0, 150, 0, 0 },
        { 0, 0, 0, 0, 0 },
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(sparkle.get(x, y).a, alphas[y][x]) << x << "," << y;
}

TEST(Lighting, LightPointsOfWarmPixels)
{
    auto canvas = std::make_shared<Canvas>(24, 16);
    const RGBA warm { 240, 200, 90, 255 };
    canvas->set(2, 2, warm);
    canvas->set(4, 6, warm); // two in the first cell: centroid (3, 4)
    canvas->set(17, 3, warm); // alone in its cell: no point
    canvas->set(10, 10, { 240, 200, 200, 255 }); // not warm enough
    canvas->set(11, 10, { 240, 200, 200, 255 });
    canvas->set(18, 12, { 226, 176, 60, 255 }); // a sunlit autumn leaf is no light
    canvas->set(19, 12, { 226, 176, 60, 255 });
    PropArt art(canvas, 12, 15, {}, {});
    EXPECT_EQ(Lighting::lightPoints(art), (std::vector<PropArt::Point> { { 3, 4 } }));
    art.glow = { { 20, 1 } };
    EXPECT_EQ(Lighting::lightPoints(art), art.glow);
}

TEST(Lighting, BoxBlurSpreadsAndKeepsTheTotalAwayFromEdges)
{
    std::vector<float> plane(11 * 11, 0.0f);
    plane[5 * 11 + 5] = 9;
    Lighting::blur(plane, 11, 11, 1);
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            EXPECT_FLOAT_EQ(plane[std::size_t(y * 11 + x)], 1.0f);
    EXPECT_FLOAT_EQ(plane[3 * 11 + 5], 0.0f);
    // Edges repeat: a constant plane stays constant.
    std::vector<float> flat(6 * 4, 0.5f);
    Lighting::blur(flat, 6, 4, 3);
    for (float v : flat)
        EXPECT_FLOAT_EQ(v, 0.5f);
}

// The running sum takes in the entering sample before it lets go of the leaving one; in floats
// the other order (or their difference added at once) rounds differently.
TEST(Lighting, BoxBlurAddsTheEnteringSampleBeforeSubtractingTheLeavingOne)
{
    std::vector<float> line { 0.3f, 0.55f, 0.9f, 0.9f };
    Lighting::blur(line, 4, 1, 1);
    const std::vector<float> expected { 0x1.88888ap-2f, 0x1.2aaaaep-1f, 0x1.911112p-1f, 0x1.cccccep-1f };
    EXPECT_EQ(line, expected);
}

}

namespace {

// A sprite drawn from rows of '#' (opaque) and '.' (clear).
Canvas sprite(std::initializer_list<const char*> rows, RGBA ink = { 120, 90, 60, 255 })
{
    int width = int(std::string(*rows.begin()).size());
    Canvas canvas(width, int(rows.size()));
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x)
            if (row[x] == '#')
                canvas.set(x, y, ink);
        ++y;
    }
    return canvas;
}

int opaqueIn(const Canvas& canvas, int y)
{
    int n = 0;
    for (int x = 0; x < canvas.width(); ++x)
        n += canvas.get(x, y).a == 255; // the ink, not the ripple ring
    return n;
}

TEST(Lighting, WadeCutsBelowTheWaterline)
{
    // A narrow trunk over a wide skirt: the skirt's first row is the waterline.
    Canvas tree = sprite({
        "............",
        "....####....",
        "....####....",
        ".##########.",
        ".##########.",
        "............",
    });
    Canvas cut = Lighting::wade(tree, 4, false);
    EXPECT_EQ(opaqueIn(cut, 3), 4); // only the trunk's columns go on under water
    EXPECT_EQ(opaqueIn(cut, 4), 4);
    EXPECT_EQ(cut.get(4, 1), tree.get(4, 1));
    int ripples = 0;
    for (const RGBA& p : cut.px)
        ripples += p.a == 120;
    EXPECT_GT(ripples, 0);
}

TEST(Lighting, WadeNeedsAnOpaqueRowAboveTheWaterline)
{
    struct Case {
        const char* what;
        Canvas canvas;
        int footY;
    };
    const Case cases[] = {
        // The wide first row has no row above it to read: no cut, and no read of row -1.
        { "wide top row", sprite({ "##########", "##########", "....##....", "....##...." }), 2 },
        { "no row much wider than the narrowest", sprite({ "..####..", ".#####..", ".######." }), 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lighting::wade(c.canvas, c.footY, false), c.canvas) << c.what;
}

TEST(Lighting, WadeOnlyWateryClearsWaterNearTheFoot)
{
    Canvas canvas(3, 20);
    const RGBA water { 40, 90, 200, 255 };
    canvas.set(1, 2, water); // above footY - 6: kept
    canvas.set(1, 15, water);
    canvas.set(2, 15, { 200, 90, 40, 255 });
    Canvas cut = Lighting::wade(canvas, 16, true);
    EXPECT_EQ(cut.get(1, 2), water);
    EXPECT_EQ(cut.get(1, 15).a, 0);
    EXPECT_EQ(cut.get(2, 15).a, 255);
}

TEST(Lighting, RelightRimShadeAndFoot)
{
    const RGBA wall { 150, 140, 120, 255 };
    Canvas block = sprite({ "######", "######", "######", "######", "######", "######", "######", "######", "######", "######" }, wall);
    Canvas lit = Lighting::relight(block, 9);
    // Upper left corner faces the sun and has body to its right: warm rim.
    RGBA rim = lit.get(0, 0);
    EXPECT_EQ(rim.r, RGBA::channel(RGBA::channel(150 + 105 * 0.22) * 1.06));
    EXPECT_EQ(rim.a, 255);
    // Inside, away from the sun, with nothing solid two pixels right: darkened.
    RGBA far = lit.get(5, 3);
    EXPECT_EQ(far.r, RGBA::channel(150 * 0.84));
    // The foot row is shaded to 0.8.
    EXPECT_LT(lit.get(3, 9).r, lit.get(3, 4).r);
    // Outlines and half-clear pixels are untouched.
    Canvas edge(3, 3);
    edge.set(1, 1, { 10, 10, 10, 255 });
    edge.set(2, 1, { 200, 200, 200, 150 });
    Canvas same = Lighting::relight(edge, 0);
    EXPECT_EQ(same.get(1, 1), edge.get(1, 1));
    EXPECT_EQ(same.get(2, 1), edge.get(2, 1));
}

}

namespace {

WorldMap field(int cols, int rows, Tile fill = Tile::lower)
{
    WorldMap map(Theme::village(), 16, cols, rows);
    for (auto& row : map.tiles)
        std::fill(row.begin(), row.end(), fill);
    return map;
}

// A solid block prop whose contact ellipse lies far outside the map.
PlacedItem block(double x, double y)
{
    auto canvas = std::make_shared<Canvas>(8, 20, RGBA { 90, 80, 70, 255 });
    return { PropArt(canvas, 4, 19, { 4000, 0, 3, 2 }, {}), x, y };
}

// Mean x of the layer's shaded pixels, and how many there are.
std::pair<double, int> shade(const Canvas& layer)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (layer.get(x, y).a > 0) {
                sum += x;
                ++count;
            }
    return { count ? sum / count : 0, count };
}

TEST(Lighting, CastShadowsShearAwayFromTheSunAndStretchWithLength)
{
    const PaintContext village = PaintContext::of(Theme::village().spec);
    WorldMap map = field(10, 6);
    std::vector<PlacedItem> items { block(80, 40) };
    auto [right, rightCount] = shade(Lighting::shadowLayer(map, items, 0.62, 1, 1, village));
    auto [left, leftCount] = shade(Lighting::shadowLayer(map, items, 0.62, 1, -1, village));
    auto [longer, longerCount] = shade(Lighting::shadowLayer(map, items, 0.62, 1.9, 1, village));
    EXPECT_GT(right, 80);
    EXPECT_LT(left, 80);
    EXPECT_GT(longerCount, rightCount);
    EXPECT_GT(longer, right);
    // At the map's edge only the inside part is kept, without a fault.
    auto [edge, edgeCount] = shade(Lighting::shadowLayer(map, { block(158, 95) }, 0.62, 1, 1, village));
    EXPECT_GT(edgeCount, 0);
    EXPECT_EQ(Lighting::shadowLayer(map, items, 0.62, 1, 1, village).get(80, 42).r, village.palette.shadowInk.r);
}

TEST(Lighting, CliffShadeFallsBelowFacesOnly)
{
    const PaintContext village = PaintContext::of(Theme::village().spec);
    WorldMap map = field(4, 4);
    map.tiles[1][2] = Tile::face;
    Canvas layer = Lighting::shadowLayer(map, {}, 1, 1, 1, village);
    EXPECT_GT(layer.get(2 * 16 + 8, 2 * 16 + 1).a, 80); // just below the face's foot
    EXPECT_EQ(layer.get(2 * 16 + 8, 2 * 16 + 15).a, 0); // the band fades out within 14 rows
    EXPECT_EQ(layer.get(3 * 16 + 8, 3 * 16 + 8).a, 0);
    // The top row of tiles has no face above it: no shade anywhere in it.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(layer.get(x, 4).a, 0) << x;
}

TEST(Lighting, LavaGlowsOnACheckerboardUpToTheCap)
{
    struct Case {
        const char* what;
        int groundEvery; // a ground column every n columns; 0 for none
        std::size_t expected; // 0: not checked
    };
    const Case cases[] = {
        { "ground everywhere near: capped", 4, Lighting::lavaGlowCap },
        { "open lava: only the hash picks", 0, 0 },
    };
    for (const Case& c : cases) {
        WorldMap map = field(60, 40, Tile::water);
        if (c.groundEvery)
            for (auto& row : map.tiles)
                for (int x = 0; x < 60; x += c.groundEvery)
                    row[std::size_t(x)] = Tile::lower;
        auto tiles = Lighting::lavaGlowTiles(map);
        if (c.expected) {
            EXPECT_EQ(tiles.size(), c.expected) << c.what;
        }
        EXPECT_LE(tiles.size(), Lighting::lavaGlowCap) << c.what;
        for (auto [x, y] : tiles) {
            EXPECT_EQ(y % 2, 0) << c.what;
            EXPECT_EQ(x % 2, (y / 2) % 2) << c.what;
        }
        if (!c.groundEvery) {
            std::size_t picked = 0;
            for (int r = 0; r < 40; r += 2)
                for (int x = (r / 2) % 2; x < 60; x += 2)
                    picked += Noise::hash(x, r, 91) < 0.2;
            EXPECT_EQ(tiles.size(), std::min(picked, Lighting::lavaGlowCap)) << c.what;
            EXPECT_GT(tiles.size(), 0u);
        }
    }
}

TEST(Lighting, SparklesOverOpenWater)
{
    struct Case {
        int openCols, openRows;
        std::size_t sparkles;
    };
    for (Case c : { Case { 5, 4, 40 }, Case { 10, 10, 70 }, Case { 0, 0, 0 } }) {
        WorldMap map = field(14, 14);
        // The open tiles plus a ring of water around them.
        for (int r = 0; r < c.openRows + (c.openRows ? 2 : 0); ++r)
            for (int x = 0; x < c.openCols + (c.openCols ? 2 : 0); ++x)
                map.tiles[std::size_t(r + 1)][std::size_t(x + 1)] = Tile::water;
        auto spots = Lighting::openWaterSpots(map);
        EXPECT_EQ(spots.size(), std::size_t(c.openCols * c.openRows));
        EXPECT_EQ(Lighting::sparkleCount(spots.size()), c.sparkles);
    }
}

}
