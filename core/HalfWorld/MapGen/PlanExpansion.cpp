/*
 * Turns a coarse layout plan of characters into the tile map of a generated world.
 * WorldMap::generate drives a PlanExpansion through twelve steps that share the map's tiles, sand
 * and cobble grids. Noise-shaped masks first become water, low ground, plateau and bridges;
 * cliffs, paving and shores are derived from those; then a spawn point is chosen, and stairs,
 * flattening and raising deal with ground that cannot be reached from it. The order is fixed,
 * because steps read the tiles, the water mask or the spawn left by earlier ones.
 */
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/MapGen/PlanMasks.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace dioravel {

namespace {

using PlanMasks::CellGrid;
using PlanMasks::PlanChars;
using PlanMasks::planCols;
using PlanMasks::planRows;
using PlanMasks::TileGrid;

constexpr std::uint64_t noiseSeedModulus = 9973;
// The offsets below are added to the noise seed so that separate decisions on one tile draw
// separate values; with equal offsets, gaps in beach sand and gaps in dirt paths would follow one
// pattern.
constexpr int plateauNoise = 50;
constexpr int kerbNoise = 5;
constexpr int dirtNoise = 6;
constexpr int beachNoise = 9;
constexpr int stairNoise = 17;
constexpr double dirtShare = 0.92;
constexpr double kerbShare = 0.75;
constexpr double beachShare = 0.92;
// Compared with the difference between a bridge's outermost tiles, so ten tiles in a row are
// already too many.
constexpr int unbridgedSpan = 9;
constexpr int connectionPasses = 12;
constexpr std::size_t smallestJoinedPlateau = 8;
constexpr std::size_t largestPocket = 60;
constexpr int plazaCells = 12;
constexpr int plazaReach = 3;
constexpr double stairColumnCost = 0.02;

bool oneOf(char ch, std::string_view set)
{
    return set.find(ch) != std::string_view::npos;
}

bool lowerTile(Tile tile)
{
    return tile == Tile::lower;
}
bool upperTile(Tile tile)
{
    return tile == Tile::upper;
}
bool bridgeTile(Tile tile)
{
    return tile == Tile::bridge;
}

bool dirtPathBiome(std::string_view biome)
{
    for (std::string_view dirt : { "desert", "beach", "swamp", "forest", "autumn", "volcanic", "mountain", "meadow", "fae", "blossom" }) {
        if (biome == dirt)
            return true;
    }
    return false;
}

// Expands a layout plan into a fresh generated map, one step after another; each step reads
// what the ones before it made.
class PlanExpansion {
public:
    PlanExpansion(WorldMap& map, const LayoutPlan& plan, const WorldSpec& spec)
        : map(map)
        , spec(spec)
        , chars(plan)
        , biome(plan.biome.value_or(""))
        , cols(map.cols)
        , rows(map.rows)
        , tile(map.tile)
        , faceRows(spec.faceRows())
        , noiseSeed(std::int64_t(spec.seed % noiseSeedModulus))
    {
        map.sand = grid(false);
        // Plateau cells after notch filling, and path cells that cross narrow water.
        plateau = PlanMasks::plateauCells(chars);
        crossing = PlanMasks::crossingCells(chars);
    }

    void layTiles();
    void trimBridges();
    void cutFaces();
    void dropNarrowPlateaus();
    void pave();
    void sandShores();
    void placeSpawn();
    void cutPathStairs();
    void joinPlateaus();
    void raisePockets();
    void findPlazaCentre();
    void blurSand();

private:
    using Region = WorldMap::Region;

    char charAt(int x, int y) const
    {
        PlanCell cell = map.exactCell(x, y);
        return chars(cell.c, cell.r);
    }
    // On a 96-column map cell 5 covers tiles 20 to 23, and (20 + 24) / 2 gives tile 22.
    PlanCell centreTile(int c, int r) const
    {
        return PlanCell { (c * cols / planCols + (c + 1) * cols / planCols) / 2, (r * rows / planRows + (r + 1) * rows / planRows) / 2 };
    }
    // False off the map, so neighbour tests can step past an edge without a check of their own.
    bool is(int x, int y, Tile kind) const { return map.contains(x, y) && map.tiles[std::size_t(y)][std::size_t(x)] == kind; }
    void setTile(int x, int y, Tile kind) { map.tiles[std::size_t(y)][std::size_t(x)] = kind; }
    bool raisedOrFace(int x, int y) const { return is(x, y, Tile::upper) || is(x, y, Tile::face); }
    template<typename T>
    TileGrid<T> grid(T value) const
    {
        return TileGrid<T>(std::size_t(rows), std::vector<T>(std::size_t(cols), value));
    }

    WorldMap& map;
    const WorldSpec& spec;
    const PlanChars chars;
    const std::string biome;
    const int cols;
    const int rows;
    const int tile;
    const int faceRows;
    const std::int64_t noiseSeed;
    CellGrid<bool> plateau {};
    CellGrid<bool> crossing {};
    // The water mask before bridges were trimmed.
    TileGrid<bool> water;
    // Set by placeSpawn and used as the starting point for reachability, so joinPlateaus and
    // raisePockets must run after it.
    int spawnColumn = 0;
    int spawnRow = 0;
};

}

// Scales by integer division, rounding down: with 96 columns, x = 95 gives 95 * 24 / 96 = 23. The
// min holds an x at or past cols in the last cell.
PlanCell WorldMap::exactCell(int x, int y) const
{
    return { std::min(x * planCols / cols, planCols - 1), std::min(y * planRows / rows, planRows - 1) };
}

void WorldMap::generate(const LayoutPlan& plan, const WorldSpec& spec)
{
    PlanExpansion expansion(*this, plan, spec);
    expansion.layTiles();
    expansion.trimBridges();
    expansion.cutFaces();
    expansion.dropNarrowPlateaus();
    expansion.pave();
    expansion.sandShores();
    expansion.placeSpawn();
    // Stairs have to be cut before joinPlateaus asks what is reachable, or a plateau that a path
    // already serves could get a second stair or be flattened.
    expansion.cutPathStairs();
    expansion.joinPlateaus();
    expansion.raisePockets();
    expansion.findPlazaCentre();
    expansion.blurSand();
}

namespace {

// Water, plateau and bridge masks from the plan, smoothed, then the tiles.
void PlanExpansion::layTiles()
{
    CellGrid<double> wetValue {};
    CellGrid<double> plateauValue {};
    for (int r = 0; r < planRows; ++r) {
        for (int c = 0; c < planCols; ++c) {
            // Crossing cells count as wet, so the water field carries on from bank to bank rather
            // than breaking at the path.
            wetValue[std::size_t(r)][std::size_t(c)] = chars.wet(c, r) || crossing[std::size_t(r)][std::size_t(c)];
            plateauValue[std::size_t(r)][std::size_t(c)] = plateau[std::size_t(r)][std::size_t(c)];
        }
    }
    water = grid(false);
    TileGrid<bool> raised = grid(false);
    TileGrid<bool> bridged = grid(false);
    TileGrid<bool> keepWater = grid(false);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            PlanCell cell = map.exactCell(x, y);
            char ch = chars(cell.c, cell.r);
            // These characters are kept out of the water mask whatever the noise says, so a
            // wavering shore cannot eat a path or plaza; r is the reverse and is marked as water
            // throughout.
            bool dryCell = oneOf(ch, "=+B*");
            water[std::size_t(y)][std::size_t(x)] = (PlanMasks::field(x, y, cols, rows, noiseSeed, wetValue) || ch == 'r') && !dryCell;
            bridged[std::size_t(y)][std::size_t(x)] = ch == '=' && crossing[std::size_t(cell.r)][std::size_t(cell.c)];
            // These cells take their height straight from the plan, so the noisy plateau edge is
            // not drawn through the middle of a plaza.
            raised[std::size_t(y)][std::size_t(x)] = oneOf(ch, "B*+")
                ? plateau[std::size_t(cell.r)][std::size_t(cell.c)]
                : PlanMasks::field(x, y, cols, rows, noiseSeed + plateauNoise, plateauValue);
            keepWater[std::size_t(y)][std::size_t(x)] = dryCell || ch == 'r';
        }
    }
    water = PlanMasks::smooth(water, &keepWater);
    raised = PlanMasks::smooth(raised, nullptr);

    // Tiles.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            bool wet = water[std::size_t(y)][std::size_t(x)];
            bool up = raised[std::size_t(y)][std::size_t(x)];
            setTile(x, y, wet ? Tile::water : up ? Tile::upper
                                                 : Tile::lower);
            // Paints over water or low ground, but a raised tile keeps what it has.
            if (bridged[std::size_t(y)][std::size_t(x)] && !up)
                setTile(x, y, Tile::bridge);
        }
    }
}

