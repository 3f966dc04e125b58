#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Skeletons {

namespace {

// House plots around the river town's bridge, as offsets from (river column, bridge row).
constexpr int riverTownPlots[][2] = { { -14, -3 }, { -5, -4 }, { 5, -4 }, { 14, -3 }, { -14, 10 }, { 5, 9 }, { 14, 9 } };

// The harbour's house plots; the last three stand on the raised strip.
constexpr double harbourPlots[][2] = { { 6, 12 }, { 14, 13 }, { 31, 12 }, { 39, 13 }, { 8, 4 }, { 22, 4 }, { 36, 4 } };

}

void Builder::riverTown()
{
    const int W = map.cols;
    const int H = map.rows;
    int b0 = N(8) + 19;
    std::vector<int> R(std::size_t(std::max(H, 0)));
    for (int r = 0; r < H; ++r) {
        R[std::size_t(r)] = int(std::round(b0 + 2.5 * std::sin(r / 4.2))); // half away from zero
        map.fill(R[std::size_t(r)] - 1, r, 4, 1, Tile::water);
    }
    // Rows past the map's end read as the last row, so that a short map still has a river column.
    auto river = [&](int r) { return R.empty() ? b0 : R[std::size_t(std::clamp(r, 0, H - 1))]; };

    int j = N(6);
    int br = j + 13;
    for (int c = 0; c < W; ++c) {
        if (tileIs(c, br, Tile::water)) {
            map.fill(c, br, 1, 2, Tile::bridge);
        }
    }
    terrace(0, 0, river(4) - 4, 7, 2, { { N(6) + 4, 2 } });

    int X = river(br);
    road({ { 1, br + 1.0 }, { W - 1.0, br + 1.0 } }, 1.1, true);
    road({ { X - 9.0, 9 }, { X - 9.0, double(H) } }, 0.9, true);
    road({ { X + 10.0, 2 }, { X + 10.0, double(H) } }, 0.9, true);
    ringPaving(br + 4, br + 8, X - 15, X - 8);

    addSlot(PropSlot::Role::bridgeEnd, X - 3.5, br - 0.3);
    addSlot(PropSlot::Role::bridgeEnd, X + 5.5, br + 3.6);
    addSlot(PropSlot::Role::plaza, X - 11, br + 6.5);
    addSlot(PropSlot::Role::centerpiece, X - 11, br + 7.5);
    for (const auto& plot : riverTownPlots)
        addSlot(PropSlot::Role::building, X + plot[0], br + plot[1]);
    addSlot(PropSlot::Role::dock, river(std::min(br + 8, H - 1)) - 2.2, br + 8.6);

    shoreSlots(5);
    waterSlots(3);
    pathSlots(5);
    start(X - 6, br + 3);
}

void Builder::harbour()
{
    const int W = map.cols;
    const int H = map.rows;
    int S = H - (N(3) + 8); // the first sea row
    map.fill(0, S, W, H - S, Tile::water);

    // A draw follows every pier, also the one whose result ends the list.
    std::vector<int> piers;
    for (int c = N(5) + 4; c < W - 4; c = c + 10 + N(5))
        piers.push_back(c);
    for (int c : piers) {
        int L = N(3) + 3;
        for (int r = S; r < S + L; ++r) {
            for (int x = c; x <= c + 1; ++x) {
                if (map.contains(x, r))
                    map.tiles[std::size_t(r)][std::size_t(x)] = Tile::bridge;
            }
        }
    }

    road({ { 0, S - 1.2 }, { double(W), S - 1.2 } }, 1.4, false);
    int stair1 = N(7) + 8;
    int stair2 = N(9) + 28;
    terrace(0, 0, W, 8, 2, { { stair1, 3 }, { stair2, 3 } });
    road({ { W * 0.5, 10 }, { W * 0.5, double(S) } }, 0.9, true);
    int m = W / 2;
    ringPaving(12, 16, m - 5, m + 4);

    addSlot(PropSlot::Role::centerpiece, W * 0.5, 15.4);
    for (const auto& plot : harbourPlots)
        addSlot(PropSlot::Role::building, plot[0], plot[1]);
    waterSlots(6);
    pathSlots(7);
    start(m + 3, S - 3);
}

}
