/*
 * Puts lamps and avenue trees beside the paving of a planned world, then scatters rocks, bushes,
 * plants and barrels over free ground. The lamp pass scans the map row by row and uses the town
 * test to choose between a lamp and trees. The scatter calls share one shuffled list of spots and
 * test each spot again before using it. Both passes claim tiles and draw from the run's generator,
 * so changing the order of calls or draws changes what is placed afterwards.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/Library/PlaceholderArt.h"
#include "core/HalfWorld/Placement/PlanRun.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/Props.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

constexpr int townReach = 3; // plan cells
constexpr double avenueSpacing = 2.2;
// Counts paving tiles that pass the row test inside towns, not lamps that were placed.
constexpr int lampEvery = 7;
constexpr int avenueEvery = 3;

bool among(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

}

bool PlanRun::pathEdge(int x, int y) const
{
    return ground(x, y) && !map.isCobble(x, y);
}

bool PlanRun::inTown(int x, int y) const
{
    PlanCell cell = map.exactCell(x, y);
    for (int dy = -townReach; dy <= townReach; ++dy) {
        for (int dx = -townReach; dx <= townReach; ++dx) {
            int c = cell.c + dx;
            int r = cell.r + dy;
            // The bounds come before the lookup because the index is row times columns plus
            // column: a column of -1 would otherwise read the end of the row above.
            if (c >= 0 && r >= 0 && c < LayoutPlan::columns && r < LayoutPlan::rows && townCells[std::size_t(r * LayoutPlan::columns + c)])
                return true;
        }
    }
    return false;
}

bool PlanRun::lampSpot(int x, int y) const
{
    if (!ground(x, y) || map.isCobble(x, y))
        return false;
    for (const Circle& circle : circles) {
        // The larger of the two distances wins: a circle of radius 1.3 still keeps a lamp 2.5
        // tiles away, and one of radius 4 keeps it 4 tiles away.
        if (std::hypot(circle.x - (x + 0.5), circle.y - y) < std::max(lampSpacing, circle.radius))
            return false;
    }
    constexpr std::array<TilePoint, 4> sides { { { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } } };
    for (TilePoint side : sides) {
        int c = x + side.x;
        int r = y + side.y;
        if (map.isCobble(c, r) || map.tileAt(c, r) == Tile::bridge)
            return true;
    }
    return false;
}

bool PlanRun::wildFirst(TilePoint a, TilePoint b) const
{
    auto wild = [&](TilePoint tile) {
        if (!spec.plan)
            return false;
        PlanCell cell = map.exactCell(tile.x, tile.y);
        char character = this->cell(cell.c, cell.r);
        return character == 'T' || character == ':';
    };
    // True only when a is wild and b is not, so two tiles of the same sort compare as equal, which
    // a sort needs from its comparison.
    return wild(a) && !wild(b);
}

// Lists the free ground inside the outermost ring of tiles. The list is a snapshot of the first
// scatter call and is shuffled once, so later calls walk the same order.
void PlanRun::makeScatterSpots()
{
    std::vector<TilePoint> spots;
    for (int y = 1; y <= map.rows - 2; ++y) {
        for (int x = 1; x <= map.cols - 2; ++x) {
            if (ground(x, y))
                spots.push_back({ x, y });
        }
    }
    rng.shuffle(spots);
    m_scatterSpots = std::move(spots);
}

bool PlanRun::scatterTakes(TilePoint spot, double spacing, bool paved) const
{
    // Ground is tested again because tiles may have been claimed since the list was made, by this
    // scatter or by an earlier one.
    if (!ground(spot.x, spot.y) || (!paved && map.isCobble(spot.x, spot.y)))
        return false;
    return clearOfCircles(spot.x + 0.5, spot.y, spacing);
}

void PlanRun::placeLampLines()
{
    // Needs the final building count, so the buildings must be placed before this pass runs.
    bool townWorld = buildingCount >= 3 && among(biome, { "town", "city", "snow", "eastTemple" });
    bool avenues = !customTree && !among(biome, { "desert", "volcanic", "beach", "city" });
    if (!townWorld && !avenues)
        return;
    int lamps = 0;
    int avenueStretches = 0;
    for (int y = 1; y <= map.rows - 2; ++y) {
        for (int x = 1; x <= map.cols - 2; ++x) {
            // Only the middle of three paving tiles in a row counts. A row of five gives three
            // such tiles, and a vertical path one tile wide gives none.
            if (!map.isCobble(x - 1, y) || !map.isCobble(x, y) || !map.isCobble(x + 1, y))
                continue;
            if (inTown(x, y)) {
                if (!townWorld)
                    continue;
                // The counter goes up before the other tests, so tiles 7, 14, 21 and so on are the
                // candidates. When tile 7 has no room below it, no lamp is tried until tile 14.
                if (++lamps % lampEvery != 0 || !pathEdge(x, y + 1) || !fits(x, y + 1, 1, 1, lampSpacing, false, false, false))
                    continue;
                claim(x, y + 1, 1, 1, lampSpacing);
                auto kind = judgement.eastern ? WorldSpec::Feature::Kind::lantern : WorldSpec::Feature::Kind::streetlamp;
                append(Features::art(kind, seed(), paint), "lamp-line", x * map.tile + 8, (y + 1) * map.tile + 14);
            } else if (avenues) {
                if (++avenueStretches % avenueEvery != 0)
                    continue;
                // The tiles above and below the path are tested separately, and the first claim
                // already counts when the second is tested.
                for (int offset : { -1, 1 }) {
                    int ty = y + offset;
                    if (!pathEdge(x, ty) || !fits(x, ty, 1, 1, avenueSpacing, false, false, false))
                        continue;
                    claim(x, ty, 1, 1, avenueSpacing);
                    int s = seed();
                    append(PlanPlacer::treeArt(biome, spec, s, 0.85, paint)(), "avenue", x * map.tile + 8, ty * map.tile + 12);
                }
            }
        }
    }
}

void PlanRun::placeScatter()
{
    LibraryPicker::Context context = LibraryPicker::context(spec, biome);
    scatter(
        among(biome, { "desert", "mountain", "volcanic" }) ? 6 : 3, 2.4, false, [&] {
            // Drawn before the art seed and even when library art is used, so the number of draws
            // does not depend on what the library holds.
            bool big = rng.boolean();
            return LibraryPicker::art(LibraryPicker::Role::rock, context, seed()).value_or(Props::rock(big, paint));
        },
        10);
    if (!among(biome, { "city", "desert", "volcanic" })) {
        scatter(
            among(biome, { "swamp", "forest" }) ? 7 : 4, 2.2, false, [&] {
                int s = seed();
                return LibraryPicker::art(LibraryPicker::Role::bush, context, s).value_or(spec.snow ? Props::berryBush(s, paint) : Props::bush(s, paint));
            },
            8);
    }
    if (biome == "desert") {
        scatter(
            4, 2.6, false, [&] {
                int s = seed();
                return LibraryPicker::art(LibraryPicker::Role::tree, context, s).value_or(s % 3 == 0 ? Features::pricklyPear(s, paint) : Features::cactus(s, paint));
            },
            14);
    }
    // With an empty library the pass is skipped, since it would claim spots for the empty fallback
    // picture.
    if (biome != "city" && !AssetLibrary::shared()->all().empty()) {
        scatter(
            LibraryPicker::floraCount(context), 1.3, false, [&] {
                return LibraryPicker::art(LibraryPicker::Role::plant, context, seed()).value_or(CustomPropStore::empty());
            },
            10);
    }
    // The one scatter here that may use paving. A single building gets one piece, two or more get
    // two.
    if (buildingCount > 0 && among(biome, { "town", "city", "snow", "beach" }))
        scatter(
            std::min(2, buildingCount), 1.4, true, [&] { return rng.boolean() ? Props::barrel(paint) : Props::crate(paint); }, 14);
}

}
