// One pixel blended onto runs of pixels in each blend mode.
#include "platform/stage/BlendRuns.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/BlendBlocks.h"
#include "platform/stage/BlendBytes.h"

#include <algorithm>

namespace dioravel::BlendRuns {

namespace {

// The pixels under a block multiplied byte by byte, the colour bytes by factors up to 255 and
// the alpha by 255 (which keeps it), as fillMultiply does.
struct Multiplied {
    short factors[3] = { 255, 255, 255 };

    [[gnu::target("avx2")]] __m256i operator()(__m256i, __m256i under) const
    {
        const __m256i zero = _mm256_setzero_si256();
        const short r = factors[0], g = factors[1], b = factors[2];
        const __m256i times = _mm256_setr_epi16(r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255);
        __m256i low = div255Wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(under, zero), times));
        __m256i high = div255Wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(under, zero), times));
        return _mm256_packus_epi16(low, high);
    }
};

// No samples, for blocks that only change the pixels under them.
struct NoSamples {
    [[gnu::target("avx2")]] __m256i load(int) const { return _mm256_setzero_si256(); }
    [[gnu::target("avx2")]] __m256i loadPart(int, __m256i) const { return _mm256_setzero_si256(); }
};

[[gnu::target_clones("avx2", "default")]] void fillOver(const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    const std::uint8_t s0 = pixel[0], s1 = pixel[1], s2 = pixel[2], s3 = pixel[3];
    const auto keep = std::uint8_t(255 - s3);
    for (int i = 0; i < count * 4; i += 4) {
        target[i] = std::uint8_t(s0 + div255(std::uint16_t(target[i] * keep)));
        target[i + 1] = std::uint8_t(s1 + div255(std::uint16_t(target[i + 1] * keep)));
        target[i + 2] = std::uint8_t(s2 + div255(std::uint16_t(target[i + 2] * keep)));
        target[i + 3] = std::uint8_t(s3 + div255(std::uint16_t(target[i + 3] * keep)));
    }
}

[[gnu::target_clones("avx2", "default")]] void fillAdd(const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    const unsigned s0 = pixel[0], s1 = pixel[1], s2 = pixel[2], s3 = pixel[3];
    for (int i = 0; i < count * 4; i += 4) {
        target[i] = std::uint8_t(std::min(255u, s0 + target[i]));
        target[i + 1] = std::uint8_t(std::min(255u, s1 + target[i + 1]));
        target[i + 2] = std::uint8_t(std::min(255u, s2 + target[i + 2]));
        target[i + 3] = std::uint8_t(std::min(255u, s3 + target[i + 3]));
    }
}

// Multiplied, the colour bytes by s + 255 - sa or 2 s + 255 - sa over 255 (in 32 bits), held
// under the target's alpha when doubled; the alpha stays. The alpha is written too, times
// 255 / 255, so that every byte takes the same steps and the loop vectorises.
template<bool doubled>
[[gnu::always_inline]] inline void fillMultiplied(const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    const unsigned rest = 255u - pixel[3];
    const unsigned f0 = (doubled ? 2u : 1u) * pixel[0] + rest;
    const unsigned f1 = (doubled ? 2u : 1u) * pixel[1] + rest;
    const unsigned f2 = (doubled ? 2u : 1u) * pixel[2] + rest;
    for (int i = 0; i < count * 4; i += 4) {
        unsigned top = target[i + 3];
        auto multiplied = [top](unsigned d, unsigned f) {
            unsigned value = (d * f + 127) / 255;
            return std::uint8_t(doubled ? std::min(top, value) : value);
        };
        target[i] = multiplied(target[i], f0);
        target[i + 1] = multiplied(target[i + 1], f1);
        target[i + 2] = multiplied(target[i + 2], f2);
        target[i + 3] = multiplied(top, 255);
    }
}

[[gnu::target("avx2")]] void multiplyWide(int count, std::uint8_t* target, Multiplied factors)
{
    eachBlock(NoSamples {}, count, target, factors);
}

void fillMultiply(const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    const unsigned rest = 255u - pixel[3];
    const unsigned f0 = pixel[0] + rest, f1 = pixel[1] + rest, f2 = pixel[2] + rest;
    if (std::max({ f0, f1, f2 }) > 255) {
        // A colour byte above its alpha: products past 16 bits.
        fillMultiplied<false>(pixel, count, target);
        return;
    }
    if (CpuFeatures::hasAvx2()) {
        multiplyWide(count, target, Multiplied { { short(f0), short(f1), short(f2) } });
        return;
    }
    // The alpha's factor is 255: round(a x 255 / 255) is a.
    const auto k0 = std::uint8_t(f0), k1 = std::uint8_t(f1), k2 = std::uint8_t(f2);
    for (int i = 0; i < count * 4; i += 4) {
        target[i] = div255(std::uint16_t(target[i] * k0));
        target[i + 1] = div255(std::uint16_t(target[i + 1] * k1));
        target[i + 2] = div255(std::uint16_t(target[i + 2] * k2));
        target[i + 3] = div255(std::uint16_t(target[i + 3] * 255));
    }
}

[[gnu::target_clones("avx2", "default")]] void fillMultiplyX2(const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    fillMultiplied<true>(pixel, count, target);
}

}

void fill(BlendMode mode, const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    switch (mode) {
    case BlendMode::alpha:
        return fillOver(pixel, count, target);
    case BlendMode::add:
        return fillAdd(pixel, count, target);
    case BlendMode::multiply:
        return fillMultiply(pixel, count, target);
    case BlendMode::multiplyX2:
        return fillMultiplyX2(pixel, count, target);
    }
}

}
