/*
 * Answers where the avatar can stand, how it slides along obstacles and where it should first
 * appear. The scene first fills the blockers, occluders, art rectangles and salient items;
 * buildWalkable then marks the cells with room to stand, and buildHiddenTiles, which looks only at
 * walkable cells, marks those where props would cover the body. Both spawn searches read these
 * tables, so the builds have to run in that order before them. Movement does not use the tables:
 * it tests the exact feet rectangle through free. Map y grows downward here.
 */
#include "core/HalfWorld/Scene/WalkGrid.h"

#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Scene/WorldRect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace dioravel {

namespace {

constexpr double bakedScale = 0.5;
// Alpha above which an occluder's pixel covers the avatar.
constexpr int coverAlpha = 96;

// Stairs belong to neither level and give none, so callers keep the level they came with while the
// avatar is on them.
std::optional<int> levelOf(Tile tile)
{
    switch (tile) {
    case Tile::lower:
    case Tile::bridge:
        return 0;
    case Tile::upper:
        return 1;
    default:
        return std::nullopt;
    }
}

// Samples from `from` while below `to`, stepping `step`.
template<typename Visit>
void sampleRange(int from, int to, int step, Visit visit)
{
    for (int value = from; value < to; value += step)
        visit(value);
}

}

WalkGrid::WalkGrid(std::shared_ptr<const WorldMap> map)
    : m_map(std::move(map))
    , m_scale(m_map->baked ? bakedScale : m_map->tile / 16.0)
{
}

Size WalkGrid::feetHalf() const
{
    // On a drawn map the feet grow with the tiles: at tile 32 the scale is 2 and the feet
    // rectangle is 16 by 8.
    return isBaked() ? Size { 2, 1 } : Size { 4 * m_scale, 2 * m_scale };
}

std::optional<std::pair<int, int>> WalkGrid::cellAt(Point p) const
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return std::nullopt;
    // Compared as doubles before the casts below, because a value too large for int could not be
    // converted.
    double c = std::trunc(p.x / m_map->tile);
    double r = std::trunc(p.y / m_map->tile);
    if (c < 0 || r < 0 || c >= m_map->cols || r >= m_map->rows)
        return std::nullopt;
    return std::pair { int(c), int(r) };
}

std::optional<Tile> WalkGrid::tileAt(Point p) const
{
    auto cell = cellAt(p);
    if (!cell)
        return std::nullopt;
    return m_map->tiles[std::size_t(cell->second)][std::size_t(cell->first)];
}

std::optional<int> WalkGrid::levelAt(Point p) const
{
    auto tile = tileAt(p);
    return tile ? levelOf(*tile) : std::nullopt;
}

bool WalkGrid::isWalkable(int c, int r) const
{
    if (r < 0 || c < 0 || std::size_t(r) >= walkable.size() || std::size_t(c) >= walkable[std::size_t(r)].size())
        return false;
    return walkable[std::size_t(r)][std::size_t(c)];
}

bool WalkGrid::isHidden(int c, int r) const
{
    if (r < 0 || c < 0 || std::size_t(r) >= hiddenTiles.size() || std::size_t(c) >= hiddenTiles[std::size_t(r)].size())
        return false;
    return hiddenTiles[std::size_t(r)][std::size_t(c)];
}

// Needs the complete list of blockers. A cell is walkable if its tile kind allows it and a box
// around its centre meets no blocker. The box is larger than the feet, 20 by 16 against 8 by 4 at
// scale 1, so a walkable cell has some room around it, while free may still allow standing in
// cells marked false.
void WalkGrid::buildWalkable()
{
    const WorldMap& map = *m_map;
    Size test = isBaked() ? Size { 10, 8 } : Size { 20 * m_scale, 16 * m_scale };
    walkable.assign(std::size_t(map.rows), std::vector<bool>(std::size_t(map.cols), false));
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            Tile kind = map.tiles[std::size_t(r)][std::size_t(c)];
            if (kind != Tile::lower && kind != Tile::upper && kind != Tile::stairs && kind != Tile::bridge)
                continue;
            Point middle = centre(c, r);
            Rect box { middle.x - test.width / 2, middle.y - test.height / 2, test.width, test.height };
            bool blocked = std::ranges::any_of(blockers, [&](const Rect& b) { return WorldRect::intersects(box, b); });
            walkable[std::size_t(r)][std::size_t(c)] = !blocked;
        }
    }
    m_blockerRows = BlockerRows(blockers, map.tile, map.rows);
}

