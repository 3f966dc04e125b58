/*
 * Runs a map template and supplies the drawing steps that templates are made of. A Builder owns
 * the map while a template shapes tiles, paving and slots; finish() then removes slots that ended
 * up too near the spawn or on unsuitable ground. The slot searches read the tiles and paving as
 * they stand, so terrain has to be complete before they run. Roads, ragged paving and slot picking
 * share one generator, which makes their order part of the result.
 */
#include "core/HalfWorld/MapGen/SkeletonBuilder.h"

#include "core/HalfWorld/MapGen/Roll.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel::Skeletons {

namespace {

constexpr std::uint64_t templateSeedOffset = 4242;
constexpr int roadSamplesPerTile = 3;
constexpr double raggedRim = 0.6;
constexpr double raggedChance = 0.45;
constexpr double shoreSpacing = 3.5;
constexpr double waterSpacing = 3.0;
constexpr double pathSpacing = 4.0;
constexpr int spawnPixelOffset = 8;
constexpr int focusRowsAbove = 3;
constexpr int spawnClearTiles = 2;
constexpr int footHalfWidth = 2;

// Tile of a slot's foot point; negative pixels lie outside, not in column or row 0.
int tileOf(int pixels, int tile)
{
    return pixels >= 0 ? pixels / tile : -1;
}

}

// The map is moved into the builder and moved back at the end, so the caller's map must not be
// read in between.
void build(Kind kind, WorldMap& map, std::uint64_t seed)
{
    Builder builder(std::move(map), seed);
    builder.run(kind);
    builder.finish();
    map = std::move(builder.map);
}

Builder::Builder(WorldMap map, std::uint64_t seed)
    : map(std::move(map))
    , rng(seed + templateSeedOffset) // wrapping
{
}

void Builder::run(Kind kind)
{
    switch (kind) {
    case Kind::lagoon:
        lagoon();
        break;
    case Kind::oasis:
        oasis();
        break;
    case Kind::mountainPass:
        mountainPass();
        break;
    case Kind::templeStairs:
        templeStairs();
        break;
    case Kind::riverTown:
        riverTown();
        break;
    case Kind::harbour:
        harbour();
        break;
    case Kind::island:
        island();
        break;
    case Kind::canyon:
        canyon();
        break;
    case Kind::forestClearing:
        forestClearing();
        break;
    case Kind::plazaGrid:
        plazaGrid();
        break;
    case Kind::castleHill:
        castleHill();
        break;
    case Kind::swampIslands:
        swampIslands();
        break;
    }
}

int Builder::roll(int lo, int hi)
{
    return dioravel::roll(rng, lo, hi);
}

int Builder::N(int k)
{
    return nextBelow(rng, k);
}

double Builder::U()
{
    return rng.realUpTo(0, 1);
}

// Stairs go in after the wall because they replace part of it. Each cut is recorded at row y + h,
// the first row below the raised block.
void Builder::terrace(int x, int y, int w, int h, int face, std::initializer_list<StairRun> stairs)
{
    map.fill(x, y, w, h, Tile::upper);
    map.fill(x, y + h, w, face, Tile::face);
    for (StairRun run : stairs) {
        if (face >= 1)
            map.fill(run.c, y + h, run.w, face, Tile::stairs);
        map.stairCuts.push_back({ run.c, y + h, run.w });
    }
}

void Builder::road(std::initializer_list<TilePoint> points, double w, bool ragged)
{
    if (points.size() < 2)
        return;
    for (auto p0 = points.begin(), p1 = p0 + 1; p1 != points.end(); ++p0, ++p1) {
        double dx = p1->x - p0->x;
        double dy = p1->y - p0->y;
        // Three samples per tile of the longer axis, plus one so that n is never zero and two
        // equal points cause no division by zero. A segment 4 across and 2 down gives n = 13.
        int n = int(std::max(std::abs(dx), std::abs(dy)) * roadSamplesPerTile) + 1; // truncated
        for (int j = 0; j <= n; ++j) {
            double qx = p0->x + double(j) / n * dx;
            double qy = p0->y + double(j) / n * dy;
            int r1 = int(std::ceil(qy + w));
            int c1 = int(std::ceil(qx + w));
            for (int r = int(std::floor(qy - w)); r <= r1; ++r) {
                for (int c = int(std::floor(qx - w)); c <= c1; ++c) {
                    // The box around a sample is not clamped to the map and pave() indexes without
                    // a check, so this test has to come first.
                    if (!map.isLandAt(c, r))
                        continue;
                    double d = std::hypot(c + 0.5 - qx, r + 0.5 - qy);
                    // Distance is measured from the tile's centre. In the rim each sample draws
                    // anew, even for a tile already paved, so a tile visited twice there is paved
                    // with a chance of 1 - 0.55 * 0.55, about 0.70.
                    if (d < w)
                        pave(c, r);
                    else if (ragged && d < w + raggedRim && U() < raggedChance)
                        pave(c, r);
                }
            }
        }
    }
}

