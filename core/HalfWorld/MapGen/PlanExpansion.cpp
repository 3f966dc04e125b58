#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace dioravel {

namespace {

constexpr int planCols = LayoutPlan::columns;
constexpr int planRows = LayoutPlan::rows;
constexpr std::uint64_t noiseSeedModulus = 9973;
constexpr int plateauNoise = 50;
constexpr int kerbNoise = 5;
constexpr int dirtNoise = 6;
constexpr int beachNoise = 9;
constexpr int stairNoise = 17;
constexpr double dirtShare = 0.92;
constexpr double kerbShare = 0.75;
constexpr double beachShare = 0.92;
constexpr int longestCrossing = 3;
constexpr int unbridgedSpan = 9;
constexpr int connectionPasses = 12;
constexpr std::size_t smallestJoinedPlateau = 8;
constexpr std::size_t largestPocket = 60;
constexpr int plazaCells = 12;
constexpr int plazaReach = 3;
constexpr double stairColumnCost = 0.02;

template<typename T>
using CellGrid = std::array<std::array<T, planCols>, planRows>;
template<typename T>
using TileGrid = std::vector<std::vector<T>>;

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

// The plan read once, each row split once.
struct PlanChars {
    CellGrid<char> chars {};

    explicit PlanChars(const LayoutPlan& plan)
        : chars(plan.cells())
    {
    }
    char operator()(int c, int r) const
    {
        return chars[std::size_t(std::clamp(r, 0, planRows - 1))][std::size_t(std::clamp(c, 0, planCols - 1))];
    }
    bool wet(int c, int r) const { return oneOf((*this)(c, r), "~r"); }
};

CellGrid<bool> plateauCells(const PlanChars& plan)
{
    CellGrid<bool> plateau {};
    for (int r = 0; r < planRows; ++r) {
        for (int c = 0; c < planCols; ++c)
            plateau[std::size_t(r)][std::size_t(c)] = plan(c, r) == '#';
    }
    // Two notch-filling passes, each reading the cells as they stood before it.
    for (int pass = 0; pass < 2; ++pass) {
        CellGrid<bool> before = plateau;
        auto was = [&](int c, int r) { return c >= 0 && r >= 0 && c < planCols && r < planRows && before[std::size_t(r)][std::size_t(c)]; };
        for (int r = 0; r < planRows; ++r) {
            for (int c = 0; c < planCols; ++c) {
                if (was(c, r) || plan.wet(c, r))
                    continue;
                int sides = was(c, r - 1) + was(c, r + 1) + was(c - 1, r) + was(c + 1, r);
                if (sides >= 3)
                    plateau[std::size_t(r)][std::size_t(c)] = true;
            }
        }
    }
    return plateau;
}

// The cells from (c, r) to water along (dx, dy), counting the water's step, when only path lies
// between; water is looked for on the three cells across the walking direction.
std::optional<int> toWater(const PlanChars& plan, int c, int r, int dx, int dy)
{
    for (int k = 1; k <= longestCrossing; ++k) {
        int x = c + k * dx;
        int y = r + k * dy;
        for (int o = -1; o <= 1; ++o) {
            if (dx == 0 ? plan.wet(x + o, y) : plan.wet(x, y + o))
                return k;
        }
        if (plan(x, y) != '=')
            return std::nullopt;
    }
    return std::nullopt;
}

CellGrid<bool> crossingCells(const PlanChars& plan)
{
    CellGrid<bool> crossing {};
    for (int r = 0; r < planRows; ++r) {
        for (int c = 0; c < planCols; ++c) {
            if (plan(c, r) != '=')
                continue;
            for (auto [dx, dy] : { std::pair { 1, 0 }, std::pair { 0, 1 } }) {
                auto a = toWater(plan, c, r, -dx, -dy);
                auto b = toWater(plan, c, r, dx, dy);
                if (a && b && *a + *b - 1 <= longestCrossing)
                    crossing[std::size_t(r)][std::size_t(c)] = true;
            }
        }
    }
    return crossing;
}

// Whether a cell value interpolated at a tile centre and roughened by two octaves of value noise
// exceeds one half. The noise moves it by less than 0.33, so where the four cells around agree
// the noise is not looked up.
bool field(int x, int y, int cols, int rows, std::int64_t seed, const CellGrid<double>& value)
{
    double fx = 24 * ((x + 0.5) / cols) - 0.5;
    double fy = 16 * ((y + 0.5) / rows) - 0.5;
    double gx = std::floor(fx);
    double gy = std::floor(fy);
    auto c0 = std::size_t(std::clamp(int(gx), 0, planCols - 1));
    auto c1 = std::size_t(std::clamp(int(gx) + 1, 0, planCols - 1));
    auto r0 = std::size_t(std::clamp(int(gy), 0, planRows - 1));
    auto r1 = std::size_t(std::clamp(int(gy) + 1, 0, planRows - 1));
    double tx = fx - gx;
    double ty = fy - gy;
    double top = value[r0][c0] * (1 - tx) + value[r0][c1] * tx;
    double bottom = value[r1][c0] * (1 - tx) + value[r1][c1] * tx;
    double base = top * (1 - ty) + bottom * ty;
    if (base == 0 || base == 1)
        return base == 1;
    double coarse = Noise::value(x / 4.5, y / 4.5, seed);
    double fine = Noise::value(x / 1.7, y / 1.7, seed + 1);
    return base + 0.5 * (coarse - 0.5) + 0.16 * (fine - 0.5) > 0.5;
}

// One majority pass over the 3 x 3 squares, edges clamped; tiles whose `keep` is set stay.
TileGrid<bool> smooth(const TileGrid<bool>& mask, const TileGrid<bool>* keep)
{
    int rows = int(mask.size());
    int cols = rows ? int(mask[0].size()) : 0;
    TileGrid<bool> out = mask;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (keep && (*keep)[std::size_t(y)][std::size_t(x)])
                continue;
            int count = 0;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i)
                    count += mask[std::size_t(std::clamp(y + j, 0, rows - 1))][std::size_t(std::clamp(x + i, 0, cols - 1))];
            }
            if (count >= 6)
                out[std::size_t(y)][std::size_t(x)] = true;
            else if (count < 4)
                out[std::size_t(y)][std::size_t(x)] = false;
        }
    }
    return out;
}

