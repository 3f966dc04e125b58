/*
 * Fills a map with props, either by handing a map with a plan to the plan placer or by running the
 * procedural passes. Those passes depend on their order: tiles are reserved first, the free ones
 * are listed and shuffled, then crags and features take theirs, and scenery fills what is left.
 * Three records keep props apart: blocked tiles never enter the lists, used tiles are dropped from
 * them, and spacing circles are tested at each new spot. The passes share one generator, so an
 * extra draw shifts the random choices after it.
 */
#include "core/HalfWorld/Placement/PropPlacer.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Placement/LibraryExtras.h"
#include "core/HalfWorld/Placement/ProceduralRun.h"
#include "core/HalfWorld/Placement/SlotPlacement.h"
#include "core/HalfWorld/Placement/TerrainBlock.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

using Kind = WorldSpec::Feature::Kind;
using TilePoint = PlanRun::TilePoint;

// Applies to one entry of the feature list, so two entries of the same kind each get their own
// limit.
constexpr int maxPerFeature = 14;
constexpr int maxTrees = 24;
constexpr int maxCacti = 5;
constexpr int maxBushes = 10;
constexpr int maxClutter = 10;
constexpr int maxRuins = 8;
constexpr int maxRocks = 8;
constexpr int minCragsForLine = 4;
// Out of the 35 tiles in the 7 by 5 window counted around a candidate.
constexpr int deerClearingMin = 25;
constexpr double deerSpawnDistance = 8;

}

// Marks the tiles that the candidate lists must leave out, so it has to run before they are built.
void ProceduralRun::reserve()
{
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            TerrainBlock terrain = TerrainBlock::of(map, c, r);
            if (terrain.ground || terrain.aboveFace || terrain.lip || terrain.besideWater)
                block(c, r);
        }
    }
    for (StairCut cut : map.stairCuts)
        blockRect(cut.c - 1, cut.c + cut.w, cut.r - 3, cut.r + 5);
    // The spawn tile is kept in the run because scenery later measures the deer's distance from
    // it.
    sc = int(map.spawn.x) / map.tile;
    sr = int(map.spawn.y) / map.tile;
    blockRect(sc - 2, sc + 2, sr - 2, sr + 2);
    if (map.plazaCentre) {
        int px = map.plazaCentre->x / map.tile;
        int py = map.plazaCentre->y / map.tile;
        blockRect(px - 4, px + 3, py - 4, py + 3);
    }
    for (KeepClear keep : map.keepClear)
        blockRect(keep.c - keep.radius, keep.c + keep.radius, keep.r - keep.radius, keep.r + keep.radius);

    // This replaces the result list instead of adding to it, so nothing may be placed earlier.
    result = Skeletons::placeSlots(map, spec, spec.seed, paint);
    for (const PlacedItem& prop : result) {
        int col = int(prop.x) / map.tile;
        int row = int(prop.y) / map.tile;
        // With 16-pixel tiles, a blocker 40 pixels wide gives 40 / 32 + 1 = 2, which blocks five
        // columns over two rows and sets a circle of radius 2.8.
        int half = std::max(1, int(prop.art.blocker.w) / (2 * map.tile) + 1);
        blockRect(col - half, col + half, row - 1, row);
        circles.push_back({ double(col), double(row), half + 0.8 });
    }
}

void ProceduralRun::candidates()
{
    for (int r = 1; r <= map.rows - 2; ++r) {
        for (int c = 1; c <= map.cols - 2; ++c) {
            if (!blocked[index(c, r)] && isLand(tile(c, r)))
                open.push_back({ c, r });
        }
    }
    // Later searches take the first tile that passes, so this shuffle is what spreads the props
    // over the map.
    rng.shuffle(open);
    for (TilePoint t : open) {
        // Lower ground directly under a cliff face. These tiles stay in the open list too; the
        // edge list only lets clutter try them first.
        if (tile(t.x, t.y) == Tile::lower && map.tileAt(t.x, t.y - 1) == Tile::face)
            edge.push_back(t);
    }
    rng.shuffle(edge);
}