// Long crossings are not bridged; wide ones are trimmed to two tiles.
void PlanExpansion::trimBridges()
{
    for (const Region& region : map.regions(bridgeTile)) {
        int minX = cols, maxX = -1, minY = rows, maxY = -1;
        for (int index : region) {
            minX = std::min(minX, index % cols);
            maxX = std::max(maxX, index % cols);
            minY = std::min(minY, index / cols);
            maxY = std::max(maxY, index / cols);
        }
        // A region from column 10 to 19 spans 9 and is laid as plain low ground instead.
        if (std::max(maxX - minX, maxY - minY) >= unbridgedSpan) {
            for (int index : region)
                setTile(index % cols, index / cols, Tile::lower);
            continue;
        }
        int w = maxX - minX + 1;
        int h = maxY - minY + 1;
        if (std::min(w, h) < 3)
            continue;
        bool northSouth = w < h;
        // Columns 10 to 13 give middle 11, and offsets 0 and 1 keep columns 11 and 12.
        int middle = northSouth ? (minX + maxX) / 2 : (minY + maxY) / 2;
        for (int index : region) {
            int x = index % cols;
            int y = index / cols;
            int offset = (northSouth ? x : y) - middle;
            if (offset != 0 && offset != 1)
                setTile(x, y, water[std::size_t(y)][std::size_t(x)] ? Tile::water : Tile::lower);
        }
    }
}

