/*
 * Edits the water of a character-grid plan in place: it lays bridges, carves a winding stream,
 * lengthens rivers that stop inside the grid and fills short water gaps between '=' cells. bridge
 * and closeFords both measure water with waterRun and then write '=' over it. Cells marked 'B'
 * keep their mark throughout, and a river passes through '=' without erasing it.
 */
#include "core/HalfWorld/MapGen/PlanRepair.h"

#include <algorithm>
#include <cstdlib>

namespace dioravel::PlanRepair {

namespace {

constexpr int bridgeReachRows = 4;
constexpr int bridgeReachColumns = 5;
// Spans leave out the cell the search stands on, so 1 to 5 here means two to six water cells in a
// row.
constexpr int shortestSpan = 1;
constexpr int longestSpan = 5;
constexpr int downCost = 3;
constexpr PlanCell across { 1, 0 };
constexpr PlanCell down { 0, 1 };

constexpr int streamLeast = 2;
constexpr int streamMost = columns - 3;

constexpr int riverSteps = 39;
// Right, left, below, above, below right, below left, above right, above left.
constexpr PlanCell riverNeighbours[8] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { -1, 1 }, { 1, -1 }, { -1, -1 } };

constexpr int longestFord = 3;

// The water cells that follow (c, r) in a direction, and whether a cell inside the grid ends them.
struct Run {
    int length = 0;
    bool banked = false;
};

// Counting starts one step past (c, r), so the start cell is not included, and a run that leaves
// the grid returns with banked still false. The step must not be {0, 0}, or the loop would never
// leave a water cell.
Run waterRun(const PlanRows& cells, int c, int r, PlanCell step)
{
    Run run;
    for (int x = c + step.c, y = r + step.r;; x += step.c, y += step.r) {
        if (!inGrid(x, y))
            return run;
        if (!isWater(at(cells, x, y))) {
            run.banked = true;
            return run;
        }
        ++run.length;
    }
}

struct Crossing {
    PlanCell nearBank;
    PlanCell step;
    int span = 0;
    int cost = 0;
};

// An end is an inner 'r' cell with exactly one 'r' among its eight neighbours and no '~' at its
// sides; direction then points away from that neighbour. Direction may be overwritten even when
// the result is false.
bool isRiverEnd(const PlanRows& cells, int c, int r, PlanCell& direction)
{
    if (at(cells, c, r) != U'r' || c == 0 || r == 0 || c == columns - 1 || r == rows - 1)
        return false;
    int neighbours = 0;
    for (PlanCell n : riverNeighbours) {
        if (inGrid(c + n.c, r + n.r) && at(cells, c + n.c, r + n.r) == U'r') {
            ++neighbours;
            direction = { -n.c, -n.r };
        }
    }
    if (neighbours != 1)
        return false;
    return std::none_of(std::begin(sideSteps), std::end(sideSteps), [&](PlanCell s) { return at(cells, c + s.c, r + s.r) == U'~'; });
}

bool stopsRiver(char32_t cell)
{
    return cell == U'~' || cell == U'r' || cell == U'B' || cell == U'*' || cell == U'+';
}

}

std::optional<PlanCell> bridge(PlanRows& cells, PlanCell near)
{
    std::optional<Crossing> best;
    for (int dy = -bridgeReachRows; dy <= bridgeReachRows; ++dy) {
        for (int dx = -bridgeReachColumns; dx <= bridgeReachColumns; ++dx) {
            int c = near.c + dx;
            int r = near.r + dy;
            if (!inGrid(c, r) || !isWater(at(cells, c, r)))
                continue;
            for (PlanCell step : { across, down }) {
                Run back = waterRun(cells, c, r, { -step.c, -step.r });
                Run forward = waterRun(cells, c, r, step);
                int span = back.length + forward.length;
                if (!back.banked || !forward.banked || span < shortestSpan || span > longestSpan)
                    continue;
                int cost = span + std::abs(dx) + std::abs(dy) + (step == down ? downCost : 0);
                // The strict comparison keeps the first of equal crossings, and across is tried
                // before down. At one cell a span of 2 down costs 2 + 3 = 5 and so does not
                // displace a span of 5 across.
                if (!best || cost < best->cost)
                    best = Crossing { { c - (back.length + 1) * step.c, r - (back.length + 1) * step.r }, step, span, cost };
            }
        }
    }
    if (!best)
        return std::nullopt;
    // The walk covers span + 1 water cells and both banks. With water in columns 4 to 6 the span
    // is 2, so five cells from column 3 to 7 are marked and the returned middle is column 5.
    for (int i = 0; i < best->span + 3; ++i) {
        char32_t& cell = at(cells, best->nearBank.c + i * best->step.c, best->nearBank.r + i * best->step.r);
        if (cell != U'B')
            cell = U'=';
    }
    int middle = (best->span + 3) / 2;
    return PlanCell { best->nearBank.c + middle * best->step.c, best->nearBank.r + middle * best->step.r };
}

void stream(PlanRows& cells, int column)
{
    auto cut = [&](int x, int y) {
        if (at(cells, x, y) != U'B')
            at(cells, x, y) = U'r';
    };
    int x = std::clamp(column, streamLeast, streamMost);
    for (int y = 0; y < rows; ++y) {
        cut(x, y);
        if (y % 4 == 3) {
            // Both the old and the new column are cut in a shifting row, so the stream stays
            // joined side to side. From column 10 it moves to 11 in row 3 and back to 10 in row 7.
            x = std::clamp(x + (y % 8 == 3 ? 1 : -1), streamLeast, streamMost);
            cut(x, y);
        }
    }
}

void continueRivers(PlanRows& cells)
{
    struct End {
        PlanCell cell;
        PlanCell direction;
    };
    // All ends are gathered before any river grows, so freshly drawn cells are not mistaken for
    // ends.
    std::vector<End> ends;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            PlanCell direction;
            if (isRiverEnd(cells, c, r, direction))
                ends.push_back({ { c, r }, direction });
        }
    }
    for (const End& end : ends) {
        int x = end.cell.c;
        int y = end.cell.r;
        bool diagonal = end.direction.c != 0 && end.direction.r != 0;
        for (int k = 1; k <= riverSteps; ++k) {
            x += end.direction.c;
            // A diagonal river moves down or up only on odd steps, which gives two columns for
            // each row.
            if (!(diagonal && k % 2 == 0))
                y += end.direction.r;
            if (!inGrid(x, y) || stopsRiver(at(cells, x, y)))
                break;
            if (at(cells, x, y) != U'=')
                at(cells, x, y) = U'r';
        }
    }
}

void closeFords(PlanRows& cells)
{
    for (PlanCell step : { across, down }) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (at(cells, c, r) != U'=')
                    continue;
                // The run must stop at another '=' one to three cells away. With '=' in columns 4
                // and 7 the run is 2 and columns 5 and 6 are filled.
                Run run = waterRun(cells, c, r, step);
                int endC = c + (run.length + 1) * step.c;
                int endR = r + (run.length + 1) * step.r;
                if (run.length < 1 || run.length > longestFord || !inGrid(endC, endR) || at(cells, endC, endR) != U'=')
                    continue;
                for (int k = 1; k <= run.length; ++k)
                    at(cells, c + k * step.c, r + k * step.r) = U'=';
            }
        }
    }
}

}
