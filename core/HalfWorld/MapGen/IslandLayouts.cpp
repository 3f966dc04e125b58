/*
 * Builds two layouts that begin as open water and have land raised out of it: one large island
 * with a terrace, and a swamp of islets joined by walkways. The water fill must come first, since
 * it covers the whole map. The swamp keeps its shifted islet centres in a list, which the
 * walkways, slots and start then share by index.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel::Skeletons {

namespace {

struct Islet {
    double x, y, rx, ry;
};

// Nominal centres and radii; each islet's outline noise comes from its nominal centre.
constexpr Islet swampIslets[] = {
    { 8, 7, 7, 4.5 },
    { 24, 6, 6, 3.5 },
    { 39, 9, 6, 5 },
    { 13, 20, 7, 5 },
    { 30, 21, 8, 5 },
    { 42, 26, 4, 3 },
    { 4, 28, 4, 3 },
};

// Walkways between islets, by index; the last islet has none.
constexpr int walkways[][2] = { { 0, 1 }, { 1, 2 }, { 0, 3 }, { 3, 4 }, { 4, 5 }, { 1, 4 } };

}

void Builder::island()
{
    const int W = map.cols;
    const int H = map.rows;
    map.fill(0, 0, W, H, Tile::water);
    int a = N(5);
    auto q = std::int64_t(U() * 999); // truncated
    double cx = (a - 2) + W * 0.5;
    double cy = 1 + H * 0.5;
    raise({ cx, cy, 16, 10, q, 9, 0.2 });
    int X = int(cx);
    int Y = int(cy);
    terrace(X - 7, Y - 8, 13, 5, 2, { { X - 1, 2 } });
    if (U() < 0.7)
        raise({ cx + 14, cy - 9, 3.5, 2.2, 8, 9, 0.1 });
    road({ { cx, cy - 1 }, { cx - 6, cy + 4 }, { cx + 4, cy + 7 } }, 0.8, true);

    addSlot(PropSlot::Role::centerpiece, cx - 0.5, cy - 5.5);
    addSlot(PropSlot::Role::plaza, cx - 7, cy + 2);
    addSlot(PropSlot::Role::path, cx + 6, cy + 3);
    // Six palms, 60 degrees apart, on an ellipse of 11 by 6 tiles, inside the 16 by 10 given for
    // the island.
    for (int j = 0; j < 6; ++j) {
        double theta = j * std::numbers::pi / 3;
        addSlot(PropSlot::Role::grove, cx + 11 * std::cos(theta), cy + 6 * std::sin(theta), "palm");
    }
    shoreSlots(6, TilePoint { cx, cy }, 20);
    waterSlots(4);
    start(X, Y + 3);
}

// Samples the line from a to b twice per tile of its longer axis, so no column or row along that
// axis is skipped. From (8, 7) to (24, 6) there are 32 steps; the first lands on (8.5, 6.97),
// which truncates to tile (8, 6).
void Builder::plank(TilePoint a, TilePoint b)
{
    double dx = std::abs(b.x - a.x);
    double dy = std::abs(b.y - a.y);
    int n = 2 * int(std::max(dx, dy)); // truncated
    auto bridge = [&](int c, int r) {
        // Land stays as it is, so a walkway between two islet centres shows only where it crosses
        // water.
        if (tileIs(c, r, Tile::water))
            map.tiles[std::size_t(r)][std::size_t(c)] = Tile::bridge;
    };
    for (int i = 0; i <= n; ++i) {
        // With no steps the walkway is the one tile under a.
        double t = n > 0 ? double(i) / n : 0;
        int c = int(a.x + t * (b.x - a.x)); // truncated
        int r = int(a.y + t * (b.y - a.y));
        bridge(c, r);
        // Makes the walkway two tiles wide, across its main direction: a steep one grows to the
        // right, a flat or exactly diagonal one downward.
        if (dx < dy)
            bridge(c + 1, r);
        else
            bridge(c, r + 1);
    }
}

void Builder::swampIslands()
{
    map.fill(0, 0, map.cols, map.rows, Tile::water);
    std::vector<TilePoint> P;
    for (const Islet& islet : swampIslets) {
        int jx = N(3);
        int jy = N(3);
        TilePoint centre { islet.x + jx - 1, islet.y + jy - 1 };
        P.push_back(centre);
        // The first islet passes 7 * 8 + 7 = 63 here wherever its centre was shifted to.
        raise({ centre.x, centre.y, islet.rx, islet.ry, std::int64_t(7 * islet.x + islet.y), 9, 0.3 });
    }
    // Runs once the islets are raised, because plank tells gap from land by the tiles it finds.
    for (const auto& way : walkways)
        plank(P[std::size_t(way[0])], P[std::size_t(way[1])]);

    // P has the order of swampIslets, so reordering that table moves the hut, the other slots and
    // the start.
    addSlot(PropSlot::Role::centerpiece, P[4].x, P[4].y - 0.5, "witch hut");
    addSlot(PropSlot::Role::plaza, P[3].x + 2, P[3].y);
    addSlot(PropSlot::Role::path, P[0].x, P[0].y + 1);
    addSlot(PropSlot::Role::path, P[2].x, P[2].y);
    addSlot(PropSlot::Role::path, P[3].x - 3, P[3].y + 1);
    shoreSlots(10);
    waterSlots(7);
    start(int(P[3].x), int(P[3].y));
}

}