// Cliff faces at the south end of every column run of plateau.
void PlanExpansion::cutFaces()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows;) {
            if (!is(x, y, Tile::upper)) {
                ++y;
                continue;
            }
            int y0 = y;
            while (y + 1 < rows && is(x, y + 1, Tile::upper))
                ++y;
            int y1 = y;
            y = y1 + 1;
            // A run that reaches the south border has no ground below it and stays all plateau.
            if (y1 == rows - 1)
                continue;
            // With faceRows = 2, a run over rows 5 to 10 keeps 5 to 8 as plateau and turns 9 and
            // 10 into face. A run shorter than four rows is lowered completely, so at least two
            // rows of top remain above a new wall.
            if (y1 - y0 + 1 >= faceRows + 2) {
                for (int f = y1 - faceRows + 1; f <= y1; ++f)
                    setTile(x, f, Tile::face);
            } else {
                for (int f = y0; f <= y1; ++f)
                    setTile(x, f, Tile::lower);
            }
        }
    }
}

// A plateau one tile wide goes with its wall.
void PlanExpansion::dropNarrowPlateaus()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (!is(x, y, Tile::face) || raisedOrFace(x - 1, y) || raisedOrFace(x + 1, y))
                continue;
            // Clears this face tile and the raised tiles north of it; face rows further south are
            // met later in the scan and tested on their own.
            for (int j = y; j >= 0 && raisedOrFace(x, j); --j)
                setTile(x, j, Tile::lower);
        }
    }
}

// Paving and sand.
void PlanExpansion::pave()
{
    const bool dirtPaths = !spec.snow && dirtPathBiome(biome);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            // Noise and smoothing have bent the masks, so a cell's character can fall on a tile
            // that is not land.
            if (!map.isLandAt(x, y))
                continue;
            char ch = charAt(x, y);
            if (ch == '+') {
                map.cobble[std::size_t(y)][std::size_t(x)] = true;
            } else if (ch == '=' && dirtPaths) {
                map.sand[std::size_t(y)][std::size_t(x)] = Noise::hash(x, y, noiseSeed + dirtNoise) < dirtShare;
            } else if (ch == '=') {
                // An edge tile has a neighbour that is neither path nor plaza. Only edge tiles may
                // miss their cobble, which frays the border and leaves the middle solid. The map
                // border does not count as an edge.
                bool edge = false;
                for (auto [nx, ny] : { std::pair { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } })
                    edge = edge || (map.contains(nx, ny) && !oneOf(charAt(nx, ny), "=+"));
                map.cobble[std::size_t(y)][std::size_t(x)] = !edge || Noise::hash(x, y, noiseSeed + kerbNoise) < kerbShare;
            } else if (ch == ':') {
                map.sand[std::size_t(y)][std::size_t(x)] = !spec.snow;
            }
        }
    }
}

// Beach sand along the water.
void PlanExpansion::sandShores()
{
    if (!spec.snow && (biome == "beach" || biome == "desert")) {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (!is(x, y, Tile::lower) || map.cobble[std::size_t(y)][std::size_t(x)])
                    continue;
                bool shore = false;
                for (int j = -2; j <= 2 && !shore; ++j) {
                    // The offsets form a diamond: five tiles wide at j = 0, three at j = 1, one at
                    // j = 2.
                    for (int i = std::abs(j) - 2; i <= 2 - std::abs(j); ++i)
                        shore = shore || is(x + i, y + j, Tile::water);
                }
                if (shore && Noise::hash(x, y, noiseSeed + beachNoise) < beachShare)
                    map.sand[std::size_t(y)][std::size_t(x)] = true;
            }
        }
    }
}