// Walks along the top of the map from left to right and sets crags where they fit. The requested
// crag count only decides whether there is a line at all; the map's width and the random steps
// decide how many crags it gets.
void ProceduralRun::cragLine()
{
    if (spec.walls != WorldSpec::Walls::cliff || spec.count(Kind::crag) < minCragsForLine)
        return;
    double x = rng.realThrough(10, 30);
    double limit = map.cols * map.tile - 10;
    while (x < limit) {
        PropArt art = Features::crag(std::int64_t(rng.below(9999)) + 1, paint);
        int col = int(x) / map.tile;
        int y = art.footY + 2 + int(rng.below(9));
        int row = y / map.tile;
        double width = art.canvas->width();
        bool overlaps = std::any_of(result.begin(), result.end(), [&](const PlacedItem& p) {
            // Pictures may overlap by up to 4 pixels in width. Props whose foot is two tiles or
            // more below this crag's foot do not count.
            return std::abs(p.x - x) < p.art.canvas->width() * 0.5 + width * 0.5 - 4 && p.y < y + 2 * map.tile;
        });
        // The foot must stay above the last row of the terrace, and neither the foot tile nor row
        // 1 of that column may be water.
        bool placed = !overlaps && row < spec.terraceDepth - 1 && map.tileAt(col, row) != Tile::water && map.tileAt(col, 1) != Tile::water;
        if (placed) {
            // With 16-pixel tiles, a crag 40 pixels wide gives 40 / 32 + 1 = 2, so columns col - 2
            // to col + 2 are used, down to one row below the foot.
            int hw = int(width) / (2 * map.tile) + 1;
            for (int r = 0; r <= row + 1; ++r) {
                for (int c = col - hw; c <= col + hw; ++c) {
                    if (map.contains(c, r))
                        used[index(c, r)] = true;
                }
            }
            result.push_back({ std::move(art), x, double(y) });
        }
        // The line moves on whether or not a crag was placed; otherwise a rejected position would
        // be tried without end.
        x += cragStep(rng.realThrough(0.55, 0.8), width);
    }
    // The lists were built before the crags, so the tiles now under them have to be taken out.
    dropUsed();
}

void ProceduralRun::features()
{
    std::vector<WorldSpec::Feature> list;
    for (const WorldSpec::Feature& feature : spec.features.value_or(std::vector<WorldSpec::Feature> {})) {
        if (feature.count > 0)
            list.push_back(feature);
    }
    // Large footprints go first, while unbroken ground is left for them. The stable sort keeps the
    // spec's order among equal areas.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        FeatureFootprint fa = footprintOf(a.kind);
        FeatureFootprint fb = footprintOf(b.kind);
        return fa.w * fa.d > fb.w * fb.d;
    });
    // A copy of the open list as a mask, so footprint tiles can be looked up directly. It does not
    // change while features are placed; the used mask records their claims.
    std::vector<bool> openIndex(blocked.size(), false);
    for (TilePoint t : open)
        openIndex[index(t.x, t.y)] = true;
    std::vector<TilePoint> frontage;
    std::vector<TilePoint> nearStreet;
    for (TilePoint t : open) {
        // Unpaved tiles with paving directly below, so a building standing here faces the street.
        if (!map.isCobble(t.x, t.y) && map.isCobble(t.x, t.y + 1))
            frontage.push_back(t);
    }
    // Without features nothing is drawn, and the random sequence goes on unchanged.
    if (!list.empty())
        rng.shuffle(frontage);
    if (spec.skeleton) {
        for (TilePoint t : open) {
            bool near = false;
            for (int dy = 1; dy <= 2 && !near; ++dy) {
                // Looks for paving up to two rows below and three columns to either side.
                for (int dx = -3; dx <= 3 && !near; ++dx)
                    near = map.isCobble(t.x + dx, t.y + dy);
            }
            if (!map.isCobble(t.x, t.y) && near)
                nearStreet.push_back(t);
        }
    }
    bool streetWorld = spec.skeleton || spec.streets == true;

    for (const WorldSpec::Feature& feature : list) {
        FeatureFootprint foot = footprintOf(feature.kind);
        // A 3 by 2 footprint counts as big, a 2 by 2 one does not.
        bool big = foot.w * foot.d >= 6;
        bool lamp = feature.kind == Kind::lantern || feature.kind == Kind::streetlamp;
        std::vector<TilePoint> tiles;
        // In a street world, big features try the street front first, then tiles near a street,
        // and last the whole open list.
        if (big && streetWorld) {
            tiles = frontage;
            tiles.insert(tiles.end(), nearStreet.begin(), nearStreet.end());
        }
        tiles.insert(tiles.end(), open.begin(), open.end());
        // The tile is the foot of the footprint, on its bottom row. At column 10, a width of 3
        // covers columns 9 to 11 and a width of 4 covers 8 to 11.
        auto fitsAt = [&](TilePoint t) {
            int x0 = t.x - foot.w / 2;
            Tile base = tile(t.x, t.y);
            for (int r = t.y - foot.d + 1; r <= t.y; ++r) {
                for (int c = x0; c < x0 + foot.w; ++c) {
                    // The map bounds are tested first because the masks are indexed straight
                    // afterwards. Matching the foot's tile type keeps a footprint from straddling
                    // two levels.
                    if (!map.contains(c, r) || !openIndex[index(c, r)] || used[index(c, r)] || tile(c, r) != base)
                        return false;
                    // Small features stay off the paving; lamps and big features may cover it.
                    if (!big && !lamp && map.isCobble(c, r))
                        return false;
                }
            }
            if (big) {
                std::optional<Tile> front = map.tileAt(t.x, t.y + 1);
                // A big feature needs land, stairs or a bridge in front of it. A front row beyond
                // the map's edge passes.
                if (front && !isLand(*front) && front != Tile::stairs && front != Tile::bridge)
                    return false;
            }
            return clearOf(x0 + foot.w * 0.5, t.y, foot.spacing);
        };
        for (int n = 0; n < std::min(feature.count, maxPerFeature); ++n) {
            auto found = std::find_if(tiles.begin(), tiles.end(), fitsAt);
            // Claims only grow during this pass, so when one copy finds no tile, further copies
            // would not either.
            if (found == tiles.end())
                break;
            TilePoint t = *found;
            int x0 = t.x - foot.w / 2;
            circles.push_back({ x0 + foot.w * 0.5, double(t.y), foot.spacing });
            footprints.push_back({ x0, t.y - foot.d + 1, foot.w, foot.d });
            for (int r = t.y - foot.d + 1; r <= t.y; ++r) {
                for (int c = x0; c < x0 + foot.w; ++c)
                    used[index(c, r)] = true;
            }
            int seed = int(rng.below(9999)) + 1;
            std::optional<PropArt> art;
            if (feature.kind == Kind::palm)
                art = LibraryPicker::named("palm", context, seed);
            else if (feature.kind == Kind::cactus)
                art = LibraryPicker::named(seed % 4 == 0 ? "joshua tree" : "cactus", context, seed);
            PropArt shown = LibraryExtras::labelled(art ? *art : Features::art(feature.kind, seed, paint), "feature", rawValue(feature.kind));
            // Centres the picture on its footprint: with 16-pixel tiles, first column 9 and width
            // 3 give 144 + 24 = 168.
            result.push_back({ std::move(shown), x0 * map.tile + foot.w * map.tile * 0.5, double(t.y * map.tile + 14) });
        }
    }
    if (std::find(used.begin(), used.end(), true) != used.end())
        dropUsed();
}

