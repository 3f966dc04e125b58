#include "platform/stage/BlendRuns.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace dioravel::BlendRuns {

namespace {

// Alpha is the high byte of a pixel read as a word.
static_assert(std::endian::native == std::endian::little);

// Samples are taken a chunk at a time, so that the scratch stays in registers and cache.
constexpr int chunk = 64;

// round(x / 255) for x up to 255 x 255, as PixelMath::div255 gives it, in 16-bit steps that
// vectorise twice as wide: x + 128 and the sum below stay under 65536.
[[gnu::always_inline]] inline std::uint8_t div255(std::uint16_t x)
{
    auto t = std::uint16_t(x + 128);
    return std::uint8_t((t + (t >> 8)) >> 8);
}

// A chunk of samples as words, clear ones (alpha 0) as zeros, then times alpha / 255; the
// bytes of the words are read and written through a view of bytes, which may alias them.
[[gnu::always_inline]] inline void shaded(const std::uint8_t* source, int n, unsigned alpha, std::uint32_t* words)
{
    for (int i = 0; i < n; ++i) {
        std::uint32_t word;
        std::memcpy(&word, source + i * 4, 4);
        words[i] = word >> 24 != 0 ? word : 0;
    }
    if (alpha < 255) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(words);
        for (int i = 0; i < n * 4; ++i)
            bytes[i] = div255(std::uint16_t(bytes[i] * alpha));
    }
}

}

[[gnu::target_clones("avx2", "default")]] void over(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    std::uint32_t sourceWords[chunk];
    std::uint32_t keepWords[chunk];
    const auto* source = reinterpret_cast<const std::uint8_t*>(sourceWords);
    const auto* keep = reinterpret_cast<const std::uint8_t*>(keepWords);
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        shaded(samples + done * 4, n, alpha, sourceWords);
        // What each byte keeps of the target, spread out first (a word at a time, which
        // vectorises) so that the blend runs over bytes alone.
        for (int i = 0; i < n; ++i)
            keepWords[i] = (255u - (sourceWords[i] >> 24)) * 0x01010101u;
        std::uint8_t* out = target + done * 4;
        for (int i = 0; i < n * 4; ++i)
            out[i] = std::uint8_t(source[i] + div255(std::uint16_t(out[i] * keep[i])));
    }
}

[[gnu::target_clones("avx2", "default")]] void add(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    std::uint32_t sourceWords[chunk];
    const auto* source = reinterpret_cast<const std::uint8_t*>(sourceWords);
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        shaded(samples + done * 4, n, alpha, sourceWords);
        std::uint8_t* out = target + done * 4;
        for (int i = 0; i < n * 4; ++i)
            out[i] = std::uint8_t(std::min(255u, unsigned(source[i]) + out[i]));
    }
}

namespace {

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

[[gnu::target_clones("avx2", "default")]] void fillMultiply(const std::uint8_t* pixel, int count, std::uint8_t* target)
{
    const unsigned rest = 255u - pixel[3];
    const unsigned f0 = pixel[0] + rest, f1 = pixel[1] + rest, f2 = pixel[2] + rest;
    if (std::max({ f0, f1, f2 }) > 255) {
        // A colour byte above its alpha: products past 16 bits.
        fillMultiplied<false>(pixel, count, target);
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
