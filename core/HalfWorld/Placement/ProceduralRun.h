#pragma once

#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/Placement/PlanRun.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace dioravel {

// The placement state of a generated world without a plan: tiles nothing may stand on, tiles
// crags and features use, the spacing circles (centres in tiles) and the candidate lists.
class ProceduralRun {
public:
    using TilePoint = PlanRun::TilePoint;

    ProceduralRun(const WorldMap& map, const WorldPaintContext& paint)
        : map(map)
        , paint(paint)
        , spec(map.theme.spec)
        , rng(spec.seed + placerSeedOffset)
        , context(LibraryPicker::context(spec, std::nullopt))
        , blocked(std::size_t(map.cols * map.rows), false)
        , used(blocked.size(), false)
    {
    }

    const WorldMap& map;
    const WorldPaintContext paint;
    const WorldSpec& spec;
    SeededRNG rng;
    LibraryPicker::Context context;
    std::vector<bool> blocked;
    std::vector<bool> used;
    std::vector<PlanRun::Circle> circles;
    std::vector<PlacedItem> result;
    std::vector<PlanRun::Claim> footprints; // of the features, in placing order
    std::vector<TilePoint> open;
    std::vector<TilePoint> edge;
    int sc = 0;
    int sr = 0;

    std::size_t index(int c, int r) const { return std::size_t(r * map.cols + c); }
    Tile tile(int c, int r) const { return map.tiles[std::size_t(r)][std::size_t(c)]; }

    void block(int c, int r)
    {
        if (map.contains(c, r))
            blocked[index(c, r)] = true;
    }
    void blockRect(int c0, int c1, int r0, int r1)
    {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                block(c, r);
        }
    }

    bool clearOf(double c, double r, double radius) const
    {
        return std::all_of(circles.begin(), circles.end(),
            [&](const PlanRun::Circle& t) { return std::hypot(t.x - c, t.y - r) >= std::max(radius, t.radius); });
    }

    // The spacing test: the first tile of the list far enough from every circle; recorded.
    std::optional<TilePoint> spot(const std::vector<TilePoint>& list, double radius, bool avoidCobble)
    {
        for (TilePoint t : list) {
            if (avoidCobble && map.isCobble(t.x, t.y))
                continue;
            if (clearOf(t.x, t.y, radius)) {
                circles.push_back({ double(t.x), double(t.y), radius });
                return t;
            }
        }
        return std::nullopt;
    }

    int jitter() { return int(rng.below(7)) - 3; }
    int artSeed() { return int(rng.below(999)) + 1; }
    void put(PropArt art, TilePoint t, int dy) { result.push_back({ std::move(art), double(t.x * map.tile + 8 + jitter()), double(t.y * map.tile + dy) }); }

    void dropUsed()
    {
        auto isUsed = [&](TilePoint t) { return bool(used[index(t.x, t.y)]); };
        std::erase_if(open, isUsed);
        std::erase_if(edge, isUsed);
    }

    void reserve();
    void candidates();
    void cragLine();
    void features();
    void scenery();
    // The things the asset library suggests for the world: wells, signposts, flowers and the like
    // along the paths and in the open, and one scarecrow field.
    void libraryExtras();
    void field();
};

// How far the crag line moves on: a share of the crag's width, at least one pixel.
double cragStep(double share, double width);

}
