#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Canvas.h"

#include <vector>

namespace dioravel {

class SeededRNG;

// Paints the ground of the built-in village from its map: fixed colours, noise at fixed seeds and
// two seeded generators, so the same map always gives the same pixels. It reads no palette; only
// its darkening follows the paint context's snow rule (darken). Tile (c, r) covers the
// pixels tileSize * c ... tileSize * (c + 1) - 1 across and likewise down. Every pass paints
// opaque colours in place and skips points outside the canvas.
//
// The map must be well formed (tiles and cobble rows x cols), as every map a WorldMap builds is.
struct VillageGroundRenderer {
    WorldMap map;
    int tileSize = WorldMap::villageTile;
    // The village's own colours, never snowy.
    PaintContext paint {};

    // A new canvas of the map's cols x rows tiles of tileSize pixels with every pass painted in
    // its fixed order.
    Canvas render() const;

    // Base passes, one tile each (every pixel of it).
    void grass(Canvas& canvas, int c, int r) const;
    void face(Canvas& canvas, int c, int r) const;
    void cliff(Canvas& canvas, int c, int r) const;
    void stairs(Canvas& canvas, int c, int r) const;
    // The dirt paths over lower and upper tiles.
    void paths(Canvas& canvas) const;
    // The stones whose centres lie in one cobbled tile, reaching up to 8 pixels into its neighbours.
    void cobbles(Canvas& canvas, int c, int r) const;
    // Wall shadows on low ground, rims and pillars of one tile; nothing for a tile off the map.
    void edges(Canvas& canvas, int c, int r) const;
    // A 10-pixel rim strip from (x, y), height rows high.
    void rim(Canvas& canvas, int x, int y, int height) const;
    // A 9-pixel pillar from (x, y), one tile high, with a cap when top is set.
    void pillar(Canvas& canvas, int x, int y, bool top) const;

    // Water, waterfall and banks of every tile near water, then the lily pads.
    void water(Canvas& canvas) const;
    // About 0 on dry land, 0.5 on a shore line and 1 (a little more with noise) on open water.
    double wetness(double x, double y) const;
    // One pixel of bank rock; top marks the upper bank, where moss creeps onto the rock tops.
    RGBA bankRock(double x, double y, bool top) const;
    void lilyPads(Canvas& canvas) const;
    // One stone bridge over the bounding box of all bridge tiles, with its shadow on the water.
    void bridge(Canvas& canvas) const;

    // The vegetable garden and the picnic cloth.
    void garden(Canvas& canvas) const;
    // Windows, ivy, wall-foot tufts and the scatter of tufts, flowers and stones.
    void details(Canvas& canvas) const;
    // A 16 x 17 window with its top-left corner at (x, y).
    void window(Canvas& canvas, int x, int y) const;
    // A tuft of size 0, 1 or 2 whose blades grow up from (x, y); any other size draws nothing.
    void tuft(Canvas& canvas, int x, int y, int size) const;

private:
    Tile at(int c, int r) const { return map.tiles[std::size_t(r)][std::size_t(c)]; }
    bool isAt(int c, int r, Tile kind) const { return map.contains(c, r) && at(c, r) == kind; }
    bool nearWater(int c, int r) const;
    // The tile weights of wetness() for every place of a whole pixel within its tile, with their
    // total: they depend on nothing else, so the water pass works them out once.
    std::vector<double> pixelWeights() const;
    // Equal to wetness(x, y) for whole pixels.
    double pixelWetness(int x, int y, const std::vector<double>& weights) const;
    void waterTile(Canvas& canvas, int c, int r, const std::vector<double>& weights) const;
    void pathTile(Canvas& canvas, int c, int r) const;
    void ivy(Canvas& canvas, SeededRNG& rng) const;
    void wallFootTufts(Canvas& canvas, SeededRNG& rng) const;
    void scatter(Canvas& canvas, SeededRNG& rng) const;
};

}