// Fills the remaining open ground, from the deer clearing down to rocks. Each spot found leaves a
// circle, so the kinds placed early get the room and the later ones fit in between.
void ProceduralRun::scenery()
{
    std::string biome = context.biomes.empty() ? "forest" : context.biomes.front();
    bool clearingKind = spec.skeleton == rawValue(Skeletons::Kind::forestClearing);
    if (biome == "forest" && !clearingKind && spec.treeCount >= 10) {
        std::vector<bool> openIndex(blocked.size(), false);
        for (TilePoint t : open)
            openIndex[index(t.x, t.y)] = true;
        std::optional<TilePoint> clearing;
        int best = 0;
        for (TilePoint t : open) {
            if (std::hypot(t.x - sc, t.y - sr) <= deerSpawnDistance)
                continue;
            int k = 0;
            for (int r = t.y - 2; r <= t.y + 2; ++r) {
                for (int c = t.x - 3; c <= t.x + 3; ++c)
                    k += map.contains(c, r) && openIndex[index(c, r)];
            }
            // The fullest window wins, and among equals the first in the shuffled list.
            if (k >= deerClearingMin && k > best) {
                clearing = t;
                best = k;
            }
        }
        if (clearing) {
            // Recorded before the trees are placed, so they leave the clearing open. It stays
            // reserved even when there is no deer picture.
            circles.push_back({ double(clearing->x), double(clearing->y), 3.2 });
            if (std::optional<PropArt> deer = LibraryPicker::decor("deer", context, artSeed(), paint))
                put(std::move(*deer), { clearing->x + 2, clearing->y }, 12);
        }
    }
    // Runs before the trees so that they grow around these props instead of taking their places.
    libraryExtras();

    if (spec.trees == WorldSpec::Trees::none) {
        // Only a desert whose spec asks for neither trees nor cacti gets these.
        if (biome == "desert" && spec.count(Kind::cactus) == 0) {
            for (int i = 0; i < maxCacti; ++i) {
                std::optional<TilePoint> t = spot(open, 3, true);
                if (!t)
                    break;
                int seed = artSeed();
                put(LibraryPicker::art(LibraryPicker::Role::tree, context, seed).value_or(Features::art(Kind::cactus, seed, paint)), *t, 14);
            }
        }
    } else {
        bool pine = spec.trees == WorldSpec::Trees::pine;
        for (int i = 0; i < std::min(spec.treeCount, maxTrees); ++i) {
            // Pines may stand closer together than other trees. The first tree without a spot ends
            // the loop, as circles are never removed.
            std::optional<TilePoint> t = spot(open, pine ? 3.0 : 3.6, true);
            if (!t)
                break;
            // Drawn even when library art, which takes no scale, is used, so the sequence stays
            // the same.
            double scale = rng.realThrough(0.75, 1.0);
            int seed = artSeed();
            std::optional<PropArt> art = LibraryPicker::art(LibraryPicker::Role::tree, context, seed);
            put(art ? *art : pine ? Props::pine(seed, scale, paint)
                                  : Greenery::tree(seed, scale, paint),
                *t, 12);
        }
    }

    if (spec.bushes != WorldSpec::Bushes::none) {
        for (int i = 0; i < std::min(spec.bushCount, maxBushes); ++i) {
            std::optional<TilePoint> t = spot(open, 1.8, true);
            if (!t)
                break;
            int seed = artSeed();
            std::optional<PropArt> art = LibraryPicker::art(LibraryPicker::Role::bush, context, seed);
            put(art ? *art : spec.bushes == WorldSpec::Bushes::berry ? Props::berryBush(seed, paint)
                                                                     : Props::bush(seed, paint),
                *t, 8);
        }
    }

    for (int i = 0; i < LibraryPicker::floraCount(context); ++i) {
        // Art comes before the spot, so a library without plants ends the loop and leaves no
        // circle behind.
        std::optional<PropArt> art = LibraryPicker::art(LibraryPicker::Role::plant, context, artSeed());
        if (!art)
            break;
        std::optional<TilePoint> t = spot(open, 1.3, true);
        if (!t)
            break;
        put(std::move(*art), *t, 10);
    }

    // Clutter prefers the foot of the cliffs and moves to open ground once the edge is full.
    std::vector<TilePoint> edgeThenOpen = edge;
    edgeThenOpen.insert(edgeThenOpen.end(), open.begin(), open.end());
    for (int i = 0; i < std::min(spec.clutter, maxClutter); ++i) {
        // Every fourth piece is a signpost: 0 to 5 give barrel, crate, barrel, signpost, barrel,
        // crate.
        bool sign = i % 4 == 3;
        std::optional<TilePoint> t = sign ? spot(open, 2.5, false) : spot(edgeThenOpen, 1.2, false);
        if (!t)
            break;
        if (sign) {
            std::optional<PropArt> art = LibraryPicker::named("signpost", context, i);
            put(art ? *art : Props::signpost(paint), *t, 12);
        } else {
            put(i % 2 == 1 ? Props::crate(paint) : Props::barrel(paint), *t, 14);
        }
    }

    for (int k = 0; k < std::min(spec.ruins, maxRuins); ++k) {
        std::optional<TilePoint> t = spot(open, 2.2, false);
        if (!t)
            break;
        // Repeats pillar, rune stone and banner in turn, so four ruins end with a second pillar.
        put(k % 3 == 0 ? Props::pillar(paint) : k % 3 == 1 ? Props::runeStone(paint)
                                                           : Props::banner(paint),
            *t, 13);
    }

    for (int i = 0; i < std::min(spec.rocks, maxRocks); ++i) {
        std::optional<TilePoint> t = spot(open, 1.5, false);
        if (!t)
            break;
        int seed = artSeed();
        std::optional<PropArt> art = LibraryPicker::art(LibraryPicker::Role::rock, context, seed);
        put(art ? *art : Props::rock(i % 2 == 0, paint), *t, 10);
    }
}

double cragStep(double share, double width)
{
    // At least a pixel on, so an empty crag picture cannot hold the line in place.
    return std::max(1.0, share * width);
}

std::vector<PlacedItem> PropPlacer::place(const WorldMap& map, const PaintContext& paint)
{
    const WorldPaintContext world { paint, map.judged(), map.theme.spec.layout == WorldSpec::Layout::generated };
    // Only the branch below builds a procedural run, so its passes can rely on there being no
    // plan.
    if (map.theme.spec.plan)
        return PlanPlacer::place(map, world);
    ProceduralRun run(map, world);
    run.reserve();
    run.candidates();
    run.cragLine();
    run.features();
    run.scenery();
    // The explicit move is needed because a member of a local object would otherwise be copied on
    // return.
    return std::move(run.result);
}

}
