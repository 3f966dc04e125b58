#include "platform/stage/BlendRuns.h"

#include "platform/base/CpuFeatures.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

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

namespace {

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

void overPortable(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    blendPortable<false>(samples, count, target, alpha);
}

void addPortable(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    blendPortable<true>(samples, count, target, alpha);
}

namespace {

// Indexed samples a chunk at a time looked up into words, then blended as samples are.
using PixelBlend = void (*)(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha);
template<typename Index>
void eachChunkLookedUp(const Index* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha, PixelBlend blend)
{
    std::uint32_t words[chunk];
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        for (int i = 0; i < n; ++i)
            words[i] = palette[indices[done + i]];
        blend(reinterpret_cast<const std::uint8_t*>(words), n, target + done * 4, alpha);
    }
}

}

void overPortable(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    eachChunkLookedUp(indices, palette, count, target, alpha, overPortable);
}

void overPortable(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    eachChunkLookedUp(indices, palette, count, target, alpha, overPortable);
}

void addPortable(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    eachChunkLookedUp(indices, palette, count, target, alpha, addPortable);
}

void addPortable(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    eachChunkLookedUp(indices, palette, count, target, alpha, addPortable);
}

namespace {

// Below, eight pixels of 32 bytes at a time in AVX2 registers, each pixel's bytes widened to
// words within its 128-bit lane and packed back the same way.

// round(x / 255) as div255 gives it: (t + (t >> 8)) >> 8 is the high word of t x 257, the
// fraction t / 256 adding nothing past the whole t + (t >> 8) below a multiple of 256.
[[gnu::target("avx2")]] inline __m256i div255Wide(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Each pixel's byte 3 (its alpha) in all four of its words, for the pixels that unpacking the
// low (`high` false) or high bytes of each lane widens.
template<bool high>
[[gnu::target("avx2")]] inline __m256i alphaWords(__m256i bytes)
{
    constexpr char first = high ? 11 : 3;
    constexpr char second = high ? 15 : 7;
    constexpr char none = char(0x80);
    const __m256i spread = _mm256_setr_epi8(first, none, first, none, first, none, first, none, second, none, second, none, second,
        none, second, none, first, none, first, none, first, none, first, none, second, none, second, none, second, none, second, none);
    return _mm256_shuffle_epi8(bytes, spread);
}

// Samples with clear ones (alpha 0) as zeros where some may be clear, then times alpha / 255 when
// `shading` (else alpha is 255).
template<bool shading, bool clearing = true>
[[gnu::target("avx2")]] inline __m256i shadedWide(__m256i samples, unsigned alpha)
{
    if constexpr (clearing) {
        const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
        __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(samples, alphaBytes), _mm256_setzero_si256());
        samples = _mm256_andnot_si256(clear, samples);
    }
    if constexpr (!shading)
        return samples;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i times = _mm256_set1_epi16(short(alpha));
    __m256i low = div255Wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(samples, zero), times));
    __m256i high = div255Wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(samples, zero), times));
    return _mm256_packus_epi16(low, high);
}

template<bool shading, bool clearing>
[[gnu::target("avx2")]] inline __m256i overWide(__m256i samples, __m256i under, unsigned alpha)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i source = shadedWide<shading, clearing>(samples, alpha);
    // 255 - a of each byte is its bits flipped.
    __m256i keep = _mm256_xor_si256(source, _mm256_set1_epi8(char(0xFF)));
    __m256i keepLow = alphaWords<false>(keep);
    __m256i keepHigh = alphaWords<true>(keep);
    __m256i low = div255Wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(under, zero), keepLow));
    __m256i high = div255Wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(under, zero), keepHigh));
    // Bytes wrap as the plain arithmetic's casts do.
    return _mm256_add_epi8(source, _mm256_packus_epi16(low, high));
}

// A block of samples laid over or added onto the pixels under it; without `clearing`, samples
// known not to be clear.
template<bool adding, bool shading, bool clearing = true>
struct Blended {
    unsigned alpha = 255;

    [[gnu::target("avx2")]] __m256i operator()(__m256i samples, __m256i under) const
    {
        if constexpr (adding)
            return _mm256_adds_epu8(shadedWide<shading, clearing>(samples, alpha), under);
        else
            return overWide<shading, clearing>(samples, under, alpha);
    }
};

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

