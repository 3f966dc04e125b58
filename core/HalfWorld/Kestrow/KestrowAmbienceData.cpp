/*
 * Turns the campus picture, depth and walk bytes into footpath cells, lamp positions and building
 * windows, and reads the building rectangles from JSON. The analysis fills one data object in a
 * fixed order: sizes are checked, paths found, lamps placed on the cleaned paths, and windows
 * searched within the building rectangles stored at the start. Window groups come from a generator
 * seeded by the building's name, so equal inputs give equal results.
 */
#include "core/HalfWorld/Kestrow/KestrowAmbienceData.h"

#include "core/HalfWorld/Foundation/Fnv1a.h"
#include "core/HalfWorld/Kestrow/CampusBuildings.h"
#include "platform/base/Log.h"
#include "platform/files/JsonFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr std::size_t maxBuildingsBytes = std::size_t(4) << 20;
constexpr int lampBlock = 16;
constexpr int slotSide = 6;
// Added on each side, so a building spanning x 200 to 300 is searched from 192 to 308.
constexpr double windowSearchGrowth = 0.08;

// 3R + 6G + B: the brightness the window and footpath tests compare.
int luma(const std::uint8_t* p) { return 3 * p[0] + 6 * p[1] + p[2]; }

// The luma weights add up to ten, so a pure grey passes from 118 (1180) to 232 (2320), while 233
// gives 2330 and fails.
bool footpathPixel(const KestrowAmbienceData::Inputs& in, std::size_t i)
{
    if (in.walk[i] == 0 || in.depth[i] != 0)
        return false;
    const std::uint8_t* p = in.pixels.data() + i * 4;
    int l = luma(p);
    int spread = std::max({ p[0], p[1], p[2] }) - std::min({ p[0], p[1], p[2] });
    return l >= 1180 && l <= 2329 && spread <= 30;
}

// Counts the footpath cells among the eight around a cell. Positions outside the grid count as
// none, so border cells have fewer chances to pass a threshold.
int neighbours(const std::vector<std::uint8_t>& path, int cols, int rows, int c, int r)
{
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int x = c + dx, y = r + dy;
            if ((dx || dy) && x >= 0 && y >= 0 && x < cols && y < rows && path[std::size_t(y) * cols + x])
                ++count;
        }
    }
    return count;
}

void findPaths(const KestrowAmbienceData::Inputs& in, KestrowAmbienceData& data)
{
    const int cols = data.cols, rows = data.rows;
    std::vector<std::uint8_t> raw(std::size_t(cols) * std::size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            int hits = 0;
            // Samples pixels 1 and 3 of the cell in both directions. The grid size is rounded
            // down, so 4 * c + 3 stays inside the picture.
            for (int sy : { 1, 3 })
                for (int sx : { 1, 3 })
                    hits += footpathPixel(in, std::size_t(4 * r + sy) * std::size_t(in.width) + std::size_t(4 * c + sx));
            raw[std::size_t(r) * cols + c] = hits >= 3;
        }
    }
    data.path = raw;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            std::size_t i = std::size_t(r) * cols + c;
            // Neighbours are counted in the untouched copy, so a removal never triggers another
            // and scan order doesn't matter. Of three cells in a row, both ends go and the middle
            // stays.
            if (raw[i] && neighbours(raw, cols, rows, c, r) < 2)
                data.path[i] = 0;
        }
    }
    for (std::size_t i = 0; i < data.path.size(); ++i) {
        if (data.path[i])
            data.pathCells.push_back(std::int32_t(i));
    }
}

void placeLamps(KestrowAmbienceData& data)
{
    const int cols = data.cols, rows = data.rows;
    for (int br = 0; br < rows; br += lampBlock) {
        for (int bc = 0; bc < cols; bc += lampBlock) {
            // The middle is that of a full block, even where the map edge cuts the block short; it
            // is only a distance reference and is never used as an index.
            const int mc = bc + 8, mr = br + 8;
            bool found = false;
            int best = 0, bestC = 0, bestR = 0;
            for (int r = br; r < std::min(rows, br + lampBlock); ++r) {
                for (int c = bc; c < std::min(cols, bc + lampBlock); ++c) {
                    if (!data.isPath(c, r) || neighbours(data.path, cols, rows, c, r) < 4)
                        continue;
                    int d = (c - mc) * (c - mc) + (r - mr) * (r - mr);
                    // The strict comparison keeps the first of equally near cells in row order.
                    // Cell (8, 8), the middle of the first block, puts its lamp at pixel (34, 34).
                    if (!found || d < best)
                        found = true, best = d, bestC = c, bestR = r;
                }
            }
            if (found)
                data.lamps.push_back({ double(4 * bestC + 2), double(4 * bestR + 2) });
        }
    }
}

// A linear congruential generator whose multiplication wraps modulo 2^64, which is well defined
// for unsigned integers.
struct Stepper {
    std::uint64_t state;
    std::uint64_t step() { return state = state * 6364136223846793005ull + 1442695040888963407ull; }
};

