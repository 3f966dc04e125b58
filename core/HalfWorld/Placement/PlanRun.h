#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/SeededRNG.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// Both placers draw from one generator seeded with the world spec's seed + this (wrapping).
inline constexpr std::uint64_t placerSeedOffset = 7331;

// The working state of one placement run over a map expanded from a layout plan, and the
// operations every pass asks of it: ground and footprint tests, claims of footprints and of the
// picture rows above them, the outward spot search and the spot tests handed to it.
//
// Occupancy names: `blocked` holds the tiles no footprint may stand on (terrain and the reserved
// areas of the set-up), `taken` the claimed footprints and the picture rows above them, `covered`
// every tile under a placed picture. Sets are masks by tile index y * cols + x; they only grow.
class PlanRun {
public:
    struct Circle {
        double x, y, radius; // tiles
    };
    using Maker = std::function<PropArt()>;
    // What a planned word is drawn as: a maker that draws when called, the footprint and
    // spacing, the foot's offset below the top of its tile, and whether it may stand on paving.
    struct PlannedArt {
        Maker art;
        int w = 1;
        int d = 1;
        double spacing = 1;
        int dy = 14;
        bool paved = false;
    };
    struct BuildingArt {
        PropArt art;
        int w, d;
        double spacing;
    };
    struct TilePoint {
        int x, y;
        friend bool operator==(TilePoint, TilePoint) = default;
    };
    // The prop a spot test is bound to: footprint, spacing and picture rows above the foot.
    struct Footprint {
        int w = 1;
        int d = 1;
        double spacing = 1;
        int pictureRows = 1;
    };

    // Reserves the terrain that carries no prop, the tiles beside water, the stair approaches,
    // the 3 x 3 tiles of the spawn and the 7 x 6 tiles of the plaza; seeds the generator with
    // the world spec's seed + placerSeedOffset.
    PlanRun(const WorldMap& map, const WorldPaintContext& paint);

    const WorldMap& map;
    const WorldPaintContext paint;
    const WorldSpec& spec;
    const WorldJudgement judgement;
    std::string biome; // the plan's, "meadow" without one
    LayoutPlan::Cells planCells; // the plan's grid read once; all "." without a plan
    std::vector<bool> blocked;
    std::vector<bool> nearWater;
    std::vector<bool> taken;
    std::vector<bool> covered;
    std::vector<Circle> circles;
    // Every claimed footprint, in claim order: first column, first row, width, depth.
    struct Claim {
        int x, y, w, d;
    };
    std::vector<Claim> claims;
    std::vector<PlacedItem> placed;
    std::vector<bool> townCells; // by plan cell index r * 24 + c
    SeededRNG rng;
    std::vector<std::string> missing; // planned things without a spot, in the order they failed
    int plannedTotal = 0;
    int buildingCount = 0;
    int styleCount = 0;
    int signpostCount = 0;
    std::map<std::string, int> flipCounts; // per custom key: copies placed
    std::vector<LayoutPlan::PlannedProp> workingProps;
    std::vector<LayoutPlan::CustomProp> styleBuildings;
    std::optional<Maker> customTree;
    int customTreeUses = 0;
    int customTreeCap = 40;

    static constexpr int maxWoodTrees = 260;
    static constexpr int maxBlockBuildings = 12;
    static constexpr int maxExtras = 4;
    // The room a lamp keeps from other claims and from circles, in tiles.
    static constexpr double lampSpacing = 2.5;

    const LayoutPlan& plan() const { return *spec.plan; }
    // The plan's character at a cell, coordinates clamped into the grid.
    char cell(int c, int r) const
    {
        return planCells[std::size_t(std::clamp(r, 0, LayoutPlan::rows - 1))][std::size_t(std::clamp(c, 0, LayoutPlan::columns - 1))];
    }
    int wholeMap() const { return std::max(map.cols, map.rows); }
    // The centre tile of a plan cell; a cell further than one grid off the grid counts as one
    // grid off it.
    TilePoint centreTile(int c, int r) const;
    void append(PropArt art, std::string_view label, double x, double y);

    bool inside(int x, int y) const { return map.contains(x, y); }
    int index(int x, int y) const { return y * map.cols + x; }