// Where a block's samples come from: none (zeros) or pixels. `load` gives eight whole samples
// from index `at`; `loadPart` those of the lanes `inside`, the others as zeros.
struct NoSamples {
    [[gnu::target("avx2")]] __m256i load(int) const { return _mm256_setzero_si256(); }
    [[gnu::target("avx2")]] __m256i loadPart(int, __m256i) const { return _mm256_setzero_si256(); }
};

struct PixelSamples {
    const std::uint8_t* samples;

    [[gnu::target("avx2")]] __m256i load(int at) const { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + at * 4)); }
    [[gnu::target("avx2")]] __m256i loadPart(int at, __m256i inside) const
    {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(samples + at * 4), inside);
    }
};

// Samples as indices into a palette of words: eight indices widened to words and gathered from
// the palette in one instruction; for the lanes past a part's end (a mask of the first lanes)
// the indices read are not looked up, and the lanes are zeros. Indices of four bytes (columns of a
// texture row, its texels the palette) are read only inside the part.
template<typename Index>
struct IndexedSamples {
    const Index* indices;
    const void* palette;

    [[gnu::target("avx2")]] __m256i places(int at) const
    {
        if constexpr (sizeof(Index) == 1)
            return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + at)));
        else if constexpr (sizeof(Index) == 2)
            return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + at)));
        else
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + at));
    }
    [[gnu::target("avx2")]] __m256i load(int at) const
    {
        return _mm256_i32gather_epi32(static_cast<const int*>(palette), places(at), 4);
    }
    [[gnu::target("avx2")]] __m256i loadPart(int at, __m256i inside) const
    {
        __m256i places = sizeof(Index) == 4 ? _mm256_maskload_epi32(reinterpret_cast<const int*>(indices + at), inside) : this->places(at);
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), static_cast<const int*>(palette), places, inside, 4);
    }
};

// `block` (a copy, which no pixel written can alias) over whole blocks of eight pixels of the
// samples and the target; fewer than eight with the pixels past the end masked off: read as zeros
// from the target, and not written.
template<typename Source, typename Block>
[[gnu::target("avx2"), gnu::always_inline]] inline void eachBlock(const Source& samples, int count, std::uint8_t* target, Block block)
{
    constexpr int pixels = 8;
    if (count >= pixels) {
        // The last block ends where the run does, blended before any block is written: where it
        // overlaps the block before, it writes what that one wrote, from the same samples over
        // the same pixels. No masked block is needed then.
        int lastAt = count - pixels;
        auto* lastOut = reinterpret_cast<__m256i*>(target + lastAt * 4);
        __m256i last = block(samples.load(lastAt), _mm256_loadu_si256(lastOut));
        for (int done = 0; done < lastAt; done += pixels) {
            auto* out = reinterpret_cast<__m256i*>(target + done * 4);
            _mm256_storeu_si256(out, block(samples.load(done), _mm256_loadu_si256(out)));
        }
        _mm256_storeu_si256(lastOut, last);
        return;
    }
    if (count <= 0)
        return;
    __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* out = reinterpret_cast<int*>(target);
    _mm256_maskstore_epi32(out, inside, block(samples.loadPart(0, inside), _mm256_maskload_epi32(out, inside)));
}

template<bool adding, typename Source>
[[gnu::target("avx2"), gnu::always_inline]] inline void blendWide(const Source& samples, int count, std::uint8_t* target, unsigned alpha)
{
    if (alpha == 255)
        eachBlock(samples, count, target, Blended<adding, false> {});
    else
        eachBlock(samples, count, target, Blended<adding, true> { alpha });
}

}

namespace {

template<bool adding, typename Source>
[[gnu::target("avx2")]] void blendWideCall(const Source& samples, int count, std::uint8_t* target, unsigned alpha)
{
    blendWide<adding>(samples, count, target, alpha);
}

}

void over(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendWideCall<false>(PixelSamples { samples }, count, target, alpha);
    else
        overPortable(samples, count, target, alpha);
}

void add(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendWideCall<true>(PixelSamples { samples }, count, target, alpha);
    else
        addPortable(samples, count, target, alpha);
}

namespace {

template<bool adding, typename Index>
void blendIndexed(const Index* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendWideCall<adding>(IndexedSamples<Index> { indices, palette }, count, target, alpha);
    else
        eachChunkLookedUp(indices, palette, count, target, alpha, adding ? PixelBlend(addPortable) : PixelBlend(overPortable));
}

}

