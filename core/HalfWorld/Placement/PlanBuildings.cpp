/*
 * Fills the town cells of the plan with buildings. placeBuildings() joins the 'B' cells into
 * blocks, and gives a block first the planned buildings in or beside it, then default ones while
 * there is room. Planned buildings that found no room are tried again across the map once the
 * blocks are done, and end in missing if that fails too. A building claims its footprint and the
 * rows above it as soon as it stands, so the order of placing decides who gets the room.
 */
#include "core/HalfWorld/Placement/PlanRun.h"
#include "core/HalfWorld/Placement/StyleBuilding.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace dioravel {

namespace {

using Kind = WorldSpec::Feature::Kind;

// A block that has missed this often gets no more default buildings; its planned ones are still
// tried.
constexpr int maxMisses = 3;
constexpr int unplacedRadius = 8;

bool isBuildingKind(Kind kind)
{
    return kind == Kind::cottage || kind == Kind::townhouse || kind == Kind::tower || kind == Kind::hall || kind == Kind::pagoda || kind == Kind::stall;
}

double blockSpacingFactor(Kind kind)
{
    return kind == Kind::tower ? 1.2 : 0.85;
}

struct Unplaced {
    Kind kind;
    PlanRun::TilePoint centre;
};

}

void PlanRun::placeBuildings()
{
    constexpr int cells = LayoutPlan::columns * LayoutPlan::rows;
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c)
            townCells[std::size_t(r * LayoutPlan::columns + c)] = cell(c, r) == 'B';
    }
    // 4-connected blocks, in the order of their first cell.
    std::vector<std::vector<PlanCell>> blocks;
    std::vector<bool> seen(cells, false);
    for (int i = 0; i < cells; ++i) {
        if (!townCells[std::size_t(i)] || seen[std::size_t(i)])
            continue;
        std::vector<PlanCell> block;
        std::vector<int> todo { i };
        seen[std::size_t(i)] = true;
        while (!todo.empty()) {
            int at = todo.back();
            todo.pop_back();
            PlanCell cell { at % LayoutPlan::columns, at / LayoutPlan::columns };
            block.push_back(cell);
            for (PlanCell step : { PlanCell { 1, 0 }, PlanCell { -1, 0 }, PlanCell { 0, 1 }, PlanCell { 0, -1 } }) {
                int c = cell.c + step.c;
                int r = cell.r + step.r;
                int next = r * LayoutPlan::columns + c;
                // next can fall outside the grid or wrap round to the neighbouring row, so c and r
                // are tested before it is used as an index.
                if (c >= 0 && r >= 0 && c < LayoutPlan::columns && r < LayoutPlan::rows && townCells[std::size_t(next)] && !seen[std::size_t(next)]) {
                    seen[std::size_t(next)] = true;
                    todo.push_back(next);
                }
            }
        }
        blocks.push_back(std::move(block));
    }

    // A world with a style of its own takes the buildings its plan lists, or else a single house
    // made from the style and the prompt (the name without a prompt).
    if (ownStyle()) {
        if (plan().buildings && !plan().buildings->empty())
            styleBuildings = *plan().buildings;
        else
            styleBuildings = { WorldBuild::styleBuilding(*spec.style, spec.prompt.value_or(spec.name)) };
    }

    std::vector<Unplaced> unplaced;
    for (const std::vector<PlanCell>& block : blocks) {
        std::vector<Kind> kinds;
        // A prop in the block or one cell off, corners included, leaves workingProps here, so
        // another block beside it cannot build it again. The kind kept is the one local() gives,
        // which may differ from the planned one.
        std::erase_if(workingProps, [&](const LayoutPlan::PlannedProp& prop) {
            std::optional<Kind> kind = fromRawValue<Kind>(prop.kind);
            if (!kind || !isBuildingKind(local(*kind)))
                return false;
            bool near = std::any_of(block.begin(), block.end(), [&](PlanCell cell) { return std::abs(std::int64_t(cell.c) - prop.c) <= 1 && std::abs(std::int64_t(cell.r) - prop.r) <= 1; });
            if (near)
                kinds.push_back(local(*kind));
            return near;
        });
        plannedTotal += int(kinds.size());

        std::vector<TilePoint> tiles;
        int sumC = 0;
        int sumR = 0;
        for (PlanCell cell : block) {
            sumC += cell.c;
            sumR += cell.r;
            // Start and end use the same rounding, so neighbouring cells meet without gap or
            // overlap: with 10 plan rows on 64 map rows, row 3 covers tiles 19 to 24 and row 4
            // begins at 25.
            for (int y = cell.r * map.rows / LayoutPlan::rows; y < (cell.r + 1) * map.rows / LayoutPlan::rows; ++y) {
                for (int x = cell.c * map.cols / LayoutPlan::columns; x < (cell.c + 1) * map.cols / LayoutPlan::columns; ++x) {
                    tiles.push_back({ x, y });
                }
            }
        }
        std::sort(tiles.begin(), tiles.end(), [](TilePoint a, TilePoint b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
        TilePoint centre = centreTile(sumC / int(block.size()), sumR / int(block.size()));

        int count = 0;
        int misses = 0;
        // Planned buildings come first and ignore both limits. A planned miss is erased from kinds
        // while count stays, so the next turn takes the following one and the loop ends. Such
        // misses also use up the block's allowance: after three of them no default building is
        // tried.
        while ((misses < maxMisses && count < maxBlockBuildings) || count < int(kinds.size())) {
            bool planned = count < int(kinds.size());
            Kind kind = planned ? kinds[std::size_t(count)] : defaultBuilding(buildingCount);
            BuildingArt building = buildingArt(kind, std::int64_t(rng.below(9999)) + 1);
            int rows = artRows(building.art.footY);
            double spacing = building.spacing * blockSpacingFactor(kind);
            auto found = std::find_if(tiles.begin(), tiles.end(), [&](TilePoint tile) {
                return fits(tile.x, tile.y, building.w, building.d, spacing, false, false, true)
                    && clearAbove(tile.x, tile.y, building.w, building.d, rows);
            });
            if (found != tiles.end()) {
                claim(found->x, found->y, building.w, building.d, spacing);
                claimAbove(found->x, found->y, building.w, building.d, rows);
                // The foot lies at the middle of the footprint. With 16-pixel tiles and x = 10, a
                // width of 3 gives 9 * 16 + 24 = 168, the centre of tile 10; a width of 4 gives
                // 160, its left edge.
                int left = found->x - building.w / 2;
                append(std::move(building.art), "building:" + std::string(rawValue(kind)), left * map.tile + building.w * map.tile * 0.5,
                    found->y * map.tile + 14);
                ++count;
                ++buildingCount;
                continue;
            }
            ++misses;
            if (planned) {
                unplaced.push_back({ kind, centre });
                kinds.erase(kinds.begin() + count);
            } else {
                // The count moves on after a miss as well, so the next try can be another kind: in
                // a city, a tower missed at 0 is followed by a townhouse at 1.
                ++buildingCount;
            }
        }
    }

    // These wait until the blocks are filled, so they take no room from a later block. The search
    // loosens in steps: near the block's centre with 0.8 of the spacing, then the whole map, then
    // the whole map at spacing 0.5.
    for (const Unplaced& building : unplaced) {
        BuildingArt art = buildingArt(building.kind, seed());
        int rows = artRows(art.art.footY);
        auto test = [&](int x, int y) { return fits(x, y, art.w, art.d, art.spacing * 0.8, true, false, true) && clearAbove(x, y, art.w, art.d, rows); };
        std::optional<TilePoint> spot = nearest(building.centre.x, building.centre.y, unplacedRadius, test);
        if (!spot)
            spot = nearest(building.centre.x, building.centre.y, wholeMap(), test);
        if (!spot) {
            spot = nearest(building.centre.x, building.centre.y, wholeMap(),
                [&](int x, int y) { return fits(x, y, art.w, art.d, 0.5, true, false, false) && clearAbove(x, y, art.w, art.d, rows); });
        }
        if (!spot) {
            missing.emplace_back(rawValue(building.kind));
            continue;
        }
        claim(spot->x, spot->y, art.w, art.d, art.spacing * 0.8);
        claimAbove(spot->x, spot->y, art.w, art.d, rows);
        int left = spot->x - art.w / 2;
        append(std::move(art.art), "building-unplaced:" + std::string(rawValue(building.kind)), left * map.tile + art.w * map.tile * 0.5,
            spot->y * map.tile + 14);
    }
}

}
