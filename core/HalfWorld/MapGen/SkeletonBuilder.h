#pragma once

#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/SeededRNG.h"

#include <optional>
#include <string>
#include <vector>

namespace dioravel::Skeletons {

// A point in tile units, real-valued.
struct TilePoint {
    double x = 0;
    double y = 0;
};

// One stair run of a terrace: first column and width.
struct StairRun {
    int c = 0;
    int w = 0;
};

// A noisy ellipse: its outline wobbles by up to `amplitude` of its radius, by direction only.
struct NoisyEllipse {
    double cx, cy, rx, ry;
    std::int64_t seed;
    double offset;
    double amplitude;
};

// The working state of one template build and the helpers every template uses. Each template
// is a method named after its kind; all randomness comes from rng, in the order the steps run.
class Builder {
public:
    Builder(WorldMap map, std::uint64_t seed);

    WorldMap map;
    SeededRNG rng;

    // The template of a kind, without the slot clean-up.
    void run(Kind kind);

    void lagoon();
    void oasis();
    void mountainPass();
    void templeStairs();
    void riverTown();
    void harbour();
    void island();
    void canyon();
    void forestClearing();
    void plazaGrid();
    void castleHill();
    void swampIslands();

    // lo + N(hi - lo + 1); lo without a draw when hi <= lo.
    int roll(int lo, int hi);
    // N(k) and U().
    int N(int k);
    double U();

    // A raised block with `face` rows of wall below it and stair runs cut through the wall;
    // every run's cut is recorded, even with no face rows.
    void terrace(int x, int y, int w, int h, int face, std::initializer_list<StairRun> stairs);
    // Paves land along a polyline of half-width w; a ragged road draws once for every rim visit.
    void road(std::initializer_list<TilePoint> points, double w, bool ragged);
    // Tiles inside become water and lose their paving.
    void pool(const NoisyEllipse& e);
    // Water tiles inside become lower.
    void raise(const NoisyEllipse& e);
    // Ragged paving of the block rows r0 ... r1, columns c0 ... c1.
    void ringPaving(int r0, int r1, int c0, int c1);

    // A two-tile-wide walkway of bridge tiles over the water between two points; land is kept.
    void plank(TilePoint a, TilePoint b);

    void addSlot(PropSlot::Role role, double fx, double fy, std::optional<std::string> suggest = std::nullopt);

    // Up to n spaced slots on ground beside water, on open water, or beside a paved road.
    void shoreSlots(int n, std::optional<TilePoint> near = std::nullopt, double within = 0);
    void waterSlots(int n, std::optional<TilePoint> near = std::nullopt, double within = 0);
    void pathSlots(int n);

    // Spawn and focus at the open lower ground nearest tile (c, r).
    void start(int c, int r);
    // Drops slots near the spawn and slots whose ground cannot hold their prop.
    void finish();

private:
    struct Candidate {
        int c, r;
    };
    Tile at(int c, int r) const { return map.tiles[std::size_t(r)][std::size_t(c)]; }
    bool tileIs(int c, int r, Tile kind) const { return map.contains(c, r) && at(c, r) == kind; }
    void pave(int c, int r) { map.cobble[std::size_t(r)][std::size_t(c)] = true; }
    template<typename Effect>
    void ellipse(const NoisyEllipse& e, Effect effect);
    // Shuffles the candidates and takes those at least `spacing` tiles from every one taken.
    void takeSpaced(std::vector<Candidate> candidates, int n, double spacing, PropSlot::Role role, double dx, double dy);
};

}
