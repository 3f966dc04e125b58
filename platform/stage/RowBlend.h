#pragma once

#include "platform/image/Image.h"
#include "platform/stage/BlendMode.h"
#include "platform/stage/BlendRuns.h"
#include "platform/stage/KeptSamples.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/Texture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include <emmintrin.h>

// The row loops the compositor's draws share: texels, samples and colours blended onto runs of
// target pixels in each blend mode, with the plain per-pixel arithmetic beside the faster runs.
namespace dioravel::RowBlend {

using PixelMath::Shade;

template<BlendMode mode>
inline void blendTexel(const std::uint8_t* texel, std::uint8_t* target, const Shade& shade, bool changes)
{
    if (texel[3] == 0)
        return;
    if (!changes) {
        PixelMath::blend<mode>(texel, target);
        return;
    }
    std::uint8_t shaded[4];
    shade.apply(texel, shaded);
    PixelMath::blend<mode>(shaded, target);
}

// Blend modes whose runs of samples shaded by an alpha alone are blended by BlendRuns.
template<BlendMode mode>
constexpr bool untintedKind = mode == BlendMode::add || mode == BlendMode::alpha;

// Samples onto as many pixels, added or laid over, shaded by an alpha alone; clear samples
// change nothing, as in blendTexel.
template<BlendMode mode>
void blendUntinted(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    static_assert(untintedKind<mode>);
    if constexpr (mode == BlendMode::add)
        BlendRuns::add(samples, count, target, alpha);
    else
        BlendRuns::over(samples, count, target, alpha);
}

// `count` pixels copied in moves of 16 bytes inline, the last ending where the run does (over
// bytes already copied, with the same bytes): runs of a few dozen pixels are most of what is
// copied, and a call of memcpy for each cost more than the copy. Long runs are memcpy's.
inline void copyPixels(const std::uint8_t* from, int count, std::uint8_t* to)
{
    constexpr std::size_t move = 16;
    constexpr std::size_t inlineBytes = 512;
    auto bytes = std::size_t(count) * 4;
    if (bytes > inlineBytes) {
        std::memcpy(to, from, bytes);
        return;
    }
    if (bytes < move) {
        for (std::size_t done = 0; done < bytes; done += 4)
            std::memcpy(to + done, from + done, 4);
        return;
    }
    // Two moves a step, the fewer steps the less loop.
    std::size_t done = 0;
    for (; done + 2 * move < bytes; done += 2 * move) {
        __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
        __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + move));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done + move), second);
    }
    if (done + move < bytes) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), block);
    }
    __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + bytes - move));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + bytes - move), last);
}

// Texels picked by column, for scaled or mirrored quads.
template<BlendMode mode>
void blendTexels(const std::uint8_t* source, const int* columns, int count, std::uint8_t* target, const Shade& shade)
{
    bool changes = shade.changesTexels();
    for (int i = 0; i < count; ++i, target += 4)
        blendTexel<mode>(source + columns[i] * 4, target, shade, changes);
}

// Texels first ... first + count - 1 of a row onto as many pixels, a run at a time: clear runs
// are skipped and opaque ones copied whole where nothing changes them (`changes` is the shade's);
// with `asBytes`, untinted ones are blended as runs of bytes.
template<BlendMode mode>
[[gnu::always_inline]] inline void blendRowRuns(
    const Texture& texture, int row, int first, int count, std::uint8_t* target, const Shade& shade, bool asBytes, bool changes)
{
    const std::uint8_t* source = texture.row(row);
    texture.eachShownRun(
        row, first, first + count, [&](Texture::Run::Kind kind, int start, int end) __attribute__((always_inline)) {
            std::uint8_t* out = target + (start - first) * 4;
            if (mode == BlendMode::alpha && kind == Texture::Run::Kind::opaque && !changes) {
                copyPixels(source + start * 4, end - start, out);
                return;
            }
            if constexpr (untintedKind<mode>) {
                if (asBytes && !shade.tinted) {
                    blendUntinted<mode>(source + start * 4, end - start, out, shade.alpha);
                    return;
                }
            }
            for (int x = start; x < end; ++x, out += 4)
                blendTexel<mode>(source + x * 4, out, shade, changes);
        });
}

template<BlendMode mode>
void blendRow(const Texture& texture, int row, int first, int count, std::uint8_t* target, const Shade& shade, bool asBytes)
{
    blendRowRuns<mode>(texture, row, first, count, target, shade, asBytes, shade.changesTexels());
}

