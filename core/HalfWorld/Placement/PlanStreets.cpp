#include "core/HalfWorld/Placement/PlanRun.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

constexpr int townReach = 3; // plan cells
constexpr double lampSpacing = 2.5;

}

bool PlanRun::pathEdge(int x, int y) const
{
    return ground(x, y) && !map.isCobble(x, y);
}

bool PlanRun::inTown(int x, int y) const
{
    PlanCell cell = map.exactCell(x, y);
    for (int dy = -townReach; dy <= townReach; ++dy) {
        for (int dx = -townReach; dx <= townReach; ++dx) {
            int c = cell.c + dx;
            int r = cell.r + dy;
            if (c >= 0 && r >= 0 && c < LayoutPlan::columns && r < LayoutPlan::rows && townCells[std::size_t(r * LayoutPlan::columns + c)])
                return true;
        }
    }
    return false;
}

bool PlanRun::lampSpot(int x, int y) const
{
    if (!ground(x, y) || map.isCobble(x, y))
        return false;
    for (const Circle& circle : circles) {
        if (std::hypot(circle.x - (x + 0.5), circle.y - y) < std::max(lampSpacing, circle.radius))
            return false;
    }
    constexpr std::array<TilePoint, 4> sides { { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } } };
    for (TilePoint side : sides) {
        int c = x + side.x;
        int r = y + side.y;
        if (map.isCobble(c, r) || map.tileAt(c, r) == Tile::bridge)
            return true;
    }
    return false;
}

bool PlanRun::wildFirst(TilePoint a, TilePoint b) const
{
    auto wild = [&](TilePoint tile) {
        if (!spec.plan)
            return false;
        PlanCell cell = map.exactCell(tile.x, tile.y);
        char character = spec.plan->cell(cell.c, cell.r);
        return character == 'T' || character == ':';
    };
    return wild(a) && !wild(b);
}

void PlanRun::makeScatterSpots()
{
    std::vector<TilePoint> spots;
    for (int y = 1; y <= map.rows - 2; ++y) {
        for (int x = 1; x <= map.cols - 2; ++x) {
            if (ground(x, y))
                spots.push_back({ x, y });
        }
    }
    rng.shuffle(spots);
    m_scatterSpots = std::move(spots);
}

bool PlanRun::scatterTakes(TilePoint spot, double spacing, bool paved) const
{
    if (!ground(spot.x, spot.y) || (!paved && map.isCobble(spot.x, spot.y)))
        return false;
    return clearOfCircles(spot.x + 0.5, spot.y, spacing);
}

}
