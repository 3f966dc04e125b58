/*
 * Places the props the plan names, each as near as possible to the cell it was given.
 * `placePlanned` asks `artFor` for each word, searches outwards from the cell's centre, then
 * claims the tiles and appends the art. Big things get wider searches and are reported when they
 * still find no room, while small ones are dropped quietly. Words with no known art are set aside
 * and become small custom props in `placeExtras`, after everything else here has claimed its
 * place.
 */
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Placement/PlanRun.h"

#include <algorithm>
#include <array>

namespace dioravel {

namespace {

constexpr std::array<std::string_view, 5> lampKinds { "streetlamp", "lantern", "lamppost", "lamp", "torch" };
constexpr int lampRadius = 4;
constexpr int bigRadius = 4;
constexpr int smallRadius = 3;
constexpr int secondRadius = 12;
constexpr int extraRadius = 3;
constexpr double extraSpacing = 1.5;
constexpr int forestTreeCap = 260;
constexpr int plainTreeCap = 40;

}

void PlanRun::placePlanned()
{
    // The tree cap, counter and maker must be set before the loop, since `artFor` reads all three.
    customTreeCap = plan().forest.value_or(false) ? forestTreeCap : plainTreeCap;
    customTreeUses = 0;
    customTree = customTrees();

    PlanPlacer::plannedOrder(workingProps);
    std::vector<LayoutPlan::PlannedProp> unresolved;
    for (const LayoutPlan::PlannedProp& prop : workingProps) {
        if (prop.kind == "flowers" || prop.kind == "flower")
            continue;
        std::optional<PlannedArt> record = artFor(prop.kind);
        if (!record) {
            unresolved.push_back(prop);
            continue;
        }
        TilePoint centre = centreTile(prop.c, prop.r);
        // Drawn before the search because the picture's height decides how many rows must be clear
        // behind a big thing.
        PropArt art = record->art();
        // Must agree with the `> 5` test in `plannedSpot`; a stall of 3 by 2 is just big enough.
        bool big = record->w * record->d >= 6;
        int rows = 1;
        if (big) {
            rows = artRows(art.footY);
            // Only big things join the total, matching `missing`, which small props never enter.
            ++plannedTotal;
        }
        if (std::find(lampKinds.begin(), lampKinds.end(), prop.kind) != lampKinds.end()) {
            std::optional<TilePoint> spot = nearest(centre.x, centre.y, lampRadius, [&](int x, int y) { return lampSpot(x, y); });
            if (!spot)
                continue;
            claim(spot->x, spot->y, 1, 1, lampSpacing);
            append(std::move(art), "planned:" + prop.kind, spot->x * map.tile + 8, spot->y * map.tile + record->dy);
            continue;
        }
        Footprint foot { record->w, record->d, record->spacing, rows };
        auto test = [&](int x, int y) { return plannedSpot(x, y, foot, record->paved); };
        int jx = rint(-1, 1);
        int jy = rint(-1, 1);
        std::optional<TilePoint> spot = nearest(centre.x + jx, centre.y + jy, big ? bigRadius : smallRadius, test);
        if (!spot && !big)
            continue;
        // The second search drops the jitter and reaches 12 tiles; the last covers the whole map
        // under the looser rules of `lastSpot`.
        if (!spot) {
            spot = nearest(centre.x, centre.y, secondRadius, test);
            if (!spot)
                spot = nearest(centre.x, centre.y, wholeMap(), [&](int x, int y) { return lastSpot(x, y, foot); });
            if (!spot) {
                missing.push_back(prop.kind);
                continue;
            }
        }
        claim(spot->x, spot->y, record->w, record->d, record->spacing);
        if (big)
            claimAbove(spot->x, spot->y, record->w, record->d, rows);
        // The art is centred on its footprint. With 16-pixel tiles, width 5 at column 20 starts at
        // column 18 and centres on 18 * 16 + 40 = 328, the middle of column 20.
        int left = spot->x - record->w / 2;
        double jitter = record->w == 1 ? double(rint(-3, 3)) : 0.0;
        append(std::move(art), "planned:" + prop.kind, double(left * map.tile) + double(record->w * map.tile) * 0.5 + jitter,
            double(spot->y * map.tile + record->dy));
    }
    placeExtras(unresolved);
}

void PlanRun::placeExtras(const std::vector<LayoutPlan::PlannedProp>& unresolved)
{
    // Only the first `maxExtras` words are tried; one that finds no spot still uses up its turn.
    std::size_t count = std::min(unresolved.size(), std::size_t(maxExtras));
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutPlan::PlannedProp& prop = unresolved[i];
        // A plan from a file may name cells off the grid; the custom made of it stays on the grid.
        int c = std::clamp(prop.c, 0, LayoutPlan::columns - 1);
        int r = std::clamp(prop.r, 0, LayoutPlan::rows - 1);
        LayoutPlan::CustomProp custom { prop.kind, prop.kind, c, r, "small", std::nullopt };
        TilePoint centre = centreTile(c, r);
        std::optional<TilePoint> spot = nearest(centre.x, centre.y, extraRadius, [&](int x, int y) { return extraSpot(x, y); });
        if (!spot)
            continue;
        claim(spot->x, spot->y, 1, 1, extraSpacing);
        append(CustomPropStore::art(custom, spec.id, PaintContext::of(spec), false), "extra:" + prop.kind, spot->x * map.tile + 8, spot->y * map.tile + 13);
    }
}

}
