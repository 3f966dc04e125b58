/*
 * Answers connectivity questions about the tile grid and cuts stairs into cliffs. Regions, reached
 * masks and the mask given to cutStairs all number a tile as y * cols + x, so the result of
 * reachable can be passed on to accept only stairs whose top can be walked to. A cut changes the
 * tiles, so masks computed before it no longer describe the map.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <deque>

namespace dioravel {

namespace {

constexpr int stairWidth = 2;
constexpr int widestShift = 2;

// The four neighbours in the order the fills visit them.
constexpr int stepX[4] = { 1, -1, 0, 0 };
constexpr int stepY[4] = { 0, 0, 1, -1 };

bool walkable(Tile tile)
{
    return tile == Tile::lower || tile == Tile::upper || tile == Tile::stairs || tile == Tile::bridge;
}

// Low ground and bridges are level 0, terrace tops level 1; other tiles have none.
int level(Tile tile)
{
    switch (tile) {
    case Tile::lower:
    case Tile::bridge:
        return 0;
    case Tile::upper:
        return 1;
    // Stairs end up here too; reachable lets them through before it compares levels.
    default:
        return -1;
    }
}

}

// Flood fills from each unvisited matching tile, in row order, so regions are listed by their
// topmost, then leftmost tile. Tiles that touch only at a corner belong to different regions.
std::vector<WorldMap::Region> WorldMap::regions(TileTest test) const
{
    std::vector<Region> found;
    std::vector<bool> visited(std::size_t(rows * cols), false);
    std::vector<int> stack;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            int start = y * cols + x;
            if (visited[std::size_t(start)] || !test(tiles[std::size_t(y)][std::size_t(x)]))
                continue;
            Region region;
            visited[std::size_t(start)] = true;
            stack.push_back(start);
            while (!stack.empty()) {
                int index = stack.back();
                stack.pop_back();
                region.push_back(index);
                for (int k = 0; k < 4; ++k) {
                    int nx = index % cols + stepX[k];
                    int ny = index / cols + stepY[k];
                    if (!contains(nx, ny) || visited[std::size_t(ny * cols + nx)] || !test(tiles[std::size_t(ny)][std::size_t(nx)]))
                        continue;
                    // Marked when pushed, not when popped, so a tile with several matching
                    // neighbours enters the stack once.
                    visited[std::size_t(ny * cols + nx)] = true;
                    stack.push_back(ny * cols + nx);
                }
            }
            found.push_back(std::move(region));
        }
    }
    return found;
}

WorldMap::Region WorldMap::biggestRegion(TileTest test) const
{
    Region biggest;
    for (Region& region : regions(test)) {
        // The strict comparison keeps the earlier region on a tie; with no matching tile the
        // result is empty.
        if (region.size() > biggest.size())
            biggest = std::move(region);
    }
    return biggest;
}

// Breadth-first walk from (x, y). A start outside the map gives a mask of all false. The start
// itself is marked without a look at its tile; from water or a cliff face, only adjacent stairs
// lead on.
std::vector<bool> WorldMap::reachable(int x, int y) const
{
    std::vector<bool> reached(std::size_t(rows * cols), false);
    if (!contains(x, y))
        return reached;
    reached[std::size_t(y * cols + x)] = true;
    std::deque<int> queue { y * cols + x };
    while (!queue.empty()) {
        int index = queue.front();
        queue.pop_front();
        Tile here = tiles[std::size_t(index / cols)][std::size_t(index % cols)];
        for (int k = 0; k < 4; ++k) {
            int nx = index % cols + stepX[k];
            int ny = index / cols + stepY[k];
            if (!contains(nx, ny) || reached[std::size_t(ny * cols + nx)])
                continue;
            Tile there = tiles[std::size_t(ny)][std::size_t(nx)];
            if (!walkable(there))
                continue;
            // Stairs join any two levels. Low ground next to a terrace top is 0 against 1 and is
            // refused, while going by way of a stairs tile passes both steps.
            bool stairs = here == Tile::stairs || there == Tile::stairs;
            if (!stairs && (level(here) < 0 || level(here) != level(there)))
                continue;
            reached[std::size_t(ny * cols + nx)] = true;
            queue.push_back(ny * cols + nx);
        }
    }
    return reached;
}

// Looks for a cliff two columns wide with terrace above and low ground below, and turns its face
// into stairs. Columns are tried outward from near: 0, 1, -1, 2, -2, and no further even for a
// larger maxShift. The first fit is cut and recorded; on false the map is unchanged.
bool WorldMap::cutStairs(int near, int maxShift, int minRow, int maxRow, const std::vector<bool>* region)
{
    if (maxShift < 0)
        return false;
    std::vector<int> shifts { 0 };
    for (int s = 1; s <= std::min(maxShift, widestShift); ++s) {
        shifts.push_back(s);
        shifts.push_back(-s);
    }
    auto is = [&](int c, int r, Tile kind) { return contains(c, r) && tiles[std::size_t(r)][std::size_t(c)] == kind; };
    // The limits leave a row above for the terrace and one below for the ground.
    int lo = std::max(minRow, 1);
    int hi = std::min(maxRow, rows - 2);
    for (int shift : shifts) {
        int x = near + shift;
        for (int j = lo; j <= hi; ++j) {
            if (x < 0 || x + 1 >= cols || !is(x, j, Tile::face) || !is(x + 1, j, Tile::face) || !is(x, j - 1, Tile::upper)
                || !is(x + 1, j - 1, Tile::upper))
                continue;
            // Looks up the terrace tile above the left column; the mask needs rows * cols entries.
            if (region && !(*region)[std::size_t((j - 1) * cols + x)])
                continue;
            // Measures the face downward while both columns have it. With face in rows 11 and 12
            // and low ground in 13, j = 11 gives k = 2. Columns of unequal depth fail the next
            // test, as one still shows face there.
            int k = 0;
            while (j + k < rows && is(x, j + k, Tile::face) && is(x + 1, j + k, Tile::face))
                ++k;
            if (j + k >= rows || !is(x, j + k, Tile::lower) || !is(x + 1, j + k, Tile::lower))
                continue;
            fill(x, j, stairWidth, k, Tile::stairs);
            stairCuts.push_back({ x, j, stairWidth });
            return true;
        }
    }
    return false;
}

}
