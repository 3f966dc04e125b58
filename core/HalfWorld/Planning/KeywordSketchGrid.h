#pragma once

#include "core/Primitives/SeededRNG.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel::KeywordSketch {

// A cell of the grid: column, then row.
struct Cell {
    int c = 0;
    int r = 0;
    friend bool operator==(Cell, Cell) = default;
};

// The drawing surface of the offline sketch: 24 x 16 plan characters and the generator every
// operation draws from, in a fixed order, so one seed always paints the same plan. Operations
// touch only cells inside the grid. A filter ("only") lists the characters a cell may hold to
// be painted; no filter lets every cell be painted.
struct Grid {
    static constexpr int columns = 24;
    static constexpr int rows = 16;
    enum class Side { left,
        right,
        bottom };
    using Filter = std::optional<std::string_view>;

    explicit Grid(std::uint64_t seed);

    std::array<std::array<char, columns>, rows> cells;
    SeededRNG rng;

    char at(int c, int r) const { return cells[std::size_t(r)][std::size_t(c)]; }
    static bool inside(int c, int r) { return c >= 0 && c < columns && r >= 0 && r < rows; }

    void rect(int x, int y, int w, int h, char ch, Filter only = std::nullopt);
    // A ragged band of water along one edge, depth cells deep (half that at the bottom), at
    // least one cell.
    void coast(Side side, int depth);
    // A noisy ellipse; the outline moves by at most wobble of the radius.
    void blob(double cx, double cy, double rx, double ry, char ch, double wobble, Filter only = std::nullopt);
    // A 4-connected walk of at most 80 steps that never paints water, blocks, plazas or landmarks.
    void path(Cell from, Cell to, bool wiggle, char ch);
    // Up to count 2 x 2 blocks on a jittered ellipse, where all four cells pass the filter.
    void ring(Cell around, int radius, char ch, int count, std::string_view only);
    void scatterBlobs(char ch, int count, double r, std::string_view only);
    // Cells passing the filter with an edge neighbour of ch (before the call) become into.
    void dilate(char ch, char into, std::string_view only);
    void fill(char ch);
    void set(int x, int y, char ch, Filter only = std::nullopt);
    // A two-cell-wide water course over all rows, drifting at most 1.1 cells a row; it leaves
    // streets, plazas, blocks and sand whole.
    void river(Cell from);

    std::vector<std::string> rowStrings() const;

    // The draws of the sketch.
    int next(int n) { return int(rng.below(std::uint64_t(n))); }
    double unit() { return rng.realUpTo(0, 1); }
    double span(double a, double b) { return rng.realThrough(a, b); }

    // Whether (c, r) lies inside the noise-edged ellipse around (cx, cy).
    static bool insideOutline(int c, int r, double cx, double cy, double rx, double ry, double wobble, int seed);

private:
    static bool passes(char cell, Filter only) { return !only || only->find(cell) != std::string_view::npos; }
};

}