// Spawn and focus: the low tile nearest the first plaza, or below the middle.
void PlanExpansion::placeSpawn()
{
    PlanCell target { cols / 2, rows / 2 + 3 };
    for (int r = 0, found = 0; r < planRows && !found; ++r) {
        for (int c = 0; c < planCols && !found; ++c) {
            if (chars(c, r) == '+') {
                target = centreTile(c, r);
                found = 1;
            }
        }
    }
    spawnColumn = cols / 2;
    spawnRow = rows / 2;
    double best = 0;
    bool found = false;
    for (int index : map.biggestRegion(lowerTile)) {
        int x = index % cols;
        int y = index / cols;
        bool open = true;
        for (int j = -1; j <= 1 && open; ++j) {
            // Wants the full 3 x 3 block low, which also excludes the map's outermost tiles. If no
            // tile qualifies, the spawn stays at the map's middle.
            for (int i = -1; i <= 1 && open; ++i)
                open = is(x + i, y + j, Tile::lower);
        }
        double distance = std::hypot(x - target.c, y - target.r);
        if (open && (!found || distance < best)) {
            spawnColumn = x;
            spawnRow = y;
            best = distance;
            found = true;
        }
    }
    // With 16-pixel tiles, column 10 and row 20 put the spawn at 168, 328 and the focus at 168,
    // 288, above it.
    map.spawn = { double(spawnColumn * tile + 8), double(spawnRow * tile + 8) };
    map.focus = { double(spawnColumn * tile + 8), double(spawnRow * tile - 2 * tile) };
}

// Stairs where a path or plaza leaves a plateau southward.
void PlanExpansion::cutPathStairs()
{
    for (int r = 0; r + 1 < planRows; ++r) {
        for (int c = 0; c < planCols; ++c) {
            // The rows passed on reach from two above the cell to faceRows + 2 past its south
            // border, because smoothing and cliff cutting can shift the real edge away from the
            // plan's.
            if (plateau[std::size_t(r)][std::size_t(c)] && oneOf(chars(c, r), "=+") && !plateau[std::size_t(r + 1)][std::size_t(c)]
                && oneOf(chars(c, r + 1), "=+.:*"))
                map.cutStairs(c * cols / planCols, 2, r * rows / planRows - 2, (r + 1) * rows / planRows + faceRows + 2);
        }
    }
}

// Join the sizeable plateaus that cannot be reached, or flatten them.
void PlanExpansion::joinPlateaus()
{
    // Each pass deals with the largest plateau not yet reached, and reachability is computed
    // afresh because the previous pass changed tiles. The pass limit bounds the work.
    for (int pass = 0; pass < connectionPasses; ++pass) {
        std::vector<bool> reach = map.reachable(spawnColumn, spawnRow);
        const Region* unreached = nullptr;
        std::vector<Region> plateaus = map.regions(upperTile);
        for (const Region& region : plateaus) {
            bool reached = std::any_of(region.begin(), region.end(), [&](int index) { return reach[std::size_t(index)]; });
            if (!reached && (!unreached || region.size() > unreached->size()))
                unreached = &region;
        }
        if (!unreached || unreached->size() < smallestJoinedPlateau)
            break;
        std::vector<bool> inRegion(std::size_t(rows * cols), false);
        for (int index : *unreached)
            inRegion[std::size_t(index)] = true;

        std::optional<int> bestColumn;
        double bestScore = 0;
        for (int index : *unreached) {
            int x = index % cols;
            int y = index / cols;
            if (!is(x, y + 1, Tile::face))
                continue;
            int b = y + 1;
            while (is(x, b, Tile::face))
                ++b;
            // A stair needs two adjoining columns, each with this plateau on top, face below it
            // and low ground at the same foot row b. The test order matters: is() proves that b is
            // on the map before reach is indexed, and x + 1 < cols guards inRegion.
            bool candidate = is(x, b, Tile::lower) && reach[std::size_t(b * cols + x)] && is(x + 1, y + 1, Tile::face)
                && is(x + 1, b, Tile::lower) && x + 1 < cols && inRegion[std::size_t(y * cols + x + 1)];
            // Ten columns away from the spawn cost 0.2, so nearer spots are favoured, while the
            // hash keeps stairs from always lining up with it.
            double score = stairColumnCost * std::abs(x - spawnColumn) + Noise::hash(x, y, noiseSeed + stairNoise);
            if (candidate && (!bestColumn || score < bestScore)) {
                bestColumn = x;
                bestScore = score;
            }
        }
        if (bestColumn) {
            // Without the break, a refused cut could lead the next pass to pick the same plateau
            // and column again.
            if (!map.cutStairs(*bestColumn, 0, 0, rows - 1, &inRegion))
                break;
            continue;
        }
        for (int index : *unreached)
            setTile(index % cols, index / cols, Tile::lower);
        // Flattening strands the walls below the lost plateau: a face tile with nothing raised
        // above it starts a column of wall that is lowered too.
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (!is(x, y, Tile::face) || raisedOrFace(x, y - 1))
                    continue;
                for (int j = y; is(x, j, Tile::face); ++j)
                    setTile(x, j, Tile::lower);
            }
        }
    }
}

