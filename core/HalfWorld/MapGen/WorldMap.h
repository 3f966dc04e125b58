#pragma once

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/HalfWorld/MapGen/MapPoint.h"
#include "core/HalfWorld/MapGen/PlanCell.h"
#include "core/HalfWorld/MapGen/PropSlot.h"
#include "core/HalfWorld/MapGen/Tile.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class BakedWorld;
class SeededRNG;

// A run of stairs cut through a face: first column, first face row, width, in tiles.
struct StairCut {
    int c = 0;
    int r = 0;
    int w = 0;
    friend bool operator==(StairCut, StairCut) = default;
};

// A square the procedural placer keeps free of props: centre and half-size, in tiles.
struct KeepClear {
    int c = 0;
    int r = 0;
    int radius = 0;
    friend bool operator==(KeepClear, KeepClear) = default;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(PixelPoint, PixelPoint) = default;
};

// The tile grid one top-down world is drawn and walked on. Tile (c, r) covers world pixels
// c * tile ... (c + 1) * tile - 1 by r * tile ... (r + 1) * tile - 1; row 0 is the top. The
// builders write it while it is made; afterwards it is only read. Copies are independent.
struct WorldMap {
    int tile = 16;
    int cols = 0;
    int rows = 0;
    std::vector<std::vector<Tile>> tiles; // rows x cols, row first
    std::vector<std::vector<bool>> cobble;
    std::vector<std::vector<MapPoint>> paths; // polylines in world pixels
    double pathRadius = 22;
    std::shared_ptr<const BakedWorld> baked;
    std::vector<std::vector<bool>> ice;
    std::vector<std::vector<bool>> sand; // empty, or rows x cols
    std::vector<std::vector<double>> sandBlur; // empty, or rows x cols
    Theme theme;
    MapPoint spawn;
    MapPoint focus;
    std::vector<StairCut> stairCuts;
    std::optional<PixelPoint> plazaCentre;
    std::vector<PropSlot> slots;
    std::vector<KeepClear> keepClear;
    // How the world reads, worked out once its layout is built; none on a field made by hand.
    std::optional<WorldJudgement> judgement;

    // The map of a theme, built by its layout and then judged. Never fails.
    explicit WorldMap(const Theme& theme);
    // A fresh field: every tile lower, nothing paved or iced, no paths, slots or stair cuts.
    // A negative size counts as 0.
    WorldMap(Theme theme, int tile, int cols, int rows, std::shared_ptr<const BakedWorld> baked = nullptr);

    bool contains(int c, int r) const { return c >= 0 && r >= 0 && c < cols && r < rows; }
    // The tile at (c, r); none outside the map.
    std::optional<Tile> tileAt(int c, int r) const;
    bool isLandAt(int c, int r) const { return contains(c, r) && isLand(tiles[std::size_t(r)][std::size_t(c)]); }
    bool isCobble(int c, int r) const { return contains(c, r) && cobble[std::size_t(r)][std::size_t(c)]; }

    // Whether a box of these half-sizes centred on (x, y) in world pixels can stand at level 0
    // (low ground) or 1 (terrace tops). Stairs join both levels; non-finite input is refused.
    bool canStand(double x, double y, double halfWidth, double halfHeight, int level) const;
    // The map's judgement; a field made by hand (no judgement) is judged as it stands now.
    WorldJudgement judged() const;
    // Water tiles along the border: each side scanned on its own, so corners count twice.
    int borderWater() const;

    // The distance in world pixels from (x, y) to the nearest path segment; about 1.34e154
    // when the map has none.
    double pathDistance(double x, double y) const;

    // Edits of the rectangle (x, y, w, h) in tiles; cells outside the map are skipped.
    void fill(int x, int y, int w, int h, Tile kind);
    // Paves land with a frayed rim: one draw for every land tile, rim tiles less often paved.
    void paveRagged(int x, int y, int w, int h, SeededRNG& rng);
    // Lays ice over lower tiles with a broken rim; only rim tiles draw.
    void glaze(int x, int y, int w, int h, SeededRNG& rng);

    // The builders of the built-in and seeded maps; each expects the fresh map of its layout.
    void buildVillage();
    void buildArctic();
    void generate(const WorldSpec& spec);

    // Expands a repaired layout plan into this fresh generated map: water, plateaus and their
    // faces, bridges, paving and sand, spawn and focus, stairs that join what can be joined,
    // the plaza centre and the sand blur. A pure function of the plan, seed, snow and wall height.
    void generate(const LayoutPlan& plan, const WorldSpec& spec);
    // The plan cell of tile (x, y).
    PlanCell exactCell(int x, int y) const;

    // Tile indices are y * cols + x. A region is a 4-connected list of tiles, in the order a
    // depth-first fill from its first tile in reading order takes them.
    using Region = std::vector<int>;
    using TileTest = bool (*)(Tile);
    std::vector<Region> regions(TileTest test) const;
    // The first of the largest regions; empty when no tile passes.
    Region biggestRegion(TileTest test) const;
    // Every tile the avatar can walk to from (x, y), as a mask by tile index: steps stay on one
    // level except onto or off stairs. The start is always in it.
    std::vector<bool> reachable(int x, int y) const;
    // Cuts one flight of stairs two tiles wide through a face near column `near` (shifts up to
    // `maxShift`, +1 before -1) whose top step lies in minRow...maxRow and whose top edge, when
    // `region` is given, belongs to it; records the cut. Whether it cut one.
    bool cutStairs(int near, int maxShift, int minRow, int maxRow, const std::vector<bool>* region = nullptr);

    static constexpr int villageTile = 32;
    static constexpr int villageCols = 66;
    static constexpr int villageRows = 42;
    static constexpr int fieldTile = 16;
    static constexpr int fieldCols = 46;
    static constexpr int fieldRows = 32;

private:
    // The distance in tiles of (c, r) from the rim of the rectangle (x, y, w, h).
    static std::int64_t rimDistance(int c, int r, int x, int y, int w, int h);
    template<typename Visit>
    void forEachInside(int x, int y, int w, int h, Visit visit);
};

}