// A walkable cell counts as hidden when more than half of the sampled points of a body standing on
// its centre are covered. Run it after buildWalkable, since cells that are not walkable are
// skipped and stay false.
void WalkGrid::buildHiddenTiles(Size bodyBox)
{
    const WorldMap& map = *m_map;
    const int tile = map.tile;
    const int bw = int(std::round(bodyBox.width));
    const int bh = int(std::round(bodyBox.height));
    // About six samples each way for larger bodies, never closer than 2 pixels: a width of 24
    // gives step 4 and six columns.
    const int stepX = bw < 12 ? 2 : bw / 6;
    const int stepY = bh < 12 ? 2 : bh / 6;
    hiddenTiles.assign(std::size_t(map.rows), std::vector<bool>(std::size_t(map.cols), false));
    if (isBaked()) {
        buildBakedHiddenTiles(bw, bh, stepX, stepY);
        return;
    }

    // Each row lists the occluders that can reach it; one lying below the last row reaches none.
    std::vector<std::vector<std::size_t>> byRow(std::size_t(map.rows));
    for (std::size_t i = 0; i < occluders.size(); ++i) {
        const Occluder& o = occluders[i];
        int first = std::max(o.y / tile, 0);
        // The body reaches bh above its feet, so the range goes that much past the occluder's
        // bottom: with tile 16, y 40, height 30 and bh 26 the rows are 2 to 96 / 16 = 6.
        int last = std::min((o.y + o.canvas->height() + bh) / tile, map.rows - 1);
        for (int r = first; r <= last; ++r)
            byRow[std::size_t(r)].push_back(i);
    }

    std::vector<const Occluder*> candidates;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isWalkable(c, r))
                continue;
            const int fx = int(std::round((c + 0.5) * tile));
            const int fy = int(std::round((r + 0.5) * tile));
            candidates.clear();
            for (std::size_t i : byRow[std::size_t(r)]) {
                const Occluder& o = occluders[i];
                bool across = o.x < fx + bw / 2.0 && fx - bw / 2.0 < o.x + o.canvas->width();
                bool down = o.y < fy && fy - bh < o.y + o.canvas->height();
                // Only an occluder whose feet are further down the map than the avatar's is drawn
                // in front of it.
                if (o.feet > fy && across && down)
                    candidates.push_back(&o);
            }
            if (candidates.empty())
                continue;
            int counted = 0;
            int covered = 0;
            sampleRange(fy - bh, fy, stepY, [&](int sy) {
                sampleRange(fx - bw / 2, fx + bw / 2, stepX, [&](int sx) {
                    ++counted;
                    bool hit = std::ranges::any_of(candidates, [&](const Occluder* o) {
                        int px = sx - o->x;
                        int py = sy - o->y;
                        return o->canvas->contains(px, py) && o->canvas->get(px, py).a > coverAlpha;
                    });
                    covered += hit ? 1 : 0;
                });
            });
            // Exactly half covered still counts as visible. A body of 14 by 26 gives 7 by 7 = 49
            // samples, so 25 covered ones hide the cell.
            hiddenTiles[std::size_t(r)][std::size_t(c)] = counted > 0 && 2 * covered > counted;
        }
    }
}

// Does the same test against the depth picture of a pre-rendered world in place of the occluders.
// Without such a world, or with too little depth data, every cell stays visible as the caller set
// it.
void WalkGrid::buildBakedHiddenTiles(int bw, int bh, int stepX, int stepY)
{
    const auto* world = dynamic_cast<const LoadedBakedWorld*>(m_map->baked.get());
    if (!world)
        return;
    const int width = world->width();
    const int height = world->height();
    const std::vector<std::uint16_t>& depth = world->depth();
    if (width <= 0 || height <= 0 || depth.size() < std::size_t(width) * std::size_t(height))
        return;
    const WorldMap& map = *m_map;
    const int tile = map.tile;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            if (!isWalkable(c, r))
                continue;
            const int fx = int(std::round((c + 0.5) * tile));
            const int fy = int(std::round((r + 0.5) * tile));
            // What stands in front of the feet is deeper than their row, as the occlusion overlay reads it.
            const auto threshold = std::uint16_t(std::clamp<std::int64_t>(std::int64_t(fy) - world->margin() + 1, 0, 65535));
            int counted = 0;
            int covered = 0;
            sampleRange(fy - bh, fy, stepY, [&](int sy) {
                sampleRange(fx - bw / 2, fx + bw / 2, stepX, [&](int sx) {
                    // Points outside the picture are left out of both counts, so at the edge the
                    // share is taken of the visible part alone.
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                        return;
                    ++counted;
                    covered += depth[std::size_t(sy) * std::size_t(width) + std::size_t(sx)] > threshold ? 1 : 0;
                });
            });
            hiddenTiles[std::size_t(r)][std::size_t(c)] = counted > 0 && 2 * covered > counted;
        }
    }
}