// Small unreachable hollows beside a plateau are raised.
void PlanExpansion::raisePockets()
{
    std::vector<bool> reach = map.reachable(spawnColumn, spawnRow);
    for (const Region& pocket : map.regions(lowerTile)) {
        if (pocket.size() >= largestPocket)
            continue;
        if (std::any_of(pocket.begin(), pocket.end(), [&](int index) { return reach[std::size_t(index)]; }))
            continue;
        // Only plateau tops count as neighbours, since raising a hollow beside them extends that
        // level; touching a face is not enough.
        bool besidePlateau = std::any_of(pocket.begin(), pocket.end(), [&](int index) {
            int x = index % cols;
            int y = index / cols;
            return is(x - 1, y, Tile::upper) || is(x + 1, y, Tile::upper) || is(x, y - 1, Tile::upper) || is(x, y + 1, Tile::upper);
        });
        if (besidePlateau) {
            for (int index : pocket)
                setTile(index % cols, index / cols, Tile::upper);
        }
    }
}

// The centre of a large temple, ruin or fae plaza.
void PlanExpansion::findPlazaCentre()
{
    if (biome == "eastTemple" || biome == "ruins" || biome == "fae") {
        int count = 0, sumC = 0, sumR = 0;
        for (int r = 0; r < planRows; ++r) {
            for (int c = 0; c < planCols; ++c) {
                if (chars(c, r) != '+')
                    continue;
                ++count;
                sumC += c;
                sumR += r;
            }
        }
        // The count test comes first and so also rules out dividing by zero. Twelve cells over
        // columns 10 to 13 and rows 6 to 8 average to 138 / 12 = 11 and 84 / 12 = 7. The average
        // cell has to be plaza itself, which turns away a ring with an open middle.
        if (count >= plazaCells && chars(sumC / count, sumR / count) == '+') {
            PlanCell centre = centreTile(sumC / count, sumR / count);
            bool clear = true;
            // Requires land across 7 x 7 tiles around the centre; otherwise plazaCentre is left
            // untouched.
            for (int j = -plazaReach; j <= plazaReach && clear; ++j) {
                for (int i = -plazaReach; i <= plazaReach && clear; ++i)
                    clear = map.isLandAt(centre.c + i, centre.r + j);
            }
            if (clear)
                map.plazaCentre = PixelPoint { centre.c * tile + 8, centre.r * tile + 8 };
        }
    }
}

// Sand blur: sand 1, open water 0.45, anything else 0, in a weighted 3 x 3 mean.
void PlanExpansion::blurSand()
{
    map.sandBlur = grid(0.0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            double sum = 0;
            double weights = 0;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    // Skipped neighbours add no weight either, so the border is averaged over
                    // fewer tiles instead of fading.
                    if (!map.contains(x + i, y + j))
                        continue;
                    double weight = i == 0 && j == 0 ? 2 : i == 0 || j == 0 ? 1
                                                                            : 0.6;
                    double value = map.sand[std::size_t(y + j)][std::size_t(x + i)] ? 1 : is(x + i, y + j, Tile::water) ? 0.45
                                                                                                                        : 0;
                    sum += weight * value;
                    weights += weight;
                }
            }
            // Weights total 8.4 away from the border, so a lone sand tile on dry ground gives
            // itself 2 / 8.4, about 0.24, and a side neighbour 0.12. The centre tile is always
            // counted, so weights is never zero.
            map.sandBlur[std::size_t(y)][std::size_t(x)] = sum / weights;
        }
    }
}

}

}
