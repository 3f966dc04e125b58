/*
 * Keeps the occupancy state of one placing run and answers whether a thing fits at a tile. The
 * constructor marks the terrain, stairs, spawn and plaza that must stay free; the placing steps
 * then ask one of the spot tests and record the result with `claim`, `claimAbove` and `append`.
 * `blocked` holds what the map forbids, `taken` the tiles in use, `covered` the tiles hidden by
 * pictures, and `circles` the spacing around each claim. The spot tests change nothing, so a
 * caller must claim before it searches again.
 */
#include "core/HalfWorld/Placement/PlanRun.h"

#include "core/HalfWorld/Placement/TerrainBlock.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr std::int64_t nearestJitterSeed = 77;
constexpr double rowWeight = 1.2;
constexpr double jitterWeight = 0.3;

// Asked of the tile in front of a door, so that the door opens onto something walkable.
bool canCarryDoor(Tile tile)
{
    return tile == Tile::lower || tile == Tile::upper || tile == Tile::stairs || tile == Tile::bridge;
}

}

// Members are initialised in the order they are declared, so `spec` must be declared before
// `biome` and `planCells`, and `blocked` before the grids sized from it. Without a plan the biome
// falls back to "meadow" and the cells to those of an empty plan.
PlanRun::PlanRun(const WorldMap& map, const WorldPaintContext& paint)
    : map(map)
    , paint(paint)
    , spec(map.theme.spec)
    , judgement(map.judged())
    , biome(spec.plan && spec.plan->biome ? *spec.plan->biome : "meadow")
    , planCells(spec.plan ? spec.plan->cells() : LayoutPlan().cells())
    , blocked(std::size_t(map.cols * map.rows), false)
    , nearWater(blocked.size(), false)
    , taken(blocked.size(), false)
    , covered(blocked.size(), false)
    , townCells(std::size_t(LayoutPlan::columns * LayoutPlan::rows), false)
    , rng(spec.seed + placerSeedOffset)
{
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            TerrainBlock terrain = TerrainBlock::of(map, c, r);
            std::size_t i = std::size_t(index(c, r));
            blocked[i] = terrain.ground || terrain.lip || terrain.besideWater;
            nearWater[i] = terrain.besideWater;
        }
    }
    // Both ends of each range are included, and tiles off the map are skipped.
    auto reserve = [&](int x0, int x1, int y0, int y1) {
        for (int r = y0; r <= y1; ++r) {
            for (int c = x0; c <= x1; ++c) {
                if (inside(c, r))
                    blocked[std::size_t(index(c, r))] = true;
            }
        }
    };
    // A cut 2 wide at column 10, row 8 keeps columns 9 to 12 and rows 6 to 13 free.
    for (StairCut cut : map.stairCuts)
        reserve(cut.c - 1, cut.c + cut.w, cut.r - 2, cut.r + 5);
    if (spec.plan) {
        // The customs are counted here; `placePlanned` adds its big props as it meets them.
        plannedTotal = int(spec.plan->customs.size());
        workingProps = spec.plan->props;
    }
    // Guards the divisions below against a tile size of zero.
    if (map.tile > 0) {
        int sc = int(map.spawn.x) / map.tile;
        int sr = int(map.spawn.y) / map.tile;
        reserve(sc - 1, sc + 1, sr - 1, sr + 1);
        if (map.plazaCentre) {
            int px = map.plazaCentre->x / map.tile;
            int py = map.plazaCentre->y / map.tile;
            reserve(px - 3, px + 3, py - 3, py + 2);
        }
    }
}

PlanRun::TilePoint PlanRun::centreTile(int c, int r) const
{
    // A cell read from a file may lie anywhere; one grid off the grid is as far as any search needs.
    c = std::clamp(c, -LayoutPlan::columns, 2 * LayoutPlan::columns);
    r = std::clamp(r, -LayoutPlan::rows, 2 * LayoutPlan::rows);
    // Averages the starts of this cell and the next. With four map columns to a cell, cell 2 gives
    // (8 + 12) / 2 = 10.
    return { (c * map.cols / LayoutPlan::columns + (c + 1) * map.cols / LayoutPlan::columns) / 2,
        (r * map.rows / LayoutPlan::rows + (r + 1) * map.rows / LayoutPlan::rows) / 2 };
}

void PlanRun::append(PropArt art, std::string_view label, double x, double y)
{
    placed.push_back({ labelled(std::move(art), label), x, y });
}

// Both ends can come up: `rint(-3, 3)` draws below 7 and gives -3 to 3. An empty or single-value
// range returns `lo` without moving `rng`. The span is widened first so that it cannot overflow an
// int.
int PlanRun::rint(int lo, int hi)
{
    if (lo >= hi)
        return lo;
    return lo + int(rng.below(std::uint64_t(std::int64_t(hi) - lo + 1)));
}

int PlanRun::seed()
{
    return 1 + int(rng.below(9999));
}