// Calls effect for map tiles whose centre lies inside the wobbling outline, so effect may index
// the map unchecked. Distances are in radii: with amplitude 0.2 and noise 0.75, k is 1.1, and a
// tile at 1.05 is inside because 1.1025 is below 1.21.
template<typename Effect>
void Builder::ellipse(const NoisyEllipse& e, Effect effect)
{
    // The radius factor stays below 1 + amplitude (noise is below 1), so tiles beyond that need
    // no trigonometry; the outline is the same.
    const double reach = (1 + e.amplitude) * (1 + e.amplitude);
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            double dx = (c + 0.5 - e.cx) / e.rx;
            double dy = (r + 0.5 - e.cy) / e.ry;
            if (dx * dx + dy * dy >= reach)
                continue;
            double theta = std::atan2(dy, dx);
            // Sampling the noise on a circle makes the outline meet itself without a jump where
            // the angle wraps round.
            double n = Noise::value(std::cos(theta) * 2 + e.offset, std::sin(theta) * 2 + e.offset, e.seed);
            double k = 1 + (n - 0.5) * 2 * e.amplitude;
            if (k * k > dx * dx + dy * dy)
                effect(c, r);
        }
    }
}

void Builder::pool(const NoisyEllipse& e)
{
    ellipse(e, [&](int c, int r) {
        map.tiles[std::size_t(r)][std::size_t(c)] = Tile::water;
        map.cobble[std::size_t(r)][std::size_t(c)] = false;
    });
}

void Builder::raise(const NoisyEllipse& e)
{
    ellipse(e, [&](int c, int r) {
        if (at(c, r) == Tile::water)
            map.tiles[std::size_t(r)][std::size_t(c)] = Tile::lower;
    });
}

void Builder::ringPaving(int r0, int r1, int c0, int c1)
{
    // Turns inclusive bounds into sizes: rows 1 to 7 become seven rows from row 1.
    map.paveRagged(c0, r0, c1 - c0 + 1, r1 - r0 + 1, rng);
}

void Builder::addSlot(PropSlot::Role role, double fx, double fy, std::optional<std::string> suggest)
{
    // Truncated toward zero: the foot point's pixel.
    map.slots.push_back({ role, int(fx * map.tile), int(fy * map.tile), std::move(suggest) });
}

// After the shuffle, candidates are taken greedily, so fewer than n slots may result when they lie
// close together. Spacing is checked only within this call, not against slots added earlier. The
// shuffle runs even when n is 0, and dx and dy move the foot point from the tile's corner to a
// place inside it.
void Builder::takeSpaced(std::vector<Candidate> candidates, int n, double spacing, PropSlot::Role role, double dx, double dy)
{
    rng.shuffle(candidates);
    std::vector<Candidate> taken;
    for (const Candidate& candidate : candidates) {
        if (int(taken.size()) >= n)
            break;
        bool spaced = std::all_of(taken.begin(), taken.end(), [&](const Candidate& other) {
            return std::hypot(candidate.c - other.c, candidate.r - other.r) >= spacing;
        });
        if (!spaced)
            continue;
        taken.push_back(candidate);
        addSlot(role, candidate.c + dx, candidate.r + dy);
    }
}

// The outermost tiles are skipped because at() reads four neighbours without a bounds check. Water
// touching only a corner does not count. When near is given, within must be positive, since its
// default of 0 rejects every tile.
void Builder::shoreSlots(int n, std::optional<TilePoint> near, double within)
{
    std::vector<Candidate> candidates;
    for (int r = 1; r <= map.rows - 2; ++r) {
        for (int c = 1; c <= map.cols - 2; ++c) {
            if (!isLand(at(c, r)))
                continue;
            if (at(c - 1, r) != Tile::water && at(c + 1, r) != Tile::water && at(c, r - 1) != Tile::water && at(c, r + 1) != Tile::water)
                continue;
            if (near && !(std::hypot(c - near->x, r - near->y) < within))
                continue;
            candidates.push_back({ c, r });
        }
    }
    takeSpaced(std::move(candidates), n, shoreSpacing, PropSlot::Role::shore, 0.5, 0.75);
}