    // A random integer in lo ... hi; lo itself, without a draw, when lo >= hi.
    int rint(int lo, int hi);
    // A fresh art seed in 1 ... 9999.
    int seed();
    // The art with this label unless it already carries one.
    static PropArt labelled(PropArt art, std::string_view label);

    // Inside, lower or upper, neither blocked nor taken.
    bool ground(int x, int y) const;
    // Whether a footprint w x d may stand with its foot on (x, y): columns x - w/2 ... and rows
    // y - d + 1 ... y, on one level, away from every spacing circle.
    bool fits(int x, int y, int w, int d, double spacing, bool paved, bool wet, bool door) const;
    void claim(int x, int y, int w, int d, double spacing);
    // The tile rows a picture reaching h pixels above its foot covers, at least 1.
    int artRows(int h) const;
    // Whether the picture rows above a footprint hide nothing and are hidden by nothing.
    bool clearAbove(int x, int y, int w, int from, int rows) const;
    void claimAbove(int x, int y, int w, int from, int rows);

    // The tile within `radius` that passes the test and scores lowest (rows count 1.2 times
    // columns, plus a fixed per-tile jitter below 0.3); the test is asked only for improving
    // tiles. None when nothing passes.
    template<typename Test>
    std::optional<TilePoint> nearest(int x, int y, int radius, Test test) const
    {
        std::optional<TilePoint> answer;
        double best = tooFar;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                double dist = score(x + dx, y + dy, dx, dy);
                if (dist < best && dist <= radius + 0.5 && test(x + dx, y + dy)) {
                    best = dist;
                    answer = TilePoint { x + dx, y + dy };
                }
            }
        }
        return answer;
    }

    // Spot tests, each for the prop described by the footprint.
    bool featureSpot(int x, int y, const Footprint& prop, WorldSpec::Feature::Kind kind) const;
    bool looseFeatureSpot(int x, int y, const Footprint& prop) const;
    bool customSpot(int x, int y, const LayoutPlan::CustomProp& custom, bool wet, bool onPaving) const;
    bool looseCustomSpot(int x, int y, const Footprint& prop, bool wet) const;
    // A foot on one of the building tiles (by tile index); false when there are none.
    bool blockSpot(int x, int y, const Footprint& prop, WorldSpec::Feature::Kind kind, const std::vector<bool>& buildingTiles) const;
    bool buildingSpot(int x, int y, const Footprint& prop) const;
    bool lastSpot(int x, int y, const Footprint& prop) const;
    bool plannedSpot(int x, int y, const Footprint& prop, bool paved) const;
    bool extraSpot(int x, int y) const;

    // Streets and towns.
    // Free, unpaved ground: where lamps and avenue trees stand beside the paving.
    bool pathEdge(int x, int y) const;
    // Whether a town cell lies within three plan cells of the tile's cell.
    bool inTown(int x, int y) const;
    // A free verge tile with paving or a bridge beside it, 2.5 tiles from every circle.
    bool lampSpot(int x, int y) const;
    // Whether a comes before b among decor candidates: dense trees and bare earth first.
    bool wildFirst(TilePoint a, TilePoint b) const;

    // Up to n props from the maker on the scatter spots (made and shuffled on the first call),
    // each on one free ground tile away from every circle, labelled "scatter" unless labelled.
    template<typename Maker>
    void scatter(int n, double spacing, bool paved, Maker maker, int dy)
    {
        if (!m_scatterSpots)
            makeScatterSpots();
        int count = 0;
        for (TilePoint spot : *m_scatterSpots) {
            if (count >= n)
                return;
            if (!scatterTakes(spot, spacing, paved))
                continue;
            claim(spot.x, spot.y, 1, 1, spacing);
            PropArt art = labelled(maker(), "scatter");
            int jitter = int(rng.below(7)) - 3;
            placed.push_back({ std::move(art), double(spot.x * map.tile + 8 + jitter), double(spot.y * map.tile + dy) });
            ++count;
        }
    }

    // Art of names and kinds.
    // The feature kind a custom's name denotes, or none.
    std::optional<WorldSpec::Feature::Kind> feature(std::string_view name) const;
    // The kind drawn for a feature kind in this world's style and biome.
    WorldSpec::Feature::Kind local(WorldSpec::Feature::Kind kind) const;
    // The kind of the i-th building block when the plan names none.
    WorldSpec::Feature::Kind defaultBuilding(int i) const;
    // Whether the world has a style of its own (present and none of the four known styles).
    bool ownStyle() const;
    // Whether the world counts as east-Asian for feature names.
    bool eastern() const;
    // A building's art and footprint: the world's own style buildings in turn, else the sprite.
    BuildingArt buildingArt(WorldSpec::Feature::Kind kind, std::int64_t seed);
    // The art record of a planned word; none when nothing draws it. Draws a seed and a scale.
    std::optional<PlannedArt> artFor(std::string_view word);
    // The world-specific tree of the plan's first decor item, or none.
    std::optional<Maker> customTrees();

    // The passes, in the order a run takes them.
    void placeCustoms();
    // Parts of the customs pass: a custom that names a feature, near its anchor, else anywhere;
    // a bridge custom over the bridge tiles nearest its anchor; whether either was placed. The
    // land tile nearest the anchor within reach of water, for a harbour custom.
    bool placeCustomFeature(const LayoutPlan::CustomProp& custom, WorldSpec::Feature::Kind kind, TilePoint anchor);
    bool placeCustomBridge(const LayoutPlan::CustomProp& custom, TilePoint anchor);
    std::optional<TilePoint> shoreNear(TilePoint anchor) const;
    void placeBuildings();
    void placePlanned();
    void placeExtras(const std::vector<LayoutPlan::PlannedProp>& unresolved);
    void placeWoods();
    void placeOrchards();
    void placeLampLines();
    void placeDecor();
    void placeLibraryDecor();
    // The things the asset library suggests for the world, on the ground the plan left free.
    void placeLibraryExtras();
    void placeExtraField(const LibraryPicker::Context& context, const std::vector<TilePoint>& open);
    // Where the first thing placed under this name (the word after its label's pass) stands.
    std::optional<TilePoint> placedThing(std::string_view phrase) const;
    void placeScatter();
    // The passes, in order.
    void placeAll();
    // The closing line: "plan check: 5/7 planned features placed, missing: ..."; empty when
    // nothing is missing and timing is off.
    std::string planCheckLine(bool timing) const;

    // Visits the tiles of columns x - w/2 ... of rows y, y - 1, ..., y - rows + 1 with their row
    // offset i, row by row; stops at the first visit that answers false and says whether none did.
    template<typename Visit>
    static bool everyTile(int x, int y, int w, int rows, Visit visit)
    {
        int left = x - w / 2;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < w; ++j) {
                if (!visit(left + j, y - i, i))
                    return false;
            }
        }
        return true;
    }
    bool freeFootprintTile(int x, int y, std::optional<Tile> base, bool paved, bool wet) const;
    bool clearOfCircles(double cx, double cy, double spacing) const;

