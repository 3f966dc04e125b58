#pragma once

#include <cstdint>
#include <cstring>

#include <immintrin.h>

// The blends of runs eight pixels of 32 bytes at a time in AVX2 registers, each pixel's bytes
// widened to words within its 128-bit lane and packed back the same way: called only where the
// processor has AVX2.
namespace dioravel::BlendRuns {

// round(x / 255) as div255 gives it: (t + (t >> 8)) >> 8 is the high word of t x 257, the
// fraction t / 256 adding nothing past the whole t + (t >> 8) below a multiple of 256.
[[gnu::target("avx2")]] inline __m256i div255Wide(__m256i x, __m256i half, __m256i times257)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, half), times257);
}

[[gnu::target("avx2")]] inline __m256i div255Wide(__m256i x)
{
    return div255Wide(x, _mm256_set1_epi16(128), _mm256_set1_epi16(257));
}

// The byte shuffle that puts each pixel's byte 3 (its alpha) in all four of its words, for the
// pixels that unpacking the low (`high` false) or high bytes of each lane widens.
template<bool high>
[[gnu::target("avx2")]] inline __m256i alphaSpread()
{
    constexpr char first = high ? 11 : 3;
    constexpr char second = high ? 15 : 7;
    constexpr char none = char(0x80);
    return _mm256_setr_epi8(first, none, first, none, first, none, first, none, second, none, second, none, second, none, second,
        none, first, none, first, none, first, none, first, none, second, none, second, none, second, none, second, none);
}

// The constants of the blends, set up once for a walk over many runs and held there: left as
// values, the compiler set them up again for every run, and a run is a few blocks.
struct WideConstants {
    __m256i half;
    __m256i times257;
    __m256i ones;
    __m256i spreadLow;
    __m256i spreadHigh;

    [[gnu::target("avx2")]] static WideConstants held()
    {
        WideConstants constants { _mm256_set1_epi16(128), _mm256_set1_epi16(257), _mm256_set1_epi8(char(0xFF)), alphaSpread<false>(),
            alphaSpread<true>() };
        // Values the compiler cannot see through, so it keeps them rather than make them anew.
        asm(""
            : "+x"(constants.half), "+x"(constants.times257), "+x"(constants.ones), "+x"(constants.spreadLow),
            "+x"(constants.spreadHigh));
        return constants;
    }
};

// Samples with clear ones (alpha 0) as zeros where some may be clear, then times alpha / 255 when
// `shading` (else alpha is 255).
template<bool shading, bool clearing = true>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i shadedWide(__m256i samples, __m256i times, const WideConstants& constants)
{
    if constexpr (clearing) {
        const __m256i alphaBytes = _mm256_set1_epi32(int(0xFF000000u));
        __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(samples, alphaBytes), _mm256_setzero_si256());
        samples = _mm256_andnot_si256(clear, samples);
    }
    if constexpr (!shading)
        return samples;
    const __m256i zero = _mm256_setzero_si256();
    __m256i low = div255Wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(samples, zero), times), constants.half, constants.times257);
    __m256i high = div255Wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(samples, zero), times), constants.half, constants.times257);
    return _mm256_packus_epi16(low, high);
}

template<bool shading, bool clearing>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i overWide(__m256i samples, __m256i under, __m256i times, const WideConstants& constants)
{
    // Held once read: the compiler read the pixels again for each half it widens.
    asm(""
        : "+x"(under));
    const __m256i zero = _mm256_setzero_si256();
    __m256i source = shadedWide<shading, clearing>(samples, times, constants);
    // 255 - a of each byte is its bits flipped.
    __m256i keep = _mm256_xor_si256(source, constants.ones);
    __m256i keepLow = _mm256_shuffle_epi8(keep, constants.spreadLow);
    __m256i keepHigh = _mm256_shuffle_epi8(keep, constants.spreadHigh);
    __m256i low = div255Wide(_mm256_mullo_epi16(_mm256_unpacklo_epi8(under, zero), keepLow), constants.half, constants.times257);
    __m256i high = div255Wide(_mm256_mullo_epi16(_mm256_unpackhi_epi8(under, zero), keepHigh), constants.half, constants.times257);
    // Bytes wrap as the plain arithmetic's casts do.
    return _mm256_add_epi8(source, _mm256_packus_epi16(low, high));
}

// A block of samples laid over or added onto the pixels under it, each sample times alpha / 255
// when `shading`; without `clearing`, samples known not to be clear.
template<bool adding, bool shading, bool clearing = true>
struct Blended {
    WideConstants constants;
    // The alpha in every word.
    __m256i times;

    [[gnu::target("avx2")]] explicit Blended(unsigned alpha = 255)
        : constants(WideConstants::held())
        , times(_mm256_set1_epi16(short(alpha)))
    {
    }

    [[gnu::target("avx2"), gnu::always_inline]] __m256i operator()(__m256i samples, __m256i under) const
    {
        if constexpr (adding)
            return _mm256_adds_epu8(shadedWide<shading, clearing>(samples, times, constants), under);
        else
            return overWide<shading, clearing>(samples, under, times, constants);
    }
};

// Where a block's samples come from: `load` gives eight whole samples from index `at`; `loadPart`
// those of the lanes `inside`, the others as zeros. Here, pixels.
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