// The same for `rows` rows of pixels `stride` bytes apart, the k-th showing texture row
// textureRow(k): all the rows of a quad inside a clip box in one call, each a few dozen pixels.
// Untinted rows blended as bytes are walked by BlendRuns at once, their texture rows listed in
// `listed`.
template<BlendMode mode, typename TextureRow>
void blendRows(const Texture& texture, int rows, const TextureRow& textureRow, int first, int count, std::uint8_t* target,
    std::ptrdiff_t stride, const Shade& shade, bool asBytes, std::vector<int>& listed)
{
    if constexpr (untintedKind<mode>) {
        if (asBytes && !shade.tinted) {
            listed.resize(std::size_t(rows));
            for (int k = 0; k < rows; ++k)
                listed[std::size_t(k)] = textureRow(k);
            if constexpr (mode == BlendMode::add)
                BlendRuns::addTextureRows(texture, listed, first, count, target, stride, shade.alpha);
            else
                BlendRuns::overTextureRows(texture, listed, first, count, target, stride, shade.alpha);
            return;
        }
    }
    bool changes = shade.changesTexels();
    for (int k = 0; k < rows; ++k, target += stride)
        blendRowRuns<mode>(texture, textureRow(k), first, count, target, shade, asBytes, changes);
}

// An effect's colours, times the inherited alpha (the only shading an effect's output gets); with
// `asBytes`, blended as a run of bytes where the mode allows.
template<BlendMode mode>
void blendPixels(const Pixel* source, int count, std::uint8_t* target, const Shade& alphaOnly, bool asBytes)
{
    if constexpr (untintedKind<mode>) {
        if (asBytes) {
            blendUntinted<mode>(reinterpret_cast<const std::uint8_t*>(source), count, target, alphaOnly.alpha);
            return;
        }
    }
    bool changes = alphaOnly.changesTexels();
    for (int i = 0; i < count; ++i, target += 4)
        blendTexel<mode>(reinterpret_cast<const std::uint8_t*>(&source[i]), target, alphaOnly, changes);
}

// Kept samples as they are held, from index `at`: the pixel there.
inline const std::uint8_t* keptPixel(const KeptSamples::Pixels& kept, std::size_t at) { return kept.bytes + at * 4; }
template<typename Index>
const std::uint8_t* keptPixel(const KeptSamples::Indexed<Index>& kept, std::size_t at)
{
    return reinterpret_cast<const std::uint8_t*>(kept.palette + kept.indices[at]);
}

// Kept samples whose origin lies right and down of the target's, inside clip boxes that do not
// overlap.
template<BlendMode mode>
void blendKept(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, const Shade& shade)
{
    if constexpr (untintedKind<mode>) {
        if (!shade.tinted) {
            if constexpr (mode == BlendMode::add)
                BlendRuns::addKept(kept, right, down, clips, target, shade.alpha);
            else
                BlendRuns::overKept(kept, right, down, clips, target, shade.alpha);
            return;
        }
    }
    bool changes = shade.changesTexels();
    for (const PixelBox& clip : clips) {
        int top = std::max(clip.top, kept.top() + down);
        int bottom = std::min(clip.bottom, kept.bottom() + down);
        if (kept.clearWithin(top - down, bottom - down, clip.left - right, clip.right - right))
            continue;
        kept.withSamples([&](const auto& held) {
            for (int row = top; row < bottom; ++row) {
                std::uint8_t* out = target.pixel(0, row);
                for (const KeptSamples::Run& run : kept.runs(row - down)) {
                    int from = std::max(clip.left, run.start + right);
                    int to = std::min(clip.right, run.end + right);
                    std::size_t at = run.offset + std::size_t(from - right - run.start);
                    for (int column = from; column < to; ++column, ++at)
                        blendTexel<mode>(keptPixel(held, at), out + std::ptrdiff_t(column) * 4, shade, changes);
                }
            }
        });
    }
}

template<BlendMode mode>
void fillRow(const std::uint8_t* pixel, int count, std::uint8_t* target, bool asBytes)
{
    if (mode == BlendMode::alpha && pixel[3] == 255) {
        for (int i = 0; i < count; ++i, target += 4)
            std::memcpy(target, pixel, 4);
        return;
    }
    if (asBytes) {
        BlendRuns::fill(mode, pixel, count, target);
        return;
    }
    for (int i = 0; i < count; ++i, target += 4)
        PixelMath::blend<mode>(pixel, target);
}

template<typename Function>
void withMode(BlendMode mode, Function&& function)
{
    switch (mode) {
    case BlendMode::alpha:
        return function.template operator()<BlendMode::alpha>();
    case BlendMode::add:
        return function.template operator()<BlendMode::add>();
    case BlendMode::multiply:
        return function.template operator()<BlendMode::multiply>();
    case BlendMode::multiplyX2:
        return function.template operator()<BlendMode::multiplyX2>();
    }
}

}
