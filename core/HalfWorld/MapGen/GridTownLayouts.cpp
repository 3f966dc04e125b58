/*
 * Builds two layouts from tile coordinates: a street grid around a paved plaza, and a clearing
 * ringed with groves. Each method shapes the ground first, then lays roads, then adds prop slots,
 * and sets the start last. Positions are measured from the map's middle column or from fixed rows.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace dioravel::Skeletons {

namespace {

constexpr int streetFirstRow = 9;
constexpr int avenueFirstColumn = 4;
constexpr int plotFirstRow = 15;
constexpr int plotFirstColumn = 8;
constexpr int gridStepRows = 7;
constexpr int gridStepCols = 9;
constexpr int plazaHalfWidth = 5;
constexpr int plazaTop = 13;
constexpr int plazaBottom = 19;
// Plot columns start at 8 and stop short of W - 3, so 12 is the first width with room for one.
constexpr int plotsNeedColumns = 12;

}

void Builder::plazaGrid()
{
    const int W = map.cols;
    const int H = map.rows;
    int s1 = N(5) + 10;
    int s2 = N(5) + 30;
    terrace(0, 0, W, 5, 2, { { s1, 3 }, { s2, 3 } });
    for (int y = streetFirstRow; y < H - 1; y += gridStepRows)
        road({ { 0, double(y) }, { double(W), double(y) } }, 1.0, false);
    for (int x = avenueFirstColumn; x < W; x += gridStepCols)
        road({ { double(x), 6 }, { double(x), double(H) } }, 1.0, false);
    // Paved whatever lies under it.
    for (int r = plazaTop; r <= plazaBottom; ++r) {
        for (int c = W / 2 - plazaHalfWidth; c <= W / 2 + plazaHalfWidth; ++c) {
            // The plaza is 11 columns wide, so on a narrow map some of them fall outside the grid.
            if (map.contains(c, r))
                pave(c, r);
        }
    }
    addSlot(PropSlot::Role::centerpiece, W / 2 + 0.5, 17);
    if (W >= plotsNeedColumns) {
        // Plot rows 15, 22 and so on lie one row above the streets at 16, 23 and so on.
        for (int y = plotFirstRow; y < H - 2; y += gridStepRows) {
            for (int x = plotFirstColumn; x < W - 3; x += gridStepCols) {
                // Leaves the plaza free of buildings. With W = 48, column 26 is 2 from the middle
                // and is skipped, while 17 is 7 away and stays. Only row 15 is near enough to 16
                // to lose plots.
                if (std::abs(x - W / 2) <= plazaHalfWidth && std::abs(y - 16) < 5)
                    continue;
                addSlot(PropSlot::Role::building, x + 0.5, y - 0.2);
            }
        }
    }
    pathSlots(8);
    start(W / 2, 21);
}

void Builder::forestClearing()
{
    const int W = map.cols;
    const int H = map.rows;
    int a = N(3);
    int s1 = N(7) + 6;
    int s2 = N(9) + 30;
    terrace(0, 0, W, a + 5, 2, { { s1, 2 }, { s2, 2 } });
    double cx = W * 0.5;
    map.keepClear.push_back({ int(cx), 18, 6 });
    road({ { cx, 20 }, { cx - 4, double(H) } }, 0.8, true);
    road({ { cx, 16 }, { cx + 6, 8 }, { W - 8.0, 6 } }, 0.7, true);
    pool({ W - 7.0, 25, 3.5, 2.2, 6, 5, 0.2 });

    addSlot(PropSlot::Role::centerpiece, cx, 18.5);
    addSlot(PropSlot::Role::plaza, cx - 4, 16);
    addSlot(PropSlot::Role::plaza, cx + 4.5, 20.5);
    for (int j = 0; j < 10; ++j) {
        // Ten points, 36 degrees apart, on an ellipse around (cx, 18); the first is at cx + 10.5.
        // Even ones suggest a tree, odd ones leave the prop open.
        double theta = j * std::numbers::pi / 5;
        std::optional<std::string> suggest;
        if (j % 2 == 0)
            suggest = "tree";
        addSlot(PropSlot::Role::grove, cx + 10.5 * std::cos(theta), 18 + 7.5 * std::sin(theta), suggest);
    }
    shoreSlots(2);
    pathSlots(3);
    start(int(cx) - 3, 23);
}

}
