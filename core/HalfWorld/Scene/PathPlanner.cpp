/*
 * Finds ways over the tile grid: flood runs Dijkstra's algorithm from a point, chain reads the
 * tile centres to one goal back out of its links, and stringPull thins such a list to the points
 * where the way must bend. Level rules are shared through levelOf: flood applies them tile by
 * tile, clearSegment along a straight line for a box around the walker's point.
 */
#include "core/HalfWorld/Scene/PathPlanner.h"

#include "core/HalfWorld/Scene/PathHeap.h"
#include "core/HalfWorld/Scene/WorldRect.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace dioravel::PathPlanner {

namespace {

struct Step {
    int dx;
    int dy;
    double cost;
};
constexpr std::array<Step, 8> neighbours { { { 1, 0, 1 }, { -1, 0, 1 }, { 0, 1, 1 }, { 0, -1, 1 }, { 1, 1, 1.4 },
    { -1, 1, 1.4 }, { 1, -1, 1.4 }, { -1, -1, 1.4 } } };
// Added on entering a hidden tile, so a way round is taken when it costs less than 6 more for each
// hidden tile it avoids.
constexpr double hiddenCost = 6;
constexpr double outsideCost = 40;

// Bridges count as lower ground. Stairs have no level, which is why the callers treat them apart.
std::optional<int> levelOf(Tile tile)
{
    if (tile == Tile::lower || tile == Tile::bridge)
        return 0;
    if (tile == Tile::upper)
        return 1;
    return std::nullopt;
}

// Both tiles must lie on the map, as the tile rows are indexed unchecked; for a diagonal, the two
// tiles beside it are then on the map too.
bool stepAllowed(const WalkGrid& grid, int c, int r, const Step& step)
{
    const WorldMap& map = grid.map();
    auto kind = [&](int x, int y) { return map.tiles[std::size_t(y)][std::size_t(x)]; };
    Tile here = kind(c, r);
    Tile there = kind(c + step.dx, r + step.dy);
    if (step.dx != 0 && step.dy != 0) {
        auto level = levelOf(here);
        if (!level || levelOf(there) != level)
            return false;
        // A diagonal passes the corner of both tiles beside it, so each must be walkable and on
        // the same level. Stairs, having no level, are never taken diagonally.
        for (auto [x, y] : { std::pair { c + step.dx, r }, std::pair { c, r + step.dy } }) {
            if (levelOf(kind(x, y)) != level || !grid.isWalkable(x, y))
                return false;
        }
        return true;
    }
    // Off the stairs a step stays on its level: lower to upper is refused even between adjacent
    // tiles.
    if (here != Tile::stairs && there != Tile::stairs) {
        auto level = levelOf(here);
        return level && levelOf(there) == level;
    }
    // Stairs are entered and left only up or down the map; a sideways step must go from stairs to
    // stairs.
    return step.dy != 0 || here == there;
}

}

std::optional<Flood> flood(const WalkGrid& grid, Point from, const std::optional<Rect>& bounds)
{
    auto startCell = grid.cellAt(from);
    if (!startCell)
        return std::nullopt;
    const WorldMap& map = grid.map();
    const int cols = map.cols;
    const std::size_t count = std::size_t(cols) * std::size_t(map.rows);
    Flood result;
    // In prev, -2 marks a tile not reached and -1 the start; other values are the index of the
    // tile before.
    result.prev.assign(count, -2);
    result.dist.assign(count, std::numeric_limits<double>::infinity());
    std::vector<std::uint8_t> done(count, 0);
    result.start = startCell->second * cols + startCell->first;
    result.prev[std::size_t(result.start)] = -1;
    result.dist[std::size_t(result.start)] = 0;

    // A start within the bounds never leaves them. From outside they cannot be a wall, so each
    // tile outside costs 40 more instead, which draws the way inside. A tile counts by its centre.
    bool confined = bounds && WorldRect::contains(*bounds, grid.centre(startCell->first, startCell->second));
    bool soft = bounds && !confined;

    PathHeap heap;
    heap.push(result.start, 0);
    while (auto index = heap.pop()) {
        // A tile whose cost fell was pushed again, and its dearer entries are still in the heap.
        // The first to come out is the cheapest; the rest are dropped here, so reached lists each
        // tile once, nearest first.
        if (done[std::size_t(*index)])
            continue;
        done[std::size_t(*index)] = 1;
        result.reached.push_back(*index);
        int c = *index % cols;
        int r = *index / cols;
        for (const Step& step : neighbours) {
            int nc = c + step.dx;
            int nr = r + step.dy;
            if (!map.contains(nc, nr))
                continue;
            int next = nr * cols + nc;
            // Whether the tile is settled first: most neighbours are, and it is the cheapest to ask.
            if (done[std::size_t(next)] || !grid.isWalkable(nc, nr))
                continue;
            bool inside = !bounds || WorldRect::contains(*bounds, grid.centre(nc, nr));
            if (confined && !inside)
                continue;
            if (!stepAllowed(grid, c, r, step))
                continue;
            // From a tile at 3, a diagonal onto a hidden tile outside soft bounds comes to 3 + 1.4
            // + 6 + 40 = 50.4.
            double cost = result.dist[std::size_t(*index)] + step.cost + (grid.isHidden(nc, nr) ? hiddenCost : 0)
                + (soft && !inside ? outsideCost : 0);
            if (cost < result.dist[std::size_t(next)]) {
                result.dist[std::size_t(next)] = cost;
                result.prev[std::size_t(next)] = *index;
                heap.push(next, cost);
            }
        }
    }
    return result;
}

