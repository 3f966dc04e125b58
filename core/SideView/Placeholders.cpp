/*
 * Paints the four planes of the built-in world column by column or row by row, with rows counted
 * upward from the bottom. Heights are exclusive: a surface of height h has its top row at h - 1,
 * and ground, ledge, islands and bridges all keep to this so that they join. groundPlane() paints
 * the solid scenery, while foreground() adds details that must line up with it, using the same
 * tables and the same height functions. Later fills cover earlier ones, so the order of calls is
 * part of the picture.
 */
#include "core/SideView/Placeholders.h"

#include "core/Primitives/SeededRNG.h"
#include "core/SideView/ArtPainter.h"
#include "core/SideView/GroundSurface.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Placeholders {

namespace {

constexpr RGBA dirt { 138, 90, 59, 255 };
constexpr RGBA pebble { 94, 59, 39, 255 };
constexpr RGBA darkGrass { 90, 154, 47, 255 };
constexpr RGBA lightGrass { 155, 209, 74, 255 };
constexpr RGBA deepGrass { 59, 107, 36, 255 };
constexpr RGBA outline { 42, 30, 26, 255 };
constexpr RGBA stone { 125, 117, 112, 255 };
constexpr RGBA paleStone { 176, 168, 160, 255 };
constexpr RGBA stoneShadow { 79, 74, 71, 255 };
constexpr RGBA darkPlank { 142, 122, 43, 255 };
constexpr RGBA lightPlank { 201, 180, 88, 255 };
constexpr RGBA farHillColour { 169, 207, 208, 255 };
constexpr RGBA nearHillColour { 122, 168, 154, 255 };

// A fixed starting state gives the same tufts and roots on each call. Both draw from one
// generator, so an added, dropped or reordered draw changes everything placed after it.
constexpr std::uint64_t foregroundState = 7;

struct Bump {
    double centre;
    double radius;
    double base;
};

constexpr std::array<Bump, 4> farBumps { { { 60, 160, 80 }, { 300, 190, 70 }, { 560, 170, 90 }, { 800, 200, 60 } } };
constexpr std::array<Bump, 5> nearBumps { { { -20, 120, 60 }, { 190, 110, 76 }, { 420, 140, 56 }, { 660, 120, 72 }, { 880, 140, 60 } } };

// A dirt column from row `from` up to `to` (exclusive), with pebble specks.
void dirtColumn(ArtPainter& painter, int x, int from, int to)
{
    painter.fill(x, from, 1, to - from, dirt);
    for (int j = std::max(from, 0); j < to; ++j) {
        // The test depends on the position alone, so the specks need no generator and stay put
        // when a column's limits change. In column 0 it marks rows 0, 31, 62 and so on.
        if (((73u * unsigned(x)) ^ (151u * unsigned(j))) % 31u == 0)
            painter.fill(x, j, 1, 1, pebble);
    }
}

void drawHills(ArtPainter& painter, std::span<const Bump> bumps, RGBA colour)
{
    for (int x = 0; x < width; ++x) {
        double u = x + 0.5;
        double top = 0;
        for (const auto& bump : bumps) {
            double d = u - bump.centre;
            // Each bump is a half circle flattened to 0.6 and raised by its base; radius 190 on
            // base 70 peaks at 114 + 70 = 184. Where bumps overlap the highest wins.
            if (std::abs(d) < bump.radius)
                top = std::max(top, std::sqrt(bump.radius * bump.radius - d * d) * 0.6 + bump.base);
        }
        int h = int(std::round(top));
        if (h > 0)
            painter.fill(x, 0, 1, h, colour);
    }
}

void drawLedge(ArtPainter& painter)
{
    for (int x = 300; x <= 459; ++x) {
        int i = x - 300;
        // Distance to the nearer end, which thins the ledge towards both tips: the underside is at
        // 190 for two columns, 187 for two more, then 184.
        int d = std::min(i, 159 - i);
        int bottom = d < 2 ? 190 : d < 4 ? 187
                                         : 184;
        dirtColumn(painter, x, bottom, 194);
        painter.fill(x, 194, 1, 4, darkGrass);
        painter.fill(x, 198, 1, 2, lightGrass);
    }
}

void drawTufts(ArtPainter& painter, SeededRNG& rng, const GroundSurface& surface)
{
    int s = surface.startX;
    int c = surface.count();
    int end = s + c - 5;
    for (int x = s + 4 + int(rng.below(17)); x < end; x += 36 + int(rng.below(49))) {
        int tufts = 1 + int(rng.below(3));
        for (int k = 0; k < tufts; ++k) {
            // The clamp keeps the two-pixel base within the surface's last columns.
            int p = std::min(x + 4 * k + 2 * int(rng.below(2)), s + c - 2);
            int h = surface.height(p);
            // A matching height means the surface here is the deck itself, which stays bare;
            // ground running below a bridge has another height and keeps its grass.
            bool onDeck = std::any_of(bridges.begin(), bridges.end(),
                [&](const Bridge& bridge) { return bridge.covers(p) && bridge.deckHeight(p) == h; });
            if (onDeck)
                continue;
            int tall = 10 + int(rng.below(17));
            int bend = (rng.next() >> 17) & 1 ? -2 : 2;
            auto colour = k % 2 == 0 ? deepGrass : darkGrass;
            // The upper third is shifted sideways to bend the blade. A tall of 10 gives 6 rows and
            // then 4, starting 4 rows down in the turf and so ending at h + 6.
            int lower = 2 * tall / 3;
            painter.fill(p, h - 4, 2, lower, colour);
            painter.fill(p + bend, h - 4 + lower, 2, tall - lower, colour);
        }
    }
}

void drawBoulder(ArtPainter& painter)
{
    // The ground here is 52 high, so the boulder starts 12 rows below the surface and rises 6
    // above it.
    for (int y = 40; y <= 57; ++y) {
        int inset = y >= 56 ? 4 : y >= 54 ? 2
                                          : 0;
        painter.fill(240 + inset, y, 44 - 2 * inset, 1, y >= 56 ? paleStone : stone);
    }
    painter.fill(282, 40, 2, 14, stoneShadow);
    painter.fill(244, 54, 4, 2, paleStone);
}

void drawPosts(ArtPainter& painter, const Bridge& bridge)
{
    // Steps of 24 from an offset of 12 put each post on one of the outline joints that
    // drawBridge() paints every 12 columns.
    for (int p = bridge.fromX + 12; p <= bridge.toX - 6; p += 24) {
        int e = bridge.deckHeight(p);
        painter.fill(p, e, 2, 10, darkPlank);
        painter.fill(p, e + 5, 2, 1, outline);
        painter.fill(p, e + 9, 2, 1, lightPlank);
    }
}

void drawRoots(ArtPainter& painter, SeededRNG& rng, const Island& island)
{
    for (int x = island.left + 6 + int(rng.below(9)); x < island.left + island.width - 7; x += 10 + int(rng.below(11))) {
        int length = 4 + int(rng.below(9));
        // Starts from the same lower edge as the dirt in drawIsland(), so the root hangs directly
        // from it.
        painter.fill(x, island.top - 6 - islandUnderside(island, x) - length, 1, length, pebble);
    }
}

}

