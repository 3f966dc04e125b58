/*
 * Reads a sculpted model's per-pixel arrays for tests. They are stored row by row, so a pixel sits
 * at y * w + x, and a negative material index marks an empty one. The single-pixel readers do no
 * range check: x must lie in 0 to w - 1 and y in 0 to h - 1.
 */
#pragma once

#include "core/HalfWorld/Props/Sculpt.h"

#include <utility>
#include <vector>

namespace dioravel::SculptProbe {

inline bool filled(const Sculpt& model, int x, int y)
{
    return model.m()[std::size_t(y) * std::size_t(model.w) + std::size_t(x)] >= 0;
}

inline double height(const Sculpt& model, int x, int y)
{
    return model.z()[std::size_t(y) * std::size_t(model.w) + std::size_t(x)];
}

inline Vec3 normal(const Sculpt& model, int x, int y)
{
    return model.n()[std::size_t(y) * std::size_t(model.w) + std::size_t(x)];
}

inline int material(const Sculpt& model, int x, int y)
{
    return model.m()[std::size_t(y) * std::size_t(model.w) + std::size_t(x)];
}

// First and last filled column of a row; (-1, -1) for an empty row. Asserts nothing about gaps.
inline std::pair<int, int> rowSpan(const Sculpt& model, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < model.w; ++x) {
        if (!filled(model, x, y))
            continue;
        // Set once, at the first filled column, while last keeps moving.
        if (first < 0)
            first = x;
        last = x;
    }
    return { first, last };
}

inline int filledCount(const Sculpt& model)
{
    int count = 0;
    for (auto m : model.m())
        count += m >= 0;
    return count;
}

// Row numbers in ascending order; gaps between shapes show as skipped numbers.
inline std::vector<int> filledRows(const Sculpt& model)
{
    std::vector<int> rows;
    for (int y = 0; y < model.h; ++y) {
        if (rowSpan(model, y).first >= 0)
            rows.push_back(y);
    }
    return rows;
}

}