// Walks the links back from the goal, then reverses them. The start's centre is left out, so a
// goal equal to the start gives an empty list. A goal not reached still gives its own centre, so
// reachability must be read from prev or dist.
std::vector<Point> chain(const WalkGrid& grid, const Flood& flood, int goal)
{
    std::vector<Point> points;
    const int cols = grid.map().cols;
    for (int at = goal; at >= 0 && at != flood.start; at = flood.prev[std::size_t(at)])
        points.push_back(grid.centre(at % cols, at / cols));
    return { points.rbegin(), points.rend() };
}

bool clearSegment(const WalkGrid& grid, Point a, Point b)
{
    auto tileA = grid.tileAt(a);
    auto tileB = grid.tileAt(b);
    if (!tileA || !tileB)
        return false;
    // The level to keep is that of the end not on stairs; with both ends on stairs there is none,
    // and the segment is refused.
    Tile reference = *tileA == Tile::stairs ? *tileB : *tileA;
    if (reference == Tile::stairs)
        return false;
    const auto referenceLevel = levelOf(reference);
    const double k = grid.scale();
    const double spacing = grid.isBaked() ? 2 : 4 * k;
    const Size half = grid.isBaked() ? Size { 3.5, 2.5 } : Size { 7 * k, 5 * k };
    auto hiddenAt = [&](Point p) {
        auto cell = grid.cellAt(p);
        return cell && grid.isHidden(cell->first, cell->second);
    };
    // Hidden tiles bar a segment only when both ends are in view; otherwise a walker could not get
    // in or out of them.
    const bool endsHidden = hiddenAt(a) || hiddenAt(b);
    // At least 1, so that equal ends do not divide by zero. A baked length of 9 at spacing 2 gives
    // 5 parts, thus six points.
    const int n = std::max(int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / spacing)), 1);
    // Only blockers that meet the box around every point's box, with a pixel to spare for the
    // rounding of the points between the ends, can meet one: found once, at the first point
    // whose corners stand.
    thread_local std::vector<const Rect*> near;
    bool nearFound = false;
    for (int g = 0; g <= n; ++g) {
        Point p { a.x + (b.x - a.x) * g / n, a.y + (b.y - a.y) * g / n };
        if (!endsHidden && hiddenAt(p))
            return false;
        bool end = g == 0 || g == n;
        for (Point corner : { Point { p.x - half.width, p.y - half.height }, Point { p.x + half.width, p.y - half.height },
                 Point { p.x - half.width, p.y + half.height }, Point { p.x + half.width, p.y + half.height } }) {
            auto cell = grid.cellAt(corner);
            if (!cell || !grid.isWalkable(cell->first, cell->second))
                return false;
            Tile kind = grid.map().tiles[std::size_t(cell->second)][std::size_t(cell->first)];
            // Corners may touch stairs at the ends only: a segment can arrive at or leave stairs
            // but not run across them.
            if (kind == Tile::stairs && end)
                continue;
            if (levelOf(kind) != referenceLevel)
                return false;
        }
        if (!std::exchange(nearFound, true)) {
            const Rect around { std::min(a.x, b.x) - half.width - 1, std::min(a.y, b.y) - half.height - 1,
                std::abs(b.x - a.x) + 2 * half.width + 2, std::abs(b.y - a.y) + 2 * half.height + 2 };
            // The list outlives the call to reuse its memory, so pointers from the last call must
            // go before any is read.
            near.clear();
            for (const Rect& blocker : grid.blockers) {
                if (WorldRect::intersects(around, blocker))
                    near.push_back(&blocker);
            }
        }
        Rect box { p.x - half.width, p.y - half.height, 2 * half.width, 2 * half.height };
        for (const Rect* blocker : near) {
            if (WorldRect::intersects(box, *blocker))
                return false;
        }
    }
    return true;
}

// From each kept point, reaches for the furthest later point in a clear line and stops at the
// first that fails: if points 1 and 2 are clear and 3 is not, 2 is kept and the search resumes at
// 3. The next point itself is taken untested, relying on the list being walkable from point to
// point.
std::vector<Point> stringPull(const WalkGrid& grid, Point start, const std::vector<Point>& points)
{
    std::vector<Point> kept;
    Point anchor = start;
    std::size_t i = 0;
    auto onStairs = [&](Point p) { return grid.tileAt(p) == Tile::stairs; };
    while (i < points.size()) {
        std::size_t f = i;
        // A point on stairs is kept as it is, and a stretch ends at the first one it meets, so no
        // stair point is skipped.
        if (!onStairs(points[i])) {
            for (std::size_t j = i + 1; j < points.size(); ++j) {
                if (!clearSegment(grid, anchor, points[j]))
                    break;
                f = j;
                if (onStairs(points[j]))
                    break;
            }
        }
        kept.push_back(points[f]);
        anchor = points[f];
        i = f + 1;
    }
    return kept;
}

}
