#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// The blends of runs over bytes, in loops that the compiler vectorises: the plain path of
// BlendRuns, and the one its wide path is held to.
namespace dioravel::BlendRuns {

// Alpha is the high byte of a pixel read as a word.
static_assert(std::endian::native == std::endian::little);

// Samples are taken a chunk at a time, so that the scratch stays in registers and cache.
inline constexpr int chunk = 64;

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

// Ready samples (clear ones zeros, shaded already) laid over the target's bytes.
[[gnu::always_inline]] inline void overWords(const std::uint32_t* sourceWords, int n, std::uint8_t* out)
{
    std::uint32_t keepWords[chunk];
    const auto* source = reinterpret_cast<const std::uint8_t*>(sourceWords);
    const auto* keep = reinterpret_cast<const std::uint8_t*>(keepWords);
    // What each byte keeps of the target, spread out first (a word at a time, which vectorises)
    // so that the blend runs over bytes alone.
    for (int i = 0; i < n; ++i)
        keepWords[i] = (255u - (sourceWords[i] >> 24)) * 0x01010101u;
    for (int i = 0; i < n * 4; ++i)
        out[i] = std::uint8_t(source[i] + div255(std::uint16_t(out[i] * keep[i])));
}

[[gnu::always_inline]] inline void addWords(const std::uint32_t* sourceWords, int n, std::uint8_t* out)
{
    const auto* source = reinterpret_cast<const std::uint8_t*>(sourceWords);
    for (int i = 0; i < n * 4; ++i)
        out[i] = std::uint8_t(std::min(255u, unsigned(source[i]) + out[i]));
}

template<bool adding>
void blendPortable(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    std::uint32_t sourceWords[chunk];
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        shaded(samples + done * 4, n, alpha, sourceWords);
        if constexpr (adding)
            addWords(sourceWords, n, target + done * 4);
        else
            overWords(sourceWords, n, target + done * 4);
    }
}

}