bool dirtPathBiome(std::string_view biome)
{
    for (std::string_view dirt : { "desert", "beach", "swamp", "forest", "autumn", "volcanic", "mountain", "meadow", "fae", "blossom" }) {
        if (biome == dirt)
            return true;
    }
    return false;
}

}

PlanCell WorldMap::exactCell(int x, int y) const
{
    return { std::min(x * planCols / cols, planCols - 1), std::min(y * planRows / rows, planRows - 1) };
}

void WorldMap::generate(const LayoutPlan& plan, const WorldSpec& spec)
{
    const PlanChars chars(plan);
    const std::string biome = plan.biome.value_or("");
    const int faceRows = spec.faceRows();
    const auto noiseSeed = std::int64_t(spec.seed % noiseSeedModulus);
    auto charAt = [&](int x, int y) {
        PlanCell cell = exactCell(x, y);
        return chars(cell.c, cell.r);
    };
    auto centreTile = [&](int c, int r) {
        return PlanCell { (c * cols / planCols + (c + 1) * cols / planCols) / 2, (r * rows / planRows + (r + 1) * rows / planRows) / 2 };
    };
    auto is = [&](int x, int y, Tile kind) { return contains(x, y) && tiles[std::size_t(y)][std::size_t(x)] == kind; };
    auto setTile = [&](int x, int y, Tile kind) { tiles[std::size_t(y)][std::size_t(x)] = kind; };
    auto grid = [&](auto value) { return TileGrid<decltype(value)>(std::size_t(rows), std::vector<decltype(value)>(std::size_t(cols), value)); };

    // 1-2. Plateau cells after notch filling, and path cells that cross narrow water.
    sand = grid(false);
    const CellGrid<bool> plateau = plateauCells(chars);
    const CellGrid<bool> crossing = crossingCells(chars);

    // 3-4. Tile masks, then smoothed.
    CellGrid<double> wetValue {};
    CellGrid<double> plateauValue {};
    for (int r = 0; r < planRows; ++r) {
        for (int c = 0; c < planCols; ++c) {
            wetValue[std::size_t(r)][std::size_t(c)] = chars.wet(c, r) || crossing[std::size_t(r)][std::size_t(c)];
            plateauValue[std::size_t(r)][std::size_t(c)] = plateau[std::size_t(r)][std::size_t(c)];
        }
    }
    TileGrid<bool> water = grid(false);
    TileGrid<bool> raised = grid(false);
    TileGrid<bool> bridged = grid(false);
    TileGrid<bool> keepWater = grid(false);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            PlanCell cell = exactCell(x, y);
            char ch = chars(cell.c, cell.r);
            bool dryCell = oneOf(ch, "=+B*");
            water[std::size_t(y)][std::size_t(x)] = (field(x, y, cols, rows, noiseSeed, wetValue) || ch == 'r') && !dryCell;
            bridged[std::size_t(y)][std::size_t(x)] = ch == '=' && crossing[std::size_t(cell.r)][std::size_t(cell.c)];
            raised[std::size_t(y)][std::size_t(x)] = oneOf(ch, "B*+")
                ? plateau[std::size_t(cell.r)][std::size_t(cell.c)]
                : field(x, y, cols, rows, noiseSeed + plateauNoise, plateauValue);
            keepWater[std::size_t(y)][std::size_t(x)] = dryCell || ch == 'r';
        }
    }
    water = smooth(water, &keepWater);
    raised = smooth(raised, nullptr);

    // 5. Tiles.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            bool wet = water[std::size_t(y)][std::size_t(x)];
            bool up = raised[std::size_t(y)][std::size_t(x)];
            setTile(x, y, wet ? Tile::water : up ? Tile::upper : Tile::lower);
            if (bridged[std::size_t(y)][std::size_t(x)] && !up)
                setTile(x, y, Tile::bridge);
        }
    }

    // 6. Long crossings are not bridged; wide ones are trimmed to two tiles.
    for (const Region& region : regions(bridgeTile)) {
        int minX = cols, maxX = -1, minY = rows, maxY = -1;
        for (int index : region) {
            minX = std::min(minX, index % cols);
            maxX = std::max(maxX, index % cols);
            minY = std::min(minY, index / cols);
            maxY = std::max(maxY, index / cols);
        }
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
        int middle = northSouth ? (minX + maxX) / 2 : (minY + maxY) / 2;
        for (int index : region) {
            int x = index % cols;
            int y = index / cols;
            int offset = (northSouth ? x : y) - middle;
            if (offset != 0 && offset != 1)
                setTile(x, y, water[std::size_t(y)][std::size_t(x)] ? Tile::water : Tile::lower);
        }
    }

    // 7. Cliff faces at the south end of every column run of plateau.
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
            if (y1 == rows - 1)
                continue;
            if (y1 - y0 + 1 >= faceRows + 2) {
                for (int f = y1 - faceRows + 1; f <= y1; ++f)
                    setTile(x, f, Tile::face);
            } else {
                for (int f = y0; f <= y1; ++f)
                    setTile(x, f, Tile::lower);
            }
        }
    }

    // 8. A plateau one tile wide goes with its wall.
    auto raisedOrFace = [&](int x, int y) { return is(x, y, Tile::upper) || is(x, y, Tile::face); };
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (!is(x, y, Tile::face) || raisedOrFace(x - 1, y) || raisedOrFace(x + 1, y))
                continue;
            for (int j = y; j >= 0 && raisedOrFace(x, j); --j)
                setTile(x, j, Tile::lower);
        }
    }

    // 9. Paving and sand.
    const bool dirtPaths = !spec.snow && dirtPathBiome(biome);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (!isLandAt(x, y))
                continue;
            char ch = charAt(x, y);
            if (ch == '+') {
                cobble[std::size_t(y)][std::size_t(x)] = true;
            } else if (ch == '=' && dirtPaths) {
                sand[std::size_t(y)][std::size_t(x)] = Noise::hash(x, y, noiseSeed + dirtNoise) < dirtShare;
            } else if (ch == '=') {
                bool edge = false;
                for (auto [nx, ny] : { std::pair { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } })
                    edge = edge || (contains(nx, ny) && !oneOf(charAt(nx, ny), "=+"));
                cobble[std::size_t(y)][std::size_t(x)] = !edge || Noise::hash(x, y, noiseSeed + kerbNoise) < kerbShare;
            } else if (ch == ':') {
                sand[std::size_t(y)][std::size_t(x)] = !spec.snow;
            }
        }
    }

    // 10. Beach sand along the water.
    if (!spec.snow && (biome == "beach" || biome == "desert")) {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (!is(x, y, Tile::lower) || cobble[std::size_t(y)][std::size_t(x)])
                    continue;
                bool shore = false;
                for (int j = -2; j <= 2 && !shore; ++j) {
                    for (int i = std::abs(j) - 2; i <= 2 - std::abs(j); ++i)
                        shore = shore || is(x + i, y + j, Tile::water);
                }
                if (shore && Noise::hash(x, y, noiseSeed + beachNoise) < beachShare)
                    sand[std::size_t(y)][std::size_t(x)] = true;
            }
        }
    }

    // 11. Spawn and focus: the low tile nearest the first plaza, or below the middle.
    PlanCell target { cols / 2, rows / 2 + 3 };
    for (int r = 0, found = 0; r < planRows && !found; ++r) {
        for (int c = 0; c < planCols && !found; ++c) {
            if (chars(c, r) == '+') {
                target = centreTile(c, r);
                found = 1;
            }
        }
    }
    int sx = cols / 2;
    int sy = rows / 2;
    double best = 0;
    bool found = false;
    for (int index : biggestRegion(lowerTile)) {
        int x = index % cols;
        int y = index / cols;
        bool open = true;
        for (int j = -1; j <= 1 && open; ++j) {
            for (int i = -1; i <= 1 && open; ++i)
                open = is(x + i, y + j, Tile::lower);
        }
        double distance = std::hypot(x - target.c, y - target.r);
        if (open && (!found || distance < best)) {
            sx = x;
            sy = y;
            best = distance;
            found = true;
        }
    }
    spawn = { double(sx * tile + 8), double(sy * tile + 8) };
    focus = { double(sx * tile + 8), double(sy * tile - 2 * tile) };

    // 12. Stairs where a path or plaza leaves a plateau southward.
    for (int r = 0; r + 1 < planRows; ++r) {
        for (int c = 0; c < planCols; ++c) {
            if (plateau[std::size_t(r)][std::size_t(c)] && oneOf(chars(c, r), "=+") && !plateau[std::size_t(r + 1)][std::size_t(c)]
                && oneOf(chars(c, r + 1), "=+.:*"))
                cutStairs(c * cols / planCols, 2, r * rows / planRows - 2, (r + 1) * rows / planRows + faceRows + 2);
        }
    }

    // 13. Join the sizeable plateaus that cannot be reached, or flatten them.
    for (int pass = 0; pass < connectionPasses; ++pass) {
        std::vector<bool> reach = reachable(sx, sy);
        const Region* unreached = nullptr;
        std::vector<Region> plateaus = regions(upperTile);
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
            bool candidate = is(x, b, Tile::lower) && reach[std::size_t(b * cols + x)] && is(x + 1, y + 1, Tile::face)
                && is(x + 1, b, Tile::lower) && x + 1 < cols && inRegion[std::size_t(y * cols + x + 1)];
            double score = stairColumnCost * std::abs(x - sx) + Noise::hash(x, y, noiseSeed + stairNoise);
            if (candidate && (!bestColumn || score < bestScore)) {
                bestColumn = x;
                bestScore = score;
            }
        }
        if (bestColumn) {
            if (!cutStairs(*bestColumn, 0, 0, rows - 1, &inRegion))
                break;
            continue;
        }
        for (int index : *unreached)
            setTile(index % cols, index / cols, Tile::lower);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (!is(x, y, Tile::face) || raisedOrFace(x, y - 1))
                    continue;
                for (int j = y; is(x, j, Tile::face); ++j)
                    setTile(x, j, Tile::lower);
            }
        }
    }

    // 14. Small unreachable hollows beside a plateau are raised.
    std::vector<bool> reach = reachable(sx, sy);
    for (const Region& pocket : regions(lowerTile)) {
        if (pocket.size() >= largestPocket)
            continue;
        if (std::any_of(pocket.begin(), pocket.end(), [&](int index) { return reach[std::size_t(index)]; }))
            continue;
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

    // 15. The centre of a large temple, ruin or fae plaza.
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
        if (count >= plazaCells && chars(sumC / count, sumR / count) == '+') {
            PlanCell centre = centreTile(sumC / count, sumR / count);
            bool clear = true;
            for (int j = -plazaReach; j <= plazaReach && clear; ++j) {
                for (int i = -plazaReach; i <= plazaReach && clear; ++i)
                    clear = isLandAt(centre.c + i, centre.r + j);
            }
            if (clear)
                plazaCentre = PixelPoint { centre.c * tile + 8, centre.r * tile + 8 };
        }
    }

    // 16. Sand blur: sand 1, open water 0.45, anything else 0, in a weighted 3 x 3 mean.
    sandBlur = grid(0.0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            double sum = 0;
            double weights = 0;
            for (int j = -1; j <= 1; ++j) {
                for (int i = -1; i <= 1; ++i) {
                    if (!contains(x + i, y + j))
                        continue;
                    double weight = i == 0 && j == 0 ? 2 : i == 0 || j == 0 ? 1 : 0.6;
                    double value = sand[std::size_t(y + j)][std::size_t(x + i)] ? 1 : is(x + i, y + j, Tile::water) ? 0.45 : 0;
                    sum += weight * value;
                    weights += weight;
                }
            }
            sandBlur[std::size_t(y)][std::size_t(x)] = sum / weights;
        }
    }
}

}
