/*
 * Makes the map of a theme and answers questions about it, such as where a box can stand and how
 * far the nearest path is. The theme constructor takes its size from fresh(), lets the layout's
 * builder write the tiles, and judges last, because the judgement counts the finished border. The
 * rectangle edits share forEachInside(), whose clipping and row order also settle which tiles take
 * a random draw, and when.
 */
#include "core/HalfWorld/MapGen/WorldMap.h"

#include "core/HalfWorld/MapGen/BakedWorld.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel {

namespace {

constexpr double rimPaving = 0.45;
constexpr double nearRimPaving = 0.8;
constexpr double innerPaving = 0.95;
constexpr double rimIcing = 0.55;

constexpr MapPoint arcticSpawn { 424, 320 };
constexpr MapPoint arcticFocus { 432, 176 };
// World pixels, so tied to the village's 32-pixel tiles: (1008, 704) lies in tile (31, 22).
constexpr MapPoint villageSpawn { 1008, 704 };
constexpr MapPoint villageFocus { 992, 576 };

// A tile size of 0 or less would divide by zero.
bool usable(const BakedWorld* world)
{
    return world && world->tile() > 0 && world->width() >= 0 && world->height() >= 0;
}

WorldMap fresh(const Theme& theme, std::shared_ptr<const BakedWorld> baked)
{
    if (usable(baked.get())) {
        // Read before the pointer is moved, since the order in which arguments are evaluated is
        // not fixed. The divisions drop a partial tile: 100 pixels at 16 per tile give 6 columns.
        int tile = baked->tile();
        int cols = baked->width() / tile;
        int rows = baked->height() / tile;
        return WorldMap(theme, tile, cols, rows, std::move(baked));
    }
    if (theme.spec.layout == WorldSpec::Layout::village)
        return WorldMap(theme, WorldMap::villageTile, WorldMap::villageCols, WorldMap::villageRows);
    return WorldMap(theme, WorldMap::fieldTile, WorldMap::fieldCols, WorldMap::fieldRows);
}

}

// Relies on the declaration order of the members: the grids use this->rows and this->cols, the
// clamped members and not the parameters of the same name, and ice copies cobble, which must exist
// by then.
WorldMap::WorldMap(Theme theme, int tile, int cols, int rows, std::shared_ptr<const BakedWorld> baked)
    : tile(tile)
    , cols(std::max(cols, 0))
    , rows(std::max(rows, 0))
    , tiles(std::size_t(this->rows), std::vector<Tile>(std::size_t(this->cols), Tile::lower))
    , cobble(std::size_t(this->rows), std::vector<bool>(std::size_t(this->cols), false))
    , baked(std::move(baked))
    , ice(cobble)
    , theme(std::move(theme))
{
}

WorldMap::WorldMap(const Theme& theme)
    : WorldMap(fresh(theme, BakedWorld::world(theme.spec)))
{
    const WorldSpec& spec = this->theme.spec;
    switch (spec.layout) {
    case WorldSpec::Layout::arctic:
        buildArctic();
        spawn = arcticSpawn;
        focus = arcticFocus;
        break;
    case WorldSpec::Layout::generated:
        if (spec.plan)
            generate(*spec.plan, spec);
        else
            generate(spec);
        break;
    case WorldSpec::Layout::baked:
        if (baked) {
            // Copies only the overlap of both grids; a tile the baked grid does not cover stays
            // lower.
            const auto& grid = baked->tileGrid();
            for (std::size_t r = 0; r < std::min(grid.size(), tiles.size()); ++r)
                std::copy_n(grid[r].begin(), std::min(grid[r].size(), tiles[r].size()), tiles[r].begin());
            spawn = baked->spawn();
            focus = baked->focus();
        }
        break;
    case WorldSpec::Layout::village:
        buildVillage();
        spawn = villageSpawn;
        focus = villageFocus;
        break;
    }
    judgement = WorldJudgement::of(spec, borderWater());
}

WorldJudgement WorldMap::judged() const
{
    // A stored judgement wins even when tiles have been edited since it was made.
    return judgement ? *judgement : WorldJudgement::of(theme.spec, borderWater());
}

// A 46 by 32 map all of water gives 2 * 46 + 2 * 32 = 156. With a single row, that row counts as
// both top and bottom; on an empty map the lookups yield none, which never equals water.
int WorldMap::borderWater() const
{
    auto water = [&](int c, int r) { return tileAt(c, r) == Tile::water; };
    int count = 0;
    for (int c = 0; c < cols; ++c)
        count += water(c, 0) + water(c, rows - 1);
    for (int r = 0; r < rows; ++r)
        count += water(0, r) + water(cols - 1, r);
    return count;
}

std::optional<Tile> WorldMap::tileAt(int c, int r) const
{
    if (!contains(c, r))
        return std::nullopt;
    return tiles[std::size_t(r)][std::size_t(c)];
}

