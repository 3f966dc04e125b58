/*
 * Paints terrain as characters on a small grid, each call drawing over what earlier ones left.
 * Most shapes go through set, which skips cells outside the grid or refused by the filter; path,
 * river and dilate also write cells directly, after checks of their own. All random draws share
 * one generator, so adding, dropping or reordering one changes what is painted after it.
 */
#include "core/HalfWorld/Planning/KeywordSketchGrid.h"

#include "core/Primitives/Noise.h"

#include <cmath>
#include <numbers>

namespace dioravel::KeywordSketch {

namespace {

constexpr int maxPathSteps = 80;

int roundAway(double v) { return int(std::round(v)); }

bool holdsAny(char cell, std::string_view characters) { return characters.find(cell) != std::string_view::npos; }

}

Grid::Grid(std::uint64_t seed)
    : rng(seed)
{
    fill('.');
}

// The noise is read around a circle, so the outline closes without a step where the angle wraps.
// With wobble 0.4 the edge lies between 0.6 and 1.4 radii.
bool Grid::insideOutline(int c, int r, double cx, double cy, double rx, double ry, double wobble, int seed)
{
    double dx = (c - cx) / rx;
    double dy = (r - cy) / ry;
    double a = std::atan2(dy, dx);
    double edge = 1 + 2 * wobble * (Noise::value(1.6 * std::cos(a) + 5, 1.6 * std::sin(a) + 5, seed) - 0.5);
    return edge > std::sqrt(dx * dx + dy * dy);
}

void Grid::rect(int x, int y, int w, int h, char ch, Filter only)
{
    if (w <= 0 || h <= 0)
        return;
    for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c)
            set(c, r, ch, only);
    }
}

void Grid::coast(Side side, int depth)
{
    int s = next(1000);
    if (side == Side::bottom) {
        for (int c = 0; c < columns; ++c) {
            int n = roundAway((Noise::value(c / 3.0, 0, s) - 0.5) * 3);
            // Depth 3 halves to 1, and a noise step of -1 would leave 0; the floor of 1 keeps the
            // shore unbroken.
            int height = std::max(1, depth / 2 + n);
            for (int k = 0; k < height; ++k)
                set(c, rows - 1 - k, '~');
        }
        return;
    }
    for (int r = 0; r < rows; ++r) {
        int n = roundAway((Noise::value(r / 3.0, 0, s) - 0.5) * 4);
        int width = std::max(1, depth + n);
        for (int k = 0; k < width; ++k)
            set(side == Side::left ? k : columns - 1 - k, r, '~');
    }
}

void Grid::blob(double cx, double cy, double rx, double ry, char ch, double wobble, Filter only)
{
    int s = next(1000);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (insideOutline(c, r, cx, cy, rx, ry, wobble, s))
                set(c, r, ch, only);
        }
    }
}

void Grid::path(Cell from, Cell to, bool wiggle, char ch)
{
    Cell at = from;
    // Each step comes one cell closer, and two cells of the grid are at most 23 + 15 = 38 steps
    // apart, so the limit can only stop a walk with an end outside the grid.
    for (int steps = 0; at != to && steps < maxPathSteps; ++steps) {
        if (inside(at.c, at.r) && !holdsAny(this->at(at.c, at.r), "~B+*"))
            cells[std::size_t(at.r)][std::size_t(at.c)] = ch;
        int dx = to.c - at.c;
        int dy = to.r - at.r;
        // With wiggle, dx 6 and dy 2 go sideways with a chance of 6 / 8; a draw is spent only
        // while both are non-zero.
        bool horizontal;
        if (dx == 0)
            horizontal = false;
        else if (dy == 0)
            horizontal = true;
        else if (wiggle)
            horizontal = double(std::abs(dx)) / (std::abs(dx) + std::abs(dy)) > unit();
        else
            horizontal = std::abs(dx) >= std::abs(dy);
        if (horizontal)
            at.c += dx > 0 ? 1 : -1;
        else
            at.r += dy > 0 ? 1 : -1;
    }
    set(at.c, at.r, ch, ".#T");
}

void Grid::ring(Cell around, int radius, char ch, int count, std::string_view only)
{
    int placed = 0;
    // Rejected spots use up attempts too, so a crowded grid ends with fewer blocks.
    for (int attempt = 0; attempt < count * 8 && placed < count; ++attempt) {
        double a = unit() * (2 * std::numbers::pi);
        double rr = radius + span(-1, 1);
        int x = around.c + roundAway(std::cos(a) * rr * 1.4);
        int y = around.r + roundAway(std::sin(a) * rr * 0.8);
        // The block also covers x + 1 and y + 1, which at reads without a bounds check.
        if (x < 0 || x > columns - 2 || y < 0 || y > rows - 2)
            continue;
        if (!(passes(this->at(x, y), only) && passes(this->at(x + 1, y), only) && passes(this->at(x, y + 1), only)
                && passes(this->at(x + 1, y + 1), only)))
            continue;
        rect(x, y, 2, 2, ch);
        ++placed;
    }
}

void Grid::scatterBlobs(char ch, int count, double r, std::string_view only)
{
    for (int i = 0; i < count; ++i) {
        int cx = next(columns);
        int cy = next(rows);
        int s = next(1000);
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < columns; ++c) {
                if (insideOutline(c, row, cx, cy, 1.3 * r, r, 0.4, s))
                    set(c, row, ch, only);
            }
        }
    }
}

void Grid::dilate(char ch, char into, std::string_view only)
{
    // Testing against a copy limits the growth to one cell a call, even when into equals ch.
    const auto before = cells;
    auto was = [&](int c, int r) { return inside(c, r) && before[std::size_t(r)][std::size_t(c)] == ch; };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (passes(before[std::size_t(r)][std::size_t(c)], only) && (was(c - 1, r) || was(c + 1, r) || was(c, r - 1) || was(c, r + 1)))
                cells[std::size_t(r)][std::size_t(c)] = into;
        }
    }
}

void Grid::fill(char ch)
{
    for (auto& row : cells)
        row.fill(ch);
}

void Grid::set(int x, int y, char ch, Filter only)
{
    // inside comes first because at does not check its indexes.
    if (inside(x, y) && passes(at(x, y), only))
        cells[std::size_t(y)][std::size_t(x)] = ch;
}

void Grid::river(Cell from)
{
    int s = next(1000);
    double x = from.c;
    for (int r = 0; r < rows; ++r) {
        // x keeps its fraction so that small drifts add up: a noise value of 0.6 moves it 0.22 a
        // row, which rounding here would lose.
        x += (Noise::value(r / 3.0, 1, s) - 0.5) * 2.2;
        int c = roundAway(x);
        for (int k = 0; k < 2; ++k) {
            if (inside(c + k, r) && !holdsAny(at(c + k, r), "+B=:"))
                cells[std::size_t(r)][std::size_t(c + k)] = '~';
        }
    }
}

std::vector<std::string> Grid::rowStrings() const
{
    std::vector<std::string> result;
    result.reserve(rows);
    for (const auto& row : cells)
        result.emplace_back(row.begin(), row.end());
    return result;
}

}