// Integer division rounds the slopes into one-pixel steps: column 110 gives 72 - 10 = 62. Columns
// 640 to 689 form a dip at 36, with a sheer drop from 57 on its left.
int groundHeight(int x)
{
    if (x < 220)
        return 72 - 20 * x / 220;
    if (x < 580)
        return 52;
    if (x < 640)
        return 52 + 6 * (x - 580) / 60;
    if (x < 690)
        return 36;
    if (x < 720)
        return 42;
    return 42 + 16 * (x - 720) / 176;
}

int islandUnderside(const Island& island, int x)
{
    // Maps the column's centre to -1..1 across the island, for a half ellipse. With left 560,
    // width 121 and depth 30, column 620 gives e = 0 and the full 30, column 560 gives 4. The max
    // keeps the root real for columns outside the island.
    double e = (x - island.left + 0.5) / island.width * 2 - 1;
    return int(std::round(std::sqrt(std::max(0.0, 1 - e * e)) * island.depth));
}

Image sky(RGBA top, RGBA horizon)
{
    ArtPainter painter(width, height);
    auto channel = [](std::uint8_t t, std::uint8_t h, int band) {
        // Band 0 is exactly the horizon and band 7 exactly the top, hence the division by 7: from
        // 200 to 130, band 1 is 190.
        return std::uint8_t(std::round(h + (double(t) - h) * band / 7));
    };
    for (int band = 0; band < 8; ++band) {
        RGBA colour { channel(top.r, horizon.r, band), channel(top.g, horizon.g, band), channel(top.b, horizon.b, band), 255 };
        painter.fill(0, 64 * band, width, 64, colour);
    }
    return std::move(painter).image();
}

