#pragma once

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"
#include "platform/stage/Uniforms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace dioravel::PostFX {

// One value-noise layer of the effect, sampled at w / scale + offset: its lattice hashes for the
// frame, and each column's cell and weight.
struct NoiseLayer {
    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;
    int firstX = 0;
    int firstY = 0;
    int columns = 0;
    std::vector<float> hashes; // rows of `columns` values from (firstX, firstY)
    std::vector<int> cell; // per art column, relative to firstX
    std::vector<float> weight;
    // Where each run of columns in one lattice cell starts, and the width.
    std::vector<int> runs;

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
        columns = int(highX) - firstX + 2;
        int rows = int(highY) - firstY + 2;
        for (int x = 0; x < width; ++x) {
            float p = (float(x) + cam[0]) / scale + offsetX;
            float whole = std::floor(p);
            cell[std::size_t(x)] = int(whole) - firstX;
            weight[std::size_t(x)] = ShaderMath::smoothFraction(p - whole);
        }
        runs.clear();
        for (int x = 0; x < width; ++x)
            if (x == 0 || cell[std::size_t(x)] != cell[std::size_t(x) - 1])
                runs.push_back(x);
        runs.push_back(width);
        hashes.resize(std::size_t(columns) * std::size_t(rows));
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                hashes[std::size_t(j) * std::size_t(columns) + std::size_t(i)] = ShaderMath::hash2(float(firstX + i), float(firstY + j));
    }

    // The row's lattice values blended in y, ready for the columns to blend in x.
    [[gnu::always_inline]] void rowValues(float wy, std::vector<float>& out) const
    {
        float p = wy / scale + offsetY;
        float whole = std::floor(p);
        int j = std::clamp(int(whole) - firstY, 0, int(hashes.size() / std::size_t(columns)) - 2);
        float f = ShaderMath::smoothFraction(p - whole);
        out.resize(std::size_t(columns));
        const float* low = hashes.data() + std::size_t(j) * std::size_t(columns);
        const float* high = low + columns;
        for (int i = 0; i < columns; ++i)
            out[std::size_t(i)] = ShaderMath::mix(low[i], high[i], f);
    }

    // out = the layer's values times amount, or out += them when adding.
    [[gnu::always_inline]] void row(const std::vector<float>& values, float amount, float* __restrict out, bool adding) const
    {
        const float* __restrict w = weight.data();
        for (std::size_t run = 0; run + 1 < runs.size(); ++run) {
            int begin = runs[run], end = runs[run + 1];
            float low = values[std::size_t(cell[std::size_t(begin)])];
            float high = values[std::size_t(cell[std::size_t(begin)]) + 1];
            if (adding)
                for (int x = begin; x < end; ++x)
                    out[x] += ShaderMath::mix(low, high, w[x]) * amount;
            else
                for (int x = begin; x < end; ++x)
                    out[x] = ShaderMath::mix(low, high, w[x]) * amount;
        }
    }
};

}