// `block` (by reference: it holds registers' worth of constants) over whole blocks of eight
// pixels of the samples and the target; fewer than eight with the pixels past the end masked off:
// read as zeros from the target, and not written. With `blocks` (count's blocks of eight, the
// last a part or not) known, its blocks are unrolled.
template<int blocks = 0, typename Source, typename Block>
[[gnu::target("avx2"), gnu::always_inline]] inline void eachBlock(const Source& samples, int count, std::uint8_t* target, const Block& block)
{
    constexpr int pixels = 8;
    if (count >= pixels) {
        // The last block ends where the run does, blended before any block is written: where it
        // overlaps the block before, it writes what that one wrote, from the same samples over
        // the same pixels. No masked block is needed then.
        int lastAt = count - pixels;
        auto* lastOut = reinterpret_cast<__m256i*>(target + lastAt * 4);
        __m256i last = block(samples.load(lastAt), _mm256_loadu_si256(lastOut));
        auto blendAt = [&](int done) __attribute__((target("avx2"), always_inline))
        {
            auto* out = reinterpret_cast<__m256i*>(target + done * 4);
            _mm256_storeu_si256(out, block(samples.load(done), _mm256_loadu_si256(out)));
        };
        if constexpr (blocks > 0) {
#pragma GCC unroll 8
            for (int k = 0; k + 1 < blocks; ++k)
                blendAt(k * pixels);
        } else {
            for (int done = 0; done < lastAt; done += pixels)
                blendAt(done);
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
        eachBlock(samples, count, target, Blended<adding, false>());
    else
        eachBlock(samples, count, target, Blended<adding, true>(alpha));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void moveBlock(const std::uint8_t* from, std::uint8_t* to, int at)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at * 4), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at * 4)));
}

// Pixels copied 32 bytes at a time, the last move ending where the run does.
struct CopiedWide {
    static constexpr int pixels = 8;

    [[gnu::target("avx2")]] void operator()(const std::uint8_t* from, int count, std::uint8_t* to) const
    {
        if (count < pixels)
            copyShort(from, count, to);
        else
            copyLong(from, count, to);
    }

    // Fewer than eight pixels. Short runs are many: two moves of four pixels, overlapping, or a
    // pixel at a time.
    [[gnu::target("avx2"), gnu::always_inline]] static void copyShort(const std::uint8_t* from, int count, std::uint8_t* to)
    {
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
    }

    // Eight pixels or more.
    [[gnu::target("avx2"), gnu::always_inline]] static void copyLong(const std::uint8_t* from, int count, std::uint8_t* to)
    {
        int last = count - pixels;
        // Moves go in pairs, which halves the loop's own work; a pair whose second move starts
        // before the last ends inside the run.
        int done = 0;
        for (; done + pixels < last; done += 2 * pixels) {
            moveBlock(from, to, done);
            moveBlock(from, to, done + pixels);
        }
        if (done < last)
            moveBlock(from, to, done);
        moveBlock(from, to, last);
    }
};

// Calls use.template operator()<blocks>() with `count` pixels' blocks of eight (the last a part or
// not) where there are at most eight, else with 0: a body for each width of a few blocks.
template<typename Use>
[[gnu::target("avx2"), gnu::always_inline]] inline void withBlocks(int count, const Use& use)
{
    switch ((count + 7) / 8) {
    case 1:
        return use.template operator()<1>();
    case 2:
        return use.template operator()<2>();
    case 3:
        return use.template operator()<3>();
    case 4:
        return use.template operator()<4>();
    case 5:
        return use.template operator()<5>();
    case 6:
        return use.template operator()<6>();
    case 7:
        return use.template operator()<7>();
    case 8:
        return use.template operator()<8>();
    default:
        return use.template operator()<0>();
    }
}

// `rows` rows of `count` pixels, of `blocks` blocks of eight each, carried by move(from, to) a
// block at a time, the last ending where the row does. The blocks unrolled, the moves are all
// the work a row takes.
template<int blocks, typename Move>
[[gnu::target("avx2"), gnu::always_inline]] inline void moveRowsOf(
    const std::uint8_t* from, std::ptrdiff_t fromStride, int count, int rows, std::uint8_t* to, std::ptrdiff_t toStride, const Move& move)
{
    const std::ptrdiff_t last = std::ptrdiff_t(count - CopiedWide::pixels) * 4;
    for (int row = 0; row < rows; ++row, from += fromStride, to += toStride) {
#pragma GCC unroll 8
        for (int k = 0; k + 1 < blocks; ++k)
            move(from + k * CopiedWide::pixels * 4, to + k * CopiedWide::pixels * 4);
        move(from + last, to + last);
    }
}

// The same for rows of eight pixels or more: each block moved once, the last over part of the
// one before with the same bytes. A frame moves a thousand or more rows of a few blocks, whose
// loops over blocks would cost as much as the moves; they are unrolled by the rows' width.
template<typename Move>
[[gnu::target("avx2"), gnu::always_inline]] inline void moveRows(
    const std::uint8_t* from, std::ptrdiff_t fromStride, int count, int rows, std::uint8_t* to, std::ptrdiff_t toStride, const Move& move)
{
    withBlocks(
        count, [&]<int blocks>() __attribute__((target("avx2"), always_inline)) {
            if constexpr (blocks > 0) {
                moveRowsOf<blocks>(from, fromStride, count, rows, to, toStride, move);
            } else {
                const std::ptrdiff_t last = std::ptrdiff_t(count - CopiedWide::pixels) * 4;
                constexpr std::ptrdiff_t blockBytes = CopiedWide::pixels * 4;
                const std::uint8_t* source = from;
                std::uint8_t* target = to;
                for (int row = 0; row < rows; ++row, source += fromStride, target += toStride) {
                    // Blocks in fours, the last four ending inside the row; then the rest one at a time.
                    std::ptrdiff_t at = 0;
                    for (; at + 3 * blockBytes < last; at += 4 * blockBytes) {
#pragma GCC unroll 4
                        for (int k = 0; k < 4; ++k)
                            move(source + at + k * blockBytes, target + at + k * blockBytes);
                    }
                    for (; at < last; at += blockBytes)
                        move(source + at, target + at);
                    move(source + last, target + last);
                }
            }
        });
}

}
