/*
 * Plants the trees of a planned world: dense woods on the plan's 'T' cells and up to two regular
 * orchards on wide open stretches. Both passes turn plan cells into tile ranges by integer
 * scaling, then test, claim and append tree by tree, so a tree sees the claims made before it.
 * Orchards keep at least one cell away from the woods and the other marked cells.
 */
#include "core/HalfWorld/Placement/PlanRun.h"

#include <algorithm>
#include <string_view>

namespace dioravel {

namespace {

constexpr double woodSpacing = 1.3;
constexpr double orchardSpacing = 1.5;
constexpr int maxOrchards = 2;
constexpr std::string_view orchardBiomes[] { "meadow", "autumn", "blossom", "town", "forest" };
constexpr std::string_view notOpen = "B+*=~r#T";

}

void PlanRun::placeWoods()
{
    std::vector<TilePoint> spots;
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            if (cell(c, r) != 'T')
                continue;
            for (int y = r * map.rows / LayoutPlan::rows; y < (r + 1) * map.rows / LayoutPlan::rows; ++y) {
                // A cell ends where the next begins, so no tile is skipped or visited twice. With
                // 24 plan columns over 60 tiles, cell 0 covers columns 0 and 1, and cell 1 covers
                // 2 to 4.
                for (int x = c * map.cols / LayoutPlan::columns; x < (c + 1) * map.cols / LayoutPlan::columns; ++x) {
                    // Gives a staggered grid: row 0 takes even columns, row 2 odd ones, row 4 even
                    // ones again, and odd rows stay empty.
                    if (y % 2 == 0 && (x + (y / 2) % 2) % 2 == 0)
                        spots.push_back({ x, y });
                }
            }
        }
    }
    // The spots were gathered cell by cell; sorting makes claims run from top to bottom, so the
    // tree limit cuts off the lowest rows first.
    std::sort(spots.begin(), spots.end(), [](TilePoint a, TilePoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    int count = 0;
    for (TilePoint spot : spots) {
        if (count >= maxWoodTrees)
            break;
        if (!fits(spot.x, spot.y, 1, 1, woodSpacing, false, false, false))
            continue;
        claim(spot.x, spot.y, 1, 1, woodSpacing);
        int s = seed();
        double scale = rng.realThrough(0.8, 1.05);
        // The custom tree's use count is read again for each tree, so the wood changes to the
        // biome's trees once the cap is reached.
        Maker maker = customTree && customTreeUses < customTreeCap ? *customTree : PlanPlacer::treeArt(biome, spec, s, scale, paint);
        PropArt art = maker();
        int jx = rint(-3, 3);
        int jy = rint(-2, 2);
        append(std::move(art), "wood", spot.x * map.tile + 8 + jx, spot.y * map.tile + 12 + jy);
        ++count;
    }
}

void PlanRun::placeOrchards()
{
    if (customTree || std::find(std::begin(orchardBiomes), std::end(orchardBiomes), biome) == std::end(orchardBiomes))
        return;
    // Marks cells no orchard may cover, beyond the test for '.' itself.
    std::vector<bool> blockedCells(std::size_t(LayoutPlan::columns * LayoutPlan::rows), false);
    auto blockAround = [&](int c, int r, int reach) {
        for (int dr = -reach; dr <= reach; ++dr) {
            for (int dc = -reach; dc <= reach; ++dc) {
                if (c + dc >= 0 && r + dr >= 0 && c + dc < LayoutPlan::columns && r + dr < LayoutPlan::rows)
                    blockedCells[std::size_t((r + dr) * LayoutPlan::columns + c + dc)] = true;
            }
        }
    };
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            if (notOpen.find(cell(c, r)) != std::string_view::npos)
                blockAround(c, r, 1);
        }
    }
    // Rows 6 to 9 and columns 9 to 14 stay closed whatever the plan holds there.
    for (int r = 6; r <= 9; ++r) {
        for (int c = 9; c <= 14; ++c)
            blockedCells[std::size_t(r * LayoutPlan::columns + c)] = true;
    }
    int orchards = 0;
    // An orchard is 4 rows by 5 columns, so the last start, row 11 and column 18, ends at row 14
    // and column 22.
    for (int r0 = 1; r0 <= 11 && orchards < maxOrchards; ++r0) {
        for (int c0 = 1; c0 <= 18 && orchards < maxOrchards; ++c0) {
            bool open = true;
            for (int r = r0; r < r0 + 4 && open; ++r) {
                for (int c = c0; c < c0 + 5 && open; ++c)
                    open = cell(c, r) == '.' && !blockedCells[std::size_t(r * LayoutPlan::columns + c)];
            }
            if (!open)
                continue;
            int planted = 0;
            for (int y = r0 * map.rows / LayoutPlan::rows + 1; y < (r0 + 4) * map.rows / LayoutPlan::rows - 1; y += 2) {
                // Leaves a margin of one tile on both sides. With 24 plan columns over 72 tiles, a
                // block starting at cell 1 gets trees in columns 4, 7, 10, 13 and 16.
                for (int x = c0 * map.cols / LayoutPlan::columns + 1; x < (c0 + 5) * map.cols / LayoutPlan::columns - 1; x += 3) {
                    if (!fits(x, y, 1, 1, orchardSpacing, false, false, false))
                        continue;
                    claim(x, y, 1, 1, orchardSpacing);
                    append(PlanPlacer::treeArt(biome, spec, seed(), 0.8, paint)(), "orchard", x * map.tile + 8, y * map.tile + 12);
                    ++planted;
                }
            }
            // A block where no tree fitted uses up neither the orchard limit nor its cells.
            if (planted == 0)
                continue;
            ++orchards;
            for (int r = r0; r < r0 + 4; ++r) {
                // Closes two more cells on every side, so the next orchard cannot touch this one.
                for (int c = c0; c < c0 + 5; ++c)
                    blockAround(c, r, 2);
            }
        }
    }
}

}
