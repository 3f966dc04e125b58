#pragma once

#include "platform/stage/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dioravel {

// Linear filtering along one axis: the two texels around a position and the weight of the
// second, in 1/256.
struct LinearTap {
    int first = 0;
    int second = 0;
    unsigned weight = 0;
};

// The tap at a position 0...1 across n texels, whose centres lie at (i + 0.5) / n: the texel
// at or below it and the next, held inside, and a weight rounded half away from zero. Taken
// for every pixel of a rotated linear quad: floor and round are done by truncation, which gives
// the same values on the small clamped range here without a library call.
inline LinearTap tapAt(double position, int n)
{
    double texel = position * n - 0.5;
    if (!std::isfinite(texel))
        return {};
    double clamped = std::clamp(texel, -1.0, double(n));
    // Truncation, one less below zero: the floor.
    auto first = int(clamped);
    if (clamped < first)
        --first;
    // The offset lies in [0, 1) and is exact; rounded half away from zero.
    double scaled = (clamped - first) * 256;
    auto weight = unsigned(scaled);
    if (scaled - weight >= 0.5)
        ++weight;
    if (weight == 256) {
        ++first;
        weight = 0;
    }
    return { std::clamp(first, 0, n - 1), std::clamp(first + 1, 0, n - 1), weight };
}

// The texel of a linear texture between four texels, weighted by two taps.
inline void sampleLinear(const Texture& texture, LinearTap x, LinearTap y, std::uint8_t* out)
{
    const std::uint8_t* top = texture.row(y.first);
    const std::uint8_t* bottom = texture.row(y.second);
    unsigned weights[4] = { (256 - x.weight) * (256 - y.weight), x.weight * (256 - y.weight), (256 - x.weight) * y.weight,
        x.weight * y.weight };
    for (int c = 0; c < 4; ++c) {
        unsigned sum = top[x.first * 4 + c] * weights[0] + top[x.second * 4 + c] * weights[1]
            + bottom[x.first * 4 + c] * weights[2] + bottom[x.second * 4 + c] * weights[3];
        out[c] = std::uint8_t((sum + 32768) >> 16);
    }
}

// The same as sampleLinear for a texture whose rows are all alike: with equal rows the four
// weighted texels add up to the two of one row, each weighted 256 times over.
inline void sampleAlikeRows(const Texture& texture, LinearTap x, std::uint8_t* out)
{
    const std::uint8_t* row = texture.row(0);
    for (int c = 0; c < 4; ++c) {
        unsigned sum = (row[x.first * 4 + c] * (256 - x.weight) + row[x.second * 4 + c] * x.weight) * 256;
        out[c] = std::uint8_t((sum + 32768) >> 16);
    }
}

}