private:
    static constexpr double tooFar = 1e300;
    double score(int x, int y, int dx, int dy) const;
    void makeScatterSpots();
    bool scatterTakes(TilePoint spot, double spacing, bool paved) const;
    std::optional<std::vector<TilePoint>> m_scatterSpots;
};

// The feature footprints the placers share.
struct FeatureFootprint {
    int w, d;
    double spacing;
};
FeatureFootprint footprintOf(WorldSpec::Feature::Kind kind);

namespace PlanPlacer {

// The props of a map built from a layout plan; empty without a plan. Prints the plan check line
// when something is missing (or always under HAVRELLE_TIMING) and, under HAVRELLE_STRICT, stops
// the process when something is missing.
std::vector<PlacedItem> place(const WorldMap& map, const WorldPaintContext& paint);

// The tree of a biome: library art when the library has some, else a pine in snow and
// mountains, a palm on beaches and in deserts, the world spec's tree style otherwise.
PlanRun::Maker treeArt(std::string_view biome, const WorldSpec& spec, std::int64_t seed, double scale, const PaintContext& paint);

// The art recoloured by entry index mod 5 of a five-tint table: light surfaces only, warm lights
// kept; entry 0 gives the art unchanged.
PropArt varied(const PropArt& art, int index);

// The placing rank of a planned kind: big buildings before small things.
int plannedRank(std::string_view kind);
// Sorts planned props by descending rank, keeping the plan's order within a rank.
void plannedOrder(std::vector<LayoutPlan::PlannedProp>& props);

}

}