bool WalkGrid::free(Point p, int level) const
{
    Size half = feetHalf();
    if (!m_map->canStand(p.x, p.y, half.width, half.height, level))
        return false;
    Rect feet { p.x - half.width, p.y - half.height, 2 * half.width, 2 * half.height };
    // The row index is used only while it was made from as many blockers as there are now. After
    // one is added the whole list is searched, until buildWalkable makes the index again.
    if (m_blockerRows.madeFrom() == blockers.size())
        return !m_blockerRows.meets(feet);
    return std::ranges::none_of(blockers, [&](const Rect& b) { return WorldRect::intersects(feet, b); });
}

// Tries the whole move first, then the same distance along one axis, so that the avatar glides
// along a wall instead of sticking to it. Returns whether pos was changed; the level is the
// caller's to update.
bool WalkGrid::slide(Point& pos, int level, Point d) const
{
    Point moved = pos + d;
    if (free(moved, level)) {
        pos = moved;
        return true;
    }
    double s = std::hypot(d.x, d.y);
    // Written this way round so that a NaN length also ends here.
    if (!(s > 0))
        return false;
    auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0
                                                          : 0.0; };
    Point horizontal { sign(d.x) * s, 0 };
    Point vertical { 0, sign(d.y) * s };
    // The stronger axis goes first and a tie goes to the horizontal. For d = (3, 4) the slide
    // tries 5 units vertically, and horizontally only if not even the first vertical step is free.
    bool horizontalFirst = std::abs(d.y) <= std::abs(d.x);
    for (Point axis : horizontalFirst ? std::array { horizontal, vertical } : std::array { vertical, horizontal }) {
        if (axis.x == 0 && axis.y == 0)
            continue;
        // Steps are at most one unit long, so the slide stops less than a unit from the obstacle:
        // a length of 2.5 gives 3 steps of about 0.83.
        int n = std::max(int(std::ceil(s)), 1);
        Point step { axis.x / n, axis.y / n };
        int advanced = 0;
        for (int i = 0; i < n; ++i) {
            Point next = pos + step;
            if (!free(next, level))
                break;
            pos = next;
            ++advanced;
        }
        if (advanced > 0)
            return true;
    }
    return false;
}

// The level of the tile itself wins; the given one counts only where the tile has none, as on
// stairs.
bool WalkGrid::standable(Point p, int level) const
{
    return free(p, levelAt(p).value_or(level));
}

// Leaves a spot that is standable and not hidden as it is, and otherwise moves to the nearest cell
// centre that is both. If there is none, pos stays unchanged.
void WalkGrid::settleSpawn(Point& pos, int& level) const
{
    level = levelAt(pos).value_or(level);
    auto here = cellAt(pos);
    bool hidden = here && isHidden(here->first, here->second);
    if (standable(pos, level) && !hidden)
        return;
    std::optional<Point> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    int rows = std::min(int(walkable.size()), m_map->rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < m_map->cols; ++c) {
            if (!isWalkable(c, r) || isHidden(c, r))
                continue;
            Point middle = centre(c, r);
            if (!standable(middle, level))
                continue;
            double d = distance(middle, pos);
            if (d < bestDistance) {
                bestDistance = d;
                best = middle;
            }
        }
    }
    if (!best)
        return;
    pos = *best;
    level = levelAt(pos).value_or(level);
}