void over(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    blendIndexed<false>(indices, palette, count, target, alpha);
}

void over(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    blendIndexed<false>(indices, palette, count, target, alpha);
}

void add(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    blendIndexed<true>(indices, palette, count, target, alpha);
}

void add(const std::uint16_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    blendIndexed<true>(indices, palette, count, target, alpha);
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

namespace {

// Calls blendRun(at, count, out) for each run of kept samples inside the clip boxes: the run's
// first sample index, how many, and the target pixel it lands on. Boxes the summary of bands says
// are clear are passed over. The samples of the rows a few ahead are asked of the cache as the
// rows go: after the rest between frames they lie cold, and each row's are found only through
// its runs.
template<typename BlendRun>
[[gnu::always_inline]] inline void eachKeptRun(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, const BlendRun& blendRun)
{
    constexpr int ahead = 4;
    const KeptSamples::RowRuns rowRuns = kept.rowRuns();
    const auto stride = std::ptrdiff_t(target.width) * 4;
    for (const PixelBox& clip : clips) {
        int top = std::max(clip.top, kept.top() + down);
        int bottom = std::min(clip.bottom, kept.bottom() + down);
        int left = clip.left - right;
        int end = clip.right - right;
        if (kept.clearWithin(top - down, bottom - down, left, end))
            continue;
        for (int row = top; row < std::min(bottom, top + ahead); ++row)
            kept.askForRow(row - down, left, end);
        std::uint8_t* out = target.pixel(0, top);
        for (int row = top; row < bottom; ++row, out += stride) {
            if (row + ahead < bottom)
                kept.askForRow(row + ahead - down, left, end);
            for (const KeptSamples::Run& run : rowRuns.of(row - down)) {
                // Runs lie left to right.
                if (run.start >= end)
                    break;
                int from = std::max(left, run.start);
                int to = std::min(end, run.end);
                if (from < to)
                    blendRun(run.offset + std::size_t(from - run.start), to - from, out + std::ptrdiff_t(from + right) * 4);
            }
        }
    }
}

// Runs of kept pixels, shaded as they are blended.
template<bool adding>
struct KeptPixelRun {
    const std::uint8_t* bytes;
    unsigned alpha;

    [[gnu::target("avx2")]] void operator()(std::size_t at, int count, std::uint8_t* out) const
    {
        blendWide<adding>(PixelSamples { bytes + at * 4 }, count, out, alpha);
    }
};

// Runs of kept indices into a palette shaded already, of samples that are not clear.
template<bool adding, typename Index>
struct KeptIndexedRun {
    const Index* indices;
    const std::uint32_t* palette;

    [[gnu::target("avx2")]] void operator()(std::size_t at, int count, std::uint8_t* out) const
    {
        eachBlock(IndexedSamples<Index> { indices + at, palette }, count, out, Blended<adding, false, false> {});
    }
};

template<bool adding, typename Index>
struct KeptIndexedRunPortable {
    const Index* indices;
    const std::uint32_t* palette;

    void operator()(std::size_t at, int count, std::uint8_t* out) const
    {
        std::uint32_t words[chunk];
        for (int done = 0; done < count; done += chunk) {
            int n = std::min(chunk, count - done);
            for (int i = 0; i < n; ++i)
                words[i] = palette[indices[at + std::size_t(done + i)]];
            if constexpr (adding)
                addWords(words, n, out + done * 4);
            else
                overWords(words, n, out + done * 4);
        }
    }
};

// The walk above with the wide runs' blocks inlined into it, their constants set up once.
template<typename BlendRun>
[[gnu::target("avx2")]] void eachKeptRunWide(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, BlendRun blendRun)
{
    eachKeptRun(kept, right, down, clips, target, blendRun);
}

template<bool adding, bool wide>
void blendKept(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha)
{
    // Samples times 0 are zeros, which change nothing laid over or added.
    if (alpha == 0)
        return;
    kept.withSamples([&](const auto& held) {
        if constexpr (requires { held.indices; }) {
            using Index = std::remove_cvref_t<decltype(*held.indices)>;
            const std::uint32_t* palette = kept.shadedPalette(alpha);
            if constexpr (wide)
                eachKeptRunWide(kept, right, down, clips, target, KeptIndexedRun<adding, Index> { held.indices, palette });
            else
                eachKeptRun(kept, right, down, clips, target, KeptIndexedRunPortable<adding, Index> { held.indices, palette });
        } else if constexpr (wide) {
            eachKeptRunWide(kept, right, down, clips, target, KeptPixelRun<adding> { held.bytes, alpha });
        } else {
            eachKeptRun(kept, right, down, clips, target, [&](std::size_t at, int count, std::uint8_t* out) {
                blendPortable<adding>(held.bytes + at * 4, count, out, alpha);
            });
        }
    });
}

}

void overKept(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendKept<false, true>(kept, right, down, clips, target, alpha);
    else
        blendKept<false, false>(kept, right, down, clips, target, alpha);
}

void addKept(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendKept<true, true>(kept, right, down, clips, target, alpha);
    else
        blendKept<true, false>(kept, right, down, clips, target, alpha);
}

void overKeptPortable(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha)
{
    blendKept<false, false>(kept, right, down, clips, target, alpha);
}

void addKeptPortable(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, unsigned alpha)
{
    blendKept<true, false>(kept, right, down, clips, target, alpha);
}

namespace {

// The texels of a row under each column, clear ones as zeros, blended a chunk at a time.
template<bool adding>
void columnsPortable(const std::uint8_t* row, const int* columns, int count, std::uint8_t* target, unsigned alpha)
{
    std::uint32_t words[chunk];
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        for (int i = 0; i < n; ++i)
            std::memcpy(&words[i], row + std::ptrdiff_t(columns[done + i]) * 4, 4);
        blendPortable<adding>(reinterpret_cast<const std::uint8_t*>(words), n, target + done * 4, alpha);
    }
}

}

