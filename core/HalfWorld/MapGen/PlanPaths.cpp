/*
 * Joins the built features of a plan into one path network by cheapest routes. Each region of
 * blocks, plaza or landmark is reduced to one anchor cell; the anchor nearest the middle starts
 * the network, and the others are linked one at a time, nearest first. Each route is written into
 * the grid at once, so later searches can reuse it cheaply. The set of network keys is shared by
 * all steps and must be complete before stray fragments are judged against it.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <set>

namespace dioravel::PlanRepair {

namespace {

constexpr int cellCount = columns * rows;
constexpr PlanCell centre { 12, 8 };
constexpr std::size_t largestStray = 3;

using CellSet = std::set<int>;

PlanCell cellOf(int key)
{
    return { key % columns, key / columns };
}

// The cost of stepping onto a cell. Six path cells cost 0.9, less than one open cell, so routes
// would rather join an existing path than run beside it. Every cost is finite, even the 60 for
// blocks, so a search with at least one target always finds a way.
double entryCost(char32_t cell)
{
    switch (cell) {
    case U'=':
    case U'+':
        return 0.15;
    case U'.':
    case U':':
    case U'*':
        return 1;
    case U'#':
        return 2.5;
    case U'T':
    case U'r':
        return 3;
    case U'~':
        return 30;
    default:
        return 60;
    }
}

// The side-connected cells holding the character of `start`, in the order they leave the stack.
std::vector<int> gather(const PlanRows& cells, PlanCell start, std::vector<bool>& taken)
{
    // Cells are marked when pushed, not when popped, so none is stacked twice. `taken` is kept by
    // the caller between calls, which lets a scan of the grid meet each region once.
    char32_t kind = at(cells, start.c, start.r);
    std::vector<int> visits;
    std::vector<int> stack { cellKey(start.c, start.r) };
    taken[std::size_t(stack.back())] = true;
    while (!stack.empty()) {
        int key = stack.back();
        stack.pop_back();
        visits.push_back(key);
        PlanCell cell = cellOf(key);
        for (PlanCell side : sideSteps) {
            int c = cell.c + side.c;
            int r = cell.r + side.r;
            if (!inGrid(c, r) || at(cells, c, r) != kind || taken[std::size_t(cellKey(c, r))])
                continue;
            taken[std::size_t(cellKey(c, r))] = true;
            stack.push_back(cellKey(c, r));
        }
    }
    return visits;
}

// A block is approached from below: under columns 4 to 6 with lowest row 7, the anchor is (5, 8).
// A block reaching the last row has nothing below it and answers its first cell; plazas and
// landmarks answer a cell of their own.
PlanCell anchorOf(const PlanRows& cells, const std::vector<int>& region)
{
    PlanCell first = cellOf(region.front());
    if (at(cells, first.c, first.r) != U'B')
        return cellOf(region[region.size() / 2]);
    int lowest = 0;
    for (int key : region)
        lowest = std::max(lowest, cellOf(key).r);
    if (lowest + 1 >= rows)
        return first;
    std::vector<int> bottom;
    for (int key : region) {
        if (cellOf(key).r == lowest)
            bottom.push_back(cellOf(key).c);
    }
    std::sort(bottom.begin(), bottom.end());
    return { bottom[bottom.size() / 2], lowest + 1 };
}

std::vector<PlanCell> anchorsOf(const PlanRows& cells)
{
    std::vector<PlanCell> anchors;
    std::vector<bool> taken(cellCount, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            char32_t cell = at(cells, c, r);
            if ((cell == U'B' || cell == U'+' || cell == U'*') && !taken[std::size_t(cellKey(c, r))])
                anchors.push_back(anchorOf(cells, gather(cells, { c, r }, taken)));
        }
    }
    return anchors;
}

// Dijkstra over the plan cells from `start` to the nearest of `targets`; the route runs from the
// target reached back to the start. Ties go to the lowest cell index.
std::optional<std::vector<int>> route(const PlanRows& cells, PlanCell start, const CellSet& targets)
{
    constexpr double unreached = std::numeric_limits<double>::infinity();
    std::vector<double> distance(cellCount, unreached);
    std::vector<int> previous(cellCount, -1);
    std::vector<bool> finished(cellCount, false);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    int from = cellKey(start.c, start.r);
    distance[std::size_t(from)] = 0;
    open.push({ 0, from });
    while (!open.empty()) {
        auto [d, key] = open.top();
        open.pop();
        // A cell is pushed again whenever a cheaper way to it turns up; the outdated entries are
        // skipped here.
        if (finished[std::size_t(key)] || d > distance[std::size_t(key)])
            continue;
        finished[std::size_t(key)] = true;
        if (targets.contains(key)) {
            std::vector<int> path;
            for (int at = key; at != -1; at = previous[std::size_t(at)])
                path.push_back(at);
            return path;
        }
        PlanCell cell = cellOf(key);
        for (PlanCell side : sideSteps) {
            int c = cell.c + side.c;
            int r = cell.r + side.r;
            if (!inGrid(c, r))
                continue;
            int next = cellKey(c, r);
            // The cell entered is charged, so the kind of the start cell never matters.
            double through = d + entryCost(at(cells, c, r));
            if (through < distance[std::size_t(next)]) {
                distance[std::size_t(next)] = through;
                previous[std::size_t(next)] = key;
                open.push({ through, next });
            }
        }
    }
    return std::nullopt;
}

void addPath(PlanRows& cells, const std::vector<int>& path, CellSet& network)
{
    // Blocks, plazas and landmarks on the route keep their character but still join the network,
    // so later routes may end on them.
    for (int key : path) {
        PlanCell cell = cellOf(key);
        char32_t& kind = at(cells, cell.c, cell.r);
        if (kind == U'.' || kind == U':' || kind == U'#' || kind == U'T' || isWater(kind))
            kind = U'=';
        network.insert(key);
    }
}

double distanceTo(const CellSet& network, PlanCell from)
{
    double best = std::numeric_limits<double>::infinity();
    for (int key : network) {
        PlanCell cell = cellOf(key);
        best = std::min(best, std::hypot(cell.c - from.c, cell.r - from.r));
    }
    return best;
}

bool onEdge(PlanCell cell)
{
    return cell.c == 0 || cell.r == 0 || cell.c == columns - 1 || cell.r == rows - 1;
}

void linkToEdge(PlanRows& cells, CellSet& network)
{
    if (std::any_of(network.begin(), network.end(), [](int key) { return onEdge(cellOf(key)); }))
        return;
    // Only path or open ground on the edge can serve as an exit; if there is none, the network
    // stays without a link to the edge.
    CellSet targets;
    for (int key = 0; key < cellCount; ++key) {
        PlanCell cell = cellOf(key);
        char32_t kind = at(cells, cell.c, cell.r);
        if (onEdge(cell) && (kind == U'=' || kind == U'.' || kind == U':'))
            targets.insert(key);
    }
    if (targets.empty())
        return;
    // The first cell in reading order among those of the greatest row.
    int start = *network.begin();
    for (int key : network) {
        if (cellOf(key).r > cellOf(start).r)
            start = key;
    }
    // The search leaves from a single cell, but path costs only 0.15 a cell, so it can follow the
    // network cheaply before branching off.
    if (auto path = route(cells, cellOf(start), targets))
        addPath(cells, *path, network);
}

void clearStrays(PlanRows& cells, const CellSet& network)
{
    std::vector<bool> taken(cellCount, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (at(cells, c, r) != U'=' || taken[std::size_t(cellKey(c, r))])
                continue;
            std::vector<int> fragment = gather(cells, { c, r }, taken);
            // A fragment that adjoins a routed path cell is gathered together with it and so
            // counts as linked. Unlinked fragments of four or more cells are kept.
            bool linked = std::any_of(fragment.begin(), fragment.end(), [&](int key) { return network.contains(key); });
            if (fragment.size() > largestStray || linked)
                continue;
            for (int key : fragment)
                at(cells, cellOf(key).c, cellOf(key).r) = U'.';
        }
    }
}

}

void connectPaths(PlanRows& cells)
{
    std::vector<PlanCell> anchors = anchorsOf(cells);
    if (anchors.empty())
        return;
    auto fromCentre = [](PlanCell cell) { return std::hypot(cell.c - centre.c, cell.r - centre.r); };
    PlanCell hub = anchors.front();
    for (PlanCell anchor : anchors) {
        if (fromCentre(anchor) < fromCentre(hub))
            hub = anchor;
    }
    CellSet network { cellKey(hub.c, hub.r) };
    std::vector<PlanCell> pending;
    // Comparing cells rather than positions in the list also drops any other anchor that fell on
    // the hub's cell.
    std::copy_if(anchors.begin(), anchors.end(), std::back_inserter(pending), [&](PlanCell anchor) { return anchor != hub; });
    while (!pending.empty()) {
        // Distances are measured anew each round because the network has grown, and only the
        // nearest anchor is linked. One anchor leaves `pending` per round whether or not a route
        // is found, so the loop ends.
        std::vector<std::pair<double, PlanCell>> ordered;
        for (PlanCell anchor : pending)
            ordered.emplace_back(distanceTo(network, anchor), anchor);
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        PlanCell next = ordered.front().second;
        pending.clear();
        for (std::size_t i = 1; i < ordered.size(); ++i)
            pending.push_back(ordered[i].second);
        if (auto path = route(cells, next, network))
            addPath(cells, *path, network);
    }
    linkToEdge(cells, network);
    clearStrays(cells, network);
}

}