// Works in two stages: it finds the scene-sized window with the most worth seeing, then the
// suitable cell nearest to that window's centre or to the landmark. Gives none if the map is too
// small for a window or no cell is suitable.
std::optional<Point> WalkGrid::salientSpawn(Size sceneSize, bool lava) const
{
    const WorldMap& map = *m_map;
    const int tile = map.tile;
    auto kind = [&](int c, int r) { return map.tiles[std::size_t(r)][std::size_t(c)]; };
    auto isWater = [&](int c, int r) { return map.contains(c, r) && kind(c, r) == Tile::water; };
    auto besideWater = [&](int c, int r) {
        return isWater(c + 1, r) || isWater(c - 1, r) || isWater(c, r + 1) || isWater(c, r - 1);
    };

    // A copy, so that the terrain entries added below do not pile up in the member from call to
    // call.
    std::vector<SalientItem> items = salientItems;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            Tile t = kind(c, r);
            if (t == Tile::bridge)
                items.push_back({ centre(c, r), 1.2 });
            if (t != Tile::water && t != Tile::bridge && besideWater(c, r))
                items.push_back({ centre(c, r), 0.1 });
            if (t == Tile::water && r % 2 == 0 && c % 2 == 0)
                items.push_back({ centre(c, r), lava ? 0.32 : 0.12 });
        }
    }
    if (items.empty())
        return std::nullopt;

    const double w = sceneSize.width;
    const double h = sceneSize.height;
    std::optional<Point> bestWindow;
    double bestScore = 0;
    int bestAsked = 0;
    // Window centres move tile by tile and keep the window on the map, with one unit of tolerance.
    // A map 640 wide with tile 32 and a scene 384 wide gives centres from 192 to 448, nine in all.
    for (double cy = h / 2; cy <= map.rows * tile - h / 2 + 1; cy += tile) {
        for (double cx = w / 2; cx <= map.cols * tile - w / 2 + 1; cx += tile) {
            double score = 0;
            int asked = 0;
            for (const SalientItem& item : items) {
                double dx = (item.point.x - cx) / (w / 2);
                double dy = (item.point.y - cy) / (h / 2);
                // Offsets are in half windows, and items close to the border are ignored. Weight
                // falls off from the centre: at dx = 0.8 and dy = 0 an item counts 1 - 0.45 * 0.64
                // = 0.712 of its weight.
                if (std::abs(dx) < 0.92 && std::abs(dy) < 0.85) {
                    score += item.weight * (1 - 0.45 * (dx * dx + dy * dy));
                    asked += item.asked;
                }
            }
            // Features the world description asks for come before what is merely worth seeing.
            if (!bestWindow || asked > bestAsked || (asked == bestAsked && score > bestScore)) {
                bestWindow = Point { cx, cy };
                bestScore = score;
                bestAsked = asked;
            }
        }
    }
    if (!bestWindow)
        return std::nullopt;
    // A landmark overrides the window. The aim lies 14 below its feet, so that the avatar starts
    // in front of it rather than behind.
    Point aim = landmark ? Point { landmark->feet.x, landmark->feet.y + 14 } : *bestWindow;

    std::optional<Point> spot;
    double spotDistance = std::numeric_limits<double>::infinity();
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            Tile t = kind(c, r);
            // Bridges and stairs are walkable but not used as a start, nor are cells with water on
            // one of their four sides.
            if (!isWalkable(c, r) || (t != Tile::lower && t != Tile::upper) || besideWater(c, r))
                continue;
            Point middle = centre(c, r);
            // The room a standing figure takes, with its feet at the cell's centre. Art that
            // overlaps it and has its feet further down would cover the figure.
            Rect standing { middle.x - 7, middle.y - 26, 14, 26 };
            bool behind = std::ranges::any_of(artRects, [&](const auto& art) {
                return art.second > middle.y && WorldRect::intersects(standing, art.first);
            });
            if (behind)
                continue;
            double d = distance(middle, aim);
            if (d < spotDistance) {
                spotDistance = d;
                spot = middle;
            }
        }
    }
    return spot;
}

// Position is cut to whole pixels because buildHiddenTiles reads the canvas pixel by pixel, while
// the feet keep the exact y for the test of what is in front. Occluders have to be added before
// that build.
void WalkGrid::addOccluder(const PropArt& art, double x, double y)
{
    occluders.push_back({ art.canvas, int(x) - art.footX, int(y) - art.footY, y });
}

}