void findWindows(const KestrowAmbienceData::Inputs& in, KestrowAmbienceData& data)
{
    const int w = in.width, h = in.height;
    const std::size_t slotsPerRow = std::size_t(w / slotSide + 1);
    // One flag for each 6 x 6 pixel slot, shared by all buildings, so overlapping search areas
    // can't put two windows in one slot. The map is walked in name order, which settles who claims
    // a slot first.
    std::vector<bool> taken(slotsPerRow * std::size_t(h / slotSide + 1), false);
    for (const auto& [name, rect] : data.buildings) {
        if (rect.width * rect.height >= KestrowAmbienceData::windowlessArea)
            continue;
        const double gx = rect.width * windowSearchGrowth, gy = rect.height * windowSearchGrowth;
        // Whole parts, truncated; a rectangle far off the map leaves an empty range.
        auto whole = [](double v) { return clampToInt(std::trunc(v), -(1 << 30), 1 << 30); };
        // The margin of two pixels keeps the reads at p - 8 and p + 8 bytes, two pixels to each
        // side, within the same row.
        const int x0 = std::max(2, whole(rect.minX() - gx)), x1 = std::min(w - 3, whole(rect.maxX() + gx));
        const int y0 = std::max(2, whole(rect.minY() - gy)), y1 = std::min(h - 3, whole(rect.maxY() + gy));
        const double wanted = rect.width * rect.height / 900;
        // One window for each 900 square pixels, but at least 6: a 90 x 80 building aims for 8, a
        // 60 x 60 one for 6 rather than 4. The scan runs from the top and stops at the target,
        // leaving lower rows unvisited.
        const int target = std::max(6, whole(std::isfinite(wanted) ? wanted : 0));
        Stepper random { (fnv1a64(name) & 0x7ffffffeull) | 1 };
        int count = 0;
        for (int y = y0; y < y1 && count < target; ++y) {
            for (int x = x0; x < x1 && count < target; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
                const std::size_t slot = std::size_t(x / slotSide) + std::size_t(y / slotSide) * slotsPerRow;
                if (in.depth[i] == 0 || taken[slot])
                    continue;
                const std::uint8_t* p = in.pixels.data() + i * 4;
                int group = -1;
                if (p[0] > 190 && p[1] > 145 && p[2] <= 139 && p[0] - p[2] > 70) {
                    // The drawn value is unused, but the step advances the sequence; dropping it
                    // would change the draws of later dark pixels in this building.
                    random.step();
                    group = 0;
                } else {
                    const int l = luma(p), left = luma(p - 8), right = luma(p + 8);
                    // The pixel must be under about 70% of its darker side: with sides 900 and
                    // 1000 the limit is 630, so 600 passes and 640 fails. Both sides must be
                    // raised too, which rules out contrast against the ground.
                    if (l <= 949 && left >= 810 && right >= 810 && (l / 10) * 10 < 7 * std::min(left / 10, right / 10)
                        && in.depth[i - 2] != 0 && in.depth[i + 2] != 0) {
                        // Higher bits are used because the low bits of such a generator repeat in
                        // short cycles. A rejected draw leaves the slot free, so a later pixel in
                        // it may draw again.
                        std::uint64_t state = random.step();
                        if ((state >> 33) % 3 == 0)
                            group = int((state >> 40) % 3);
                    }
                }
                if (group < 0)
                    continue;
                data.windows.push_back({ Point { double(x), double(y) }, group });
                taken[slot] = true;
                ++count;
            }
        }
    }
}

}

KestrowAmbienceData KestrowAmbienceData::analyse(const Inputs& in, std::map<std::string, Rect> buildings)
{
    KestrowAmbienceData data;
    // Crowns and buildings are stored before the size checks, so they survive even when the
    // picture can't be analysed.
    data.crowns = in.crowns;
    data.buildings = std::move(buildings);
    if (in.width <= 0 || in.height <= 0)
        return data;
    const std::size_t n = std::size_t(in.width) * std::size_t(in.height);
    if (in.pixels.size() != 4 * n || in.depth.size() != n || in.walk.size() != n)
        return data;
    data.cols = in.width / cell;
    data.rows = in.height / cell;
    data.path.assign(std::size_t(data.cols) * std::size_t(data.rows), 0);
    if (data.cols > 0 && data.rows > 0) {
        findPaths(in, data);
        placeLamps(data);
    }
    findWindows(in, data);
    return data;
}

std::map<std::string, Rect> KestrowAmbienceData::readBuildings(const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "buildings.json";
    auto complain = [&](const std::string& what) {
        Log::topic("Kestrow ambience", what + "; no building windows.");
        return std::map<std::string, Rect> {};
    };
    auto root = JsonFile::readObject(file, maxBuildingsBytes);
    if (!root)
        return complain(root.error().message());
    auto list = CampusBuildings::decode(*root);
    if (!list)
        return complain(file.string() + ": " + list.error().message);
    std::map<std::string, Rect> rects;
    // The file gives centres, the rectangles need top-left corners: centre 100 with width 41
    // starts at 79.5, and dividing by 2.0 keeps that half pixel.
    for (const CampusBuilding& b : *list)
        rects[b.name] = Rect { b.x - b.w / 2.0, b.y - b.h / 2.0, double(b.w), double(b.h) };
    return rects;
}

}