void overColumns(const std::uint8_t* row, const int* columns, int count, std::uint8_t* target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendWideCall<false>(IndexedSamples<int> { columns, row }, count, target, alpha);
    else
        columnsPortable<false>(row, columns, count, target, alpha);
}

void addColumns(const std::uint8_t* row, const int* columns, int count, std::uint8_t* target, unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        blendWideCall<true>(IndexedSamples<int> { columns, row }, count, target, alpha);
    else
        columnsPortable<true>(row, columns, count, target, alpha);
}

void overColumnsPortable(const std::uint8_t* row, const int* columns, int count, std::uint8_t* target, unsigned alpha)
{
    columnsPortable<false>(row, columns, count, target, alpha);
}

void addColumnsPortable(const std::uint8_t* row, const int* columns, int count, std::uint8_t* target, unsigned alpha)
{
    columnsPortable<true>(row, columns, count, target, alpha);
}

namespace {

// Pixels copied 32 bytes at a time, the last move ending where the run does.
struct CopiedWide {
    [[gnu::target("avx2")]] void operator()(const std::uint8_t* from, int count, std::uint8_t* to) const
    {
        constexpr int pixels = 8;
        if (count < pixels) {
            // Short runs are many: two moves of four pixels, overlapping, or a pixel at a time.
            if (count >= pixels / 2) {
                int last = count - pixels / 2;
                __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
                __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last * 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + last * 4), tail);
                return;
            }
            for (int i = 0; i < count; ++i)
                std::memcpy(to + i * 4, from + i * 4, 4);
            return;
        }
        int last = count - pixels;
        for (int done = 0; done < last; done += pixels)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + done * 4), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + done * 4)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + last * 4), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + last * 4)));
    }
};

[[gnu::target("avx2")]] void copyBoxWide(const Image& from, Image& into, const PixelBox& box)
{
    for (int row = box.top; row < box.bottom; ++row)
        CopiedWide {}(from.pixel(box.left, row), box.width(), into.pixel(box.left, row));
}

}

void copyBox(const Image& from, Image& into, const PixelBox& box)
{
    if (box.isEmpty())
        return;
    if (CpuFeatures::hasAvx2()) {
        copyBoxWide(from, into, box);
        return;
    }
    for (int row = box.top; row < box.bottom; ++row)
        std::memcpy(into.pixel(box.left, row), from.pixel(box.left, row), std::size_t(box.width()) * 4);
}

[[gnu::target_clones("avx2", "default")]] void shadeWords(const std::uint32_t* words, std::size_t count, unsigned alpha, std::uint32_t* out)
{
    const auto* from = reinterpret_cast<const std::uint8_t*>(words);
    auto* to = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < count * 4; ++i)
        to[i] = div255(std::uint16_t(from[i] * alpha));
}

}