void Builder::waterSlots(int n, std::optional<TilePoint> near, double within)
{
    std::vector<Candidate> candidates;
    for (int r = 1; r <= map.rows - 2; ++r) {
        for (int c = 1; c <= map.cols - 2; ++c) {
            // The tile and its four side neighbours must all be water, which keeps these slots off
            // the shoreline.
            if (at(c, r) != Tile::water || at(c - 1, r) != Tile::water || at(c + 1, r) != Tile::water
                || at(c, r - 1) != Tile::water || at(c, r + 1) != Tile::water)
                continue;
            if (near && !(std::hypot(c - near->x, r - near->y) < within))
                continue;
            candidates.push_back({ c, r });
        }
    }
    takeSpaced(std::move(candidates), n, waterSpacing, PropSlot::Role::water, 0.5, 0.7);
}

void Builder::pathSlots(int n)
{
    std::vector<Candidate> candidates;
    for (int r = 2; r <= map.rows - 2; ++r) {
        for (int c = 1; c <= map.cols - 2; ++c) {
            if (!isLand(at(c, r)) || map.isCobble(c, r))
                continue;
            // A paved tile above does not count.
            if (!map.isCobble(c - 1, r) && !map.isCobble(c + 1, r) && !map.isCobble(c, r + 1))
                continue;
            // Leaves out tiles one or two rows above a wall. In the last scanned row r + 2 is
            // already outside the map, so tileIs, which checks bounds, is used instead of at().
            if (tileIs(c, r + 1, Tile::face) || tileIs(c, r + 2, Tile::face))
                continue;
            candidates.push_back({ c, r });
        }
    }
    takeSpaced(std::move(candidates), n, pathSpacing, PropSlot::Role::path, 0.5, 0.8);
}

// Finds the nearest tile whose whole 3 by 3 block is lower ground or bridge. Equal distances keep
// the first one found, going row by row from the top. If no block qualifies, the requested tile
// (c, r) is used as it is.
void Builder::start(int c, int r)
{
    auto open = [&](int tc, int tr) {
        for (int y = tr - 1; y <= tr + 1; ++y) {
            for (int x = tc - 1; x <= tc + 1; ++x) {
                Tile t = at(x, y);
                if (t != Tile::lower && t != Tile::bridge)
                    return false;
            }
        }
        return true;
    };
    int sc = c;
    int sr = r;
    double best = std::numeric_limits<double>::infinity();
    for (int y = 1; y <= map.rows - 2; ++y) {
        for (int x = 1; x <= map.cols - 2; ++x) {
            double d = std::hypot(x - c, y - r);
            if (d < best && open(x, y)) {
                best = d;
                sc = x;
                sr = y;
            }
        }
    }
    map.spawn = { double(sc * map.tile + spawnPixelOffset), double(sr * map.tile + spawnPixelOffset) };
    map.focus = { double(sc * map.tile), double((sr - focusRowsAbove) * map.tile) };
}

void Builder::finish()
{
    using Role = PropSlot::Role;
    const int sx = int(map.spawn.x); // truncated
    const int sy = int(map.spawn.y);
    const int clear = spawnClearTiles * map.tile;
    // The cleared area is a square, and the spawn must already be set. With 16-pixel tiles, a slot
    // 31 pixels away on both axes goes, while one 32 away on either axis stays. Water slots are
    // exempt.
    std::erase_if(map.slots, [&](const PropSlot& slot) {
        return slot.role != Role::water && std::abs(slot.x - sx) < clear && std::abs(slot.y - sy) < clear;
    });
    // Has to come before the next pass, which divides by the tile size.
    if (map.tile <= 0) {
        map.slots.clear();
        return;
    }
    std::erase_if(map.slots, [&](const PropSlot& slot) {
        int c = tileOf(slot.x, map.tile);
        int r = tileOf(slot.y, map.tile);
        if (!map.contains(c, r))
            return true;
        switch (slot.role) {
        case Role::water:
            return at(c, r) != Tile::water;
        case Role::building:
        case Role::centerpiece:
            // Large props need land across five columns, in the foot row and the row above it;
            // other land slots need only their own tile.
            for (int y = r - 1; y <= r; ++y) {
                for (int x = c - footHalfWidth; x <= c + footHalfWidth; ++x) {
                    if (!map.isLandAt(x, y))
                        return true;
                }
            }
            return false;
        default:
            return !isLand(at(c, r));
        }
    });
}

}