// A baked world answers by itself and ignores the level. Otherwise only the four corners are
// looked up, which covers every tile touched as long as the box is no larger than a tile. A corner
// exactly on a tile's far edge belongs to the next tile: with 16-pixel tiles, x = 8 and halfWidth
// = 8 reach column 1.
bool WorldMap::canStand(double x, double y, double halfWidth, double halfHeight, int level) const
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(halfWidth) || !std::isfinite(halfHeight))
        return false;
    if (baked)
        return baked->canStand(x, y, halfWidth, halfHeight);
    if (tile <= 0)
        return false;

    const MapPoint corners[] = { { x - halfWidth, y - halfHeight }, { x + halfWidth, y - halfHeight },
        { x - halfWidth, y + halfHeight }, { x + halfWidth, y + halfHeight } };
    bool seen[2] = { false, false };
    bool onStairs = false;
    for (MapPoint corner : corners) {
        // Compared as reals first, so a far-off corner is never converted to an int.
        double c = std::floor(corner.x / tile);
        double r = std::floor(corner.y / tile);
        if (!(c >= 0 && r >= 0 && c < cols && r < rows))
            return false;
        switch (tiles[std::size_t(r)][std::size_t(c)]) {
        case Tile::lower:
        case Tile::bridge:
            seen[0] = true;
            break;
        case Tile::upper:
            seen[1] = true;
            break;
        case Tile::stairs:
            onStairs = true;
            break;
        case Tile::face:
        case Tile::water:
        case Tile::cliff:
        case Tile::waterfall:
            return false;
        }
    }
    // Low ground and terrace under one box are refused even if another corner is on stairs. Stairs
    // with just one of them pass at either level, which is what lets a walker change level there.
    if (seen[0] && seen[1])
        return false;
    if (onStairs)
        return true;
    return (seen[0] && level == 0) || (seen[1] && level == 1);
}

double WorldMap::pathDistance(double x, double y) const
{
    double best = std::numeric_limits<double>::max();
    for (const auto& line : paths) {
        for (std::size_t i = 1; i < line.size(); ++i) {
            MapPoint a = line[i - 1];
            MapPoint b = line[i];
            double dx = b.x - a.x;
            double dy = b.y - a.y;
            double length2 = dx * dx + dy * dy;
            // The nearest point is held to the segment: from (0, 0) to (10, 0), the point (13, 4)
            // gives 1.3, clamped to 1, and so a distance of 5. A segment of no length uses its end
            // point instead of dividing by zero.
            double t = length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 1.0;
            double ex = x - (a.x + t * dx);
            double ey = y - (a.y + t * dy);
            best = std::min(best, ex * ex + ey * ey);
        }
    }
    return std::sqrt(best);
}

// 0 on the outermost ring and negative outside. For the rectangle (26, 18, 11, 6), tile (27, 20)
// is 1 from the left, 9 from the right, 2 from the top and 3 from the bottom, so 1.
std::int64_t WorldMap::rimDistance(int c, int r, int x, int y, int w, int h)
{
    std::int64_t right = std::int64_t(x) + w - 1;
    std::int64_t bottom = std::int64_t(y) + h - 1;
    return std::min({ std::int64_t(c) - x, right - c, std::int64_t(r) - y, bottom - r });
}

// Visits row by row, left to right; the random edits depend on this order to repeat for a given
// seed. A width or height of 0 or less visits nothing.
template<typename Visit>
void WorldMap::forEachInside(int x, int y, int w, int h, Visit visit)
{
    // In 64 bits, so that no far-off rectangle overflows.
    std::int64_t r0 = std::max<std::int64_t>(y, 0);
    std::int64_t r1 = std::min<std::int64_t>(std::int64_t(y) + h, rows);
    std::int64_t c0 = std::max<std::int64_t>(x, 0);
    std::int64_t c1 = std::min<std::int64_t>(std::int64_t(x) + w, cols);
    for (std::int64_t r = r0; r < r1; ++r) {
        for (std::int64_t c = c0; c < c1; ++c)
            visit(int(c), int(r));
    }
}

void WorldMap::fill(int x, int y, int w, int h, Tile kind)
{
    forEachInside(x, y, w, h, [&](int c, int r) { tiles[std::size_t(r)][std::size_t(c)] = kind; });
}

void WorldMap::paveRagged(int x, int y, int w, int h, SeededRNG& rng)
{
    forEachInside(x, y, w, h, [&](int c, int r) {
        if (!isLand(tiles[std::size_t(r)][std::size_t(c)]))
            return;
        std::int64_t d = rimDistance(c, r, x, y, w, h);
        // The ring is measured on the whole rectangle, not its clipped part, so a patch cut off by
        // the map's border does not fray there.
        double chance = d == 0 ? rimPaving : d == 1 ? nearRimPaving
                                                    : innerPaving;
        if (rng.realUpTo(0, 1) < chance)
            cobble[std::size_t(r)][std::size_t(c)] = true;
    });
}

void WorldMap::glaze(int x, int y, int w, int h, SeededRNG& rng)
{
    forEachInside(x, y, w, h, [&](int c, int r) {
        if (tiles[std::size_t(r)][std::size_t(c)] != Tile::lower)
            return;
        if (rimDistance(c, r, x, y, w, h) == 0 && !(rng.realUpTo(0, 1) < rimIcing))
            return;
        // Ice replaces paving, so glazing has to follow paving: paveRagged() does not look at ice
        // and could mark the same tile as both.
        ice[std::size_t(r)][std::size_t(c)] = true;
        cobble[std::size_t(r)][std::size_t(c)] = false;
    });
}

}
