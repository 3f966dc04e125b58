#pragma once

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "platform/stage/Uniforms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dioravel::PostFX {

// One value-noise layer of the effect, sampled at w / scale + offset: its lattice hashes for the
// frame, and each column's cell and weight.
struct NoiseLayer {
    // Columns are worked out in blocks of this many, in vectors; a cell is wider than a block, so a
    // block spans two cells at most.
    static constexpr int block = 8;
    using Floats = float __attribute__((vector_size(block * 4)));
    using Ints = std::int32_t __attribute__((vector_size(block * 4)));

    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;
    int firstX = 0;
    int firstY = 0;
    int columns = 0;
    std::vector<float> hashes; // rows of `columns` values from (firstX, firstY)
    std::vector<std::int32_t> cell; // per art column, relative to firstX
    std::vector<float> weight;

    // For `width` columns, a whole number of blocks.
    void prepare(float scale_, float offX, float offY, int width, int height, Vec2 cam)
    {
        scale = scale_;
        offsetX = offX;
        offsetY = offY;
        cell.resize(std::size_t(width));
        weight.resize(std::size_t(width));
        float lowX = std::floor(cam[0] / scale + offsetX);
        float highX = std::floor((float(width - 1) + cam[0]) / scale + offsetX);
        float lowY = std::floor(cam[1] / scale + offsetY);
        float highY = std::floor((float(height - 1) + cam[1]) / scale + offsetY);
        firstX = int(lowX);
        firstY = int(lowY);
        // A block reads the two cells after its first one's.
        columns = int(highX) - firstX + 3;
        int rows = int(highY) - firstY + 2;
        for (int x = 0; x < width; ++x) {
            float p = (float(x) + cam[0]) / scale + offsetX;
            float whole = std::floor(p);
            cell[std::size_t(x)] = int(whole) - firstX;
            weight[std::size_t(x)] = ShaderMath::smoothFraction(p - whole);
        }
        hashes.resize(std::size_t(columns) * std::size_t(rows));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                hashes[std::size_t(j) * std::size_t(columns) + std::size_t(i)] = ShaderMath::hash2(float(firstX + i), float(firstY + j));
    }

    // The blocks of columns [low, high) of the row at wy: out = the layer's values times amount, or
    // out += them when adding.
    [[gnu::always_inline]] void row(float wy, int low, int high, float amount, float* __restrict out, bool adding) const
    {
        float p = wy / scale + offsetY;
        float whole = std::floor(p);
        int j = std::clamp(int(whole) - firstY, 0, int(hashes.size() / std::size_t(columns)) - 2);
        float f = ShaderMath::smoothFraction(p - whole);
        const float* lower = hashes.data() + std::size_t(j) * std::size_t(columns);
        const float* upper = lower + columns;
        auto at = [lower, upper, f](std::int32_t i) { return ShaderMath::mix(lower[i], upper[i], f); };
        for (int x = low; x < high; x += block) {
            const std::int32_t first = cell[std::size_t(x)];
            const Floats a = Floats {} + at(first), b = Floats {} + at(first + 1), c = Floats {} + at(first + 2);
            Ints cells;
            Floats w, value;
            std::memcpy(&cells, cell.data() + x, sizeof cells);
            std::memcpy(&w, weight.data() + x, sizeof w);
            const Ints inFirst = cells == first;
            const Floats left = inFirst ? a : b, right = inFirst ? b : c;
            // mix(left, right, w) x amount, lane by lane.
            const Floats blended = (left * (1 - w) + right * w) * amount;
            if (adding) {
                std::memcpy(&value, out + x, sizeof value);
                value += blended;
            } else {
                value = blended;
            }
            std::memcpy(out + x, &value, sizeof value);
        }
    }
};

}