PropArt PlanRun::labelled(PropArt art, std::string_view label)
{
    // Art that brings its own label keeps it, so a later search by name sees that label and not
    // the one given here.
    if (!art.label)
        art.label = std::string(label);
    return art;
}

bool PlanRun::ground(int x, int y) const
{
    // The land test comes first because the grids may only be indexed for tiles on the map.
    if (!map.isLandAt(x, y))
        return false;
    std::size_t i = std::size_t(index(x, y));
    return !blocked[i] && !taken[i];
}

// Every tile must be the same kind as `base`, so a footprint cannot straddle two levels. With
// `wet`, a water tile passes before the grids are looked at.
bool PlanRun::freeFootprintTile(int x, int y, std::optional<Tile> base, bool paved, bool wet) const
{
    std::optional<Tile> tile = map.tileAt(x, y);
    if (wet && tile == Tile::water)
        return true;
    if (!tile || !isLand(*tile))
        return false;
    std::size_t i = std::size_t(index(x, y));
    if (blocked[i] || taken[i] || tile != base)
        return false;
    return paved || !map.isCobble(x, y);
}

// The larger of the two distances decides, not their sum: a rock with spacing 1.3 must still stay
// 3.6 from a cottage claimed with 3.6.
bool PlanRun::clearOfCircles(double cx, double cy, double spacing) const
{
    return std::none_of(circles.begin(), circles.end(),
        [&](const Circle& circle) { return std::hypot(circle.x - cx, circle.y - cy) < std::max(spacing, circle.radius); });
}

// `x` is the footprint's middle column and `y` its front row. A door needs a walkable tile below
// that column, though a front off the map is accepted.
bool PlanRun::fits(int x, int y, int w, int d, double spacing, bool paved, bool wet, bool door) const
{
    std::optional<Tile> base = map.tileAt(x, y);
    if (!everyTile(x, y, w, d, [&](int c, int r, int) { return freeFootprintTile(c, r, base, paved, wet); }))
        return false;
    if (door) {
        std::optional<Tile> front = map.tileAt(x, y + 1);
        if (front && !canCarryDoor(*front))
            return false;
    }
    // The same centre that `claim` stores: width 4 at column 10 starts at 8 and centres on 10.0.
    return clearOfCircles(x - w / 2 + 0.5 * w, y, spacing);
}

// Records the footprint three ways: as taken tiles, as a spacing circle and as a rectangle whose
// top row is `y - d + 1`.
void PlanRun::claim(int x, int y, int w, int d, double spacing)
{
    int left = x - w / 2;
    everyTile(x, y, w, d, [&](int c, int r, int) {
        if (inside(c, r))
            taken[std::size_t(index(c, r))] = true;
        return true;
    });
    circles.push_back({ left + 0.5 * w, double(y), spacing });
    claims.push_back({ left, y - d + 1, w, d });
}

// With 16-pixel tiles a height of 60 gives 54 / 16 = 3 rows, and one of 20 still gives 1.
int PlanRun::artRows(int h) const
{
    return std::max(1, (h - 6) / std::max(1, map.tile));
}

// Rows off the map count as clear, so a picture may reach past the edge. Taken tiles matter only
// from row `from` on, since `fits` has already tested the footprint itself.
bool PlanRun::clearAbove(int x, int y, int w, int from, int rows) const
{
    return everyTile(x, y, w, std::max(from, rows), [&](int c, int r, int i) {
        if (!inside(c, r))
            return true;
        std::size_t at = std::size_t(index(c, r));
        return !covered[at] && !(i >= from && taken[at]);
    });
}

// Tiles behind the footprint are also taken, so nothing later stands hidden there. The footprint
// rows are only marked covered, which is why `claim` is needed as well.
void PlanRun::claimAbove(int x, int y, int w, int from, int rows)
{
    everyTile(x, y, w, std::max(from, rows), [&](int c, int r, int i) {
        if (inside(c, r)) {
            covered[std::size_t(index(c, r))] = true;
            if (i >= from)
                taken[std::size_t(index(c, r))] = true;
        }
        return true;
    });
}

double PlanRun::score(int x, int y, int dx, int dy) const
{
    // Rows weigh more than columns: two columns off costs 2.0, two rows off 2.4. The fixed-seed
    // noise varies the order of near ties the same way on every run.
    return std::hypot(double(dx), rowWeight * dy) + jitterWeight * Noise::hash(x, y, nearestJitterSeed);
}