Image farHills()
{
    ArtPainter painter(width, height);
    drawHills(painter, farBumps, farHillColour);
    drawHills(painter, nearBumps, nearHillColour);
    return std::move(painter).image();
}

Image groundPlane()
{
    ArtPainter painter(width, height);
    for (int x = 0; x < width; ++x) {
        int h = groundHeight(x);
        dirtColumn(painter, x, 0, h - 6);
        painter.fill(x, h - 6, 1, 4, darkGrass);
        painter.fill(x, h - 2, 1, 2, lightGrass);
    }
    drawGroundRock(painter, 100, 24, 8);
    drawGroundRock(painter, 768, 28, 18);
    drawLedge(painter);
    for (const auto& island : islands)
        drawIsland(painter, island);
    // The decks meet their neighbours by matching numbers: the first starts at 61, which is
    // groundHeight(128), and ends at the ledge's 200; the second runs from there to 232, the top
    // of the first island.
    for (const auto& bridge : bridges)
        drawBridge(painter, bridge);
    return std::move(painter).image();
}

Image foreground(std::span<const GroundSurface> surfaces)
{
    ArtPainter painter(width, height);
    auto rng = SeededRNG::fromState(foregroundState);
    for (const auto& surface : surfaces)
        drawTufts(painter, rng, surface);
    drawBoulder(painter);
    for (const auto& bridge : bridges)
        drawPosts(painter, bridge);
    for (const auto& island : islands)
        drawRoots(painter, rng, island);
    return std::move(painter).image();
}

// The width and height parameters are the rock's own and hide the plane's constants of the same
// name.
void drawGroundRock(ArtPainter& painter, int left, int width, int height)
{
    int lo = groundHeight(left);
    int hi = lo;
    for (int x = left; x < left + width; ++x) {
        lo = std::min(lo, groundHeight(x));
        hi = std::max(hi, groundHeight(x));
    }
    int topRow = hi + height - 1;
    // Starting 4 rows below the lowest ground under the rock leaves no gap on a slope. For left
    // 100, width 24 and height 8, the ground spans 61 to 63 and the rows run from 57 to 70.
    for (int y = lo - 4; y <= topRow; ++y) {
        int r = topRow - y;
        int inset = r < 2 ? 4 : r < 4 ? 2
                                      : 0;
        painter.fill(left + inset, y, width - 2 * inset, 1, r < 2 ? paleStone : stone);
    }
    // Ends just below the four inset rows, so the shadow does not stick out past the rounded
    // corner.
    painter.fill(left + width - 2, lo - 4, 2, hi + height - lo, stoneShadow);
    painter.fill(left + 4, hi + height - 4, 4, 2, paleStone);
}

void drawIsland(ArtPainter& painter, const Island& island)
{
    for (int x = island.left; x < island.left + island.width; ++x) {
        int j = island.top - 6 - islandUnderside(island, x);
        int d = std::min(x - island.left, island.left + island.width - 1 - x);
        int k = island.top - (d < 2 ? 2 : d < 4 ? 1
                                                : 0);
        // Keeps the grass from starting below the dirt's lower edge: with an underside of 0 in an
        // outer column, j is top - 6 but k - 6 is top - 8.
        int m = std::max(k - 6, j);
        dirtColumn(painter, x, j, m);
        painter.fill(x, m, 1, k - 2 - m, darkGrass);
        painter.fill(x, k - 2, 1, 2, lightGrass);
    }
}

void drawBridge(ArtPainter& painter, const Bridge& bridge)
{
    for (int x = bridge.fromX; x <= bridge.toX; ++x) {
        int n = x - bridge.fromX;
        int e = bridge.deckHeight(x);
        if (n % 12 == 0) {
            painter.fill(x, e - 6, 1, 6, outline);
        } else if ((n / 12) % 2 == 1) {
            // Planks alternate every 12 columns, the first one light; row e - 1 is the walking
            // edge and e - 6 the underside.
            painter.fill(x, e - 6, 1, 6, darkPlank);
            painter.fill(x, e - 1, 1, 1, lightPlank);
        } else {
            painter.fill(x, e - 6, 1, 6, lightPlank);
            painter.fill(x, e - 6, 1, 1, darkPlank);
        }
    }
}

}