bool PlanRun::featureSpot(int x, int y, const Footprint& prop, WorldSpec::Feature::Kind kind) const
{
    using Kind = WorldSpec::Feature::Kind;
    bool paved = kind == Kind::torii || kind == Kind::lantern || kind == Kind::streetlamp;
    // A footprint of more than five tiles is treated as a building and needs a door tile in front.
    return fits(x, y, prop.w, prop.d, prop.spacing, paved, false, prop.w * prop.d > 5)
        && clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

bool PlanRun::looseFeatureSpot(int x, int y, const Footprint& prop) const
{
    return fits(x, y, prop.w, prop.d, 1.0, true, false, false) && clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

bool PlanRun::customSpot(int x, int y, const LayoutPlan::CustomProp& custom, bool wet, bool onPaving) const
{
    int w = custom.footTiles();
    int d = custom.footDepth();
    // Spacing grows with width: three tiles wide gives 2.7.
    double spacing = 0.7 * w + 0.6;
    int rows = artRows(custom.artSize().height);
    if (wet && map.tileAt(x, y) == Tile::water) {
        // A thing on water needs water on all four sides, which keeps it off the shore. The taken
        // test is made here because `fits` is not used on this path.
        auto water = [&](int c, int r) { return map.tileAt(c, r) == Tile::water; };
        if (!water(x, y - 1) || !water(x, y + 1) || !water(x - 1, y) || !water(x + 1, y))
            return false;
        if (taken[std::size_t(index(x, y))])
            return false;
        return clearOfCircles(x, y, 1.2);
    }
    if (onPaving) {
        // Only the tile at `x`, `y` must be paved; the rest of the footprint may be paving or
        // plain ground.
        if (!map.isCobble(x, y))
            return false;
        std::optional<Tile> base = map.tileAt(x, y);
        if (!everyTile(x, y, w, d, [&](int c, int r, int) { return freeFootprintTile(c, r, base, true, wet); }))
            return false;
        return clearOfCircles(x - w / 2 + 0.5 * w, y, spacing) && clearAbove(x, y, w, d, rows);
    }
    return fits(x, y, w, d, spacing, custom.size == "small", wet, false) && clearAbove(x, y, w, d, rows);
}

bool PlanRun::looseCustomSpot(int x, int y, const Footprint& prop, bool wet) const
{
    return fits(x, y, prop.w, prop.d, 1.0, true, wet, false) && clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

bool PlanRun::blockSpot(int x, int y, const Footprint& prop, WorldSpec::Feature::Kind kind, const std::vector<bool>& buildingTiles) const
{
    if (!inside(x, y) || !buildingTiles.at(std::size_t(index(x, y))))
        return false;
    // A tower is kept further apart and other kinds closer: 3.0 * 1.2 = 3.6 for a tower, 3.6 *
    // 0.85 = 3.06 for a cottage.
    double spacing = prop.spacing * (kind == WorldSpec::Feature::Kind::tower ? 1.2 : 0.85);
    return fits(x, y, prop.w, prop.d, spacing, false, false, true) && clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

bool PlanRun::buildingSpot(int x, int y, const Footprint& prop) const
{
    return fits(x, y, prop.w, prop.d, prop.spacing * 0.8, true, false, true) && clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

// The loosest test for footprints: paving is allowed and no door is needed. The circles of earlier
// claims still apply in full, since the larger distance counts.
bool PlanRun::lastSpot(int x, int y, const Footprint& prop) const
{
    return fits(x, y, prop.w, prop.d, 0.5, true, false, false) && clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

bool PlanRun::plannedSpot(int x, int y, const Footprint& prop, bool paved) const
{
    bool big = prop.w * prop.d > 5;
    // Big things may not stand on paving even when `paved` is set, and they need a door tile.
    if (!fits(x, y, prop.w, prop.d, prop.spacing, paved && !big, false, big))
        return false;
    return !big || clearAbove(x, y, prop.w, prop.d, prop.pictureRows);
}

bool PlanRun::extraSpot(int x, int y) const
{
    return fits(x, y, 1, 1, 1.5, true, false, false);
}

// Width and depth in tiles, then the spacing to other claims. The depth runs back from the front
// row, and an area above five makes the spot tests treat the kind as big.
FeatureFootprint footprintOf(WorldSpec::Feature::Kind kind)
{
    using Kind = WorldSpec::Feature::Kind;
    switch (kind) {
    case Kind::cactus:
        return { 1, 1, 1.8 };
    case Kind::palm:
        return { 1, 1, 2.8 };
    case Kind::cottage:
        return { 5, 3, 3.6 };
    case Kind::townhouse:
        return { 4, 3, 3.0 };
    case Kind::tower:
        return { 4, 3, 3.0 };
    case Kind::stall:
        return { 3, 2, 2.2 };
    case Kind::pagoda:
        return { 4, 4, 4.0 };
    case Kind::hall:
        return { 6, 4, 4.5 };
    case Kind::torii:
        return { 3, 1, 3.0 };
    case Kind::lantern:
        return { 1, 1, 1.6 };
    case Kind::streetlamp:
        return { 1, 1, 2.5 };
    case Kind::crag:
        return { 5, 3, 4.0 };
    }
    // Reached only by a value outside the listed kinds, which is treated as a single tile.
    return { 1, 1, 1.0 };
}

}
