#include "platform/stage/Upscaler.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/BlendBlocks.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

namespace dioravel {

namespace {

// Bytes r g b a to b g r a: the first and third swapped.
std::uint32_t swapRedBlue(std::uint32_t word)
{
    return (word & 0xFF00FF00u) | ((word & 0xFFu) << 16) | ((word >> 16) & 0xFFu);
}

std::uint32_t loadPixel(const std::uint8_t* pixel, PixelOrder order)
{
    std::uint32_t word;
    std::memcpy(&word, pixel, 4);
    return order == PixelOrder::rgba ? word : swapRedBlue(word);
}

// `count` pixels with red and blue swapped: a plain loop over words, which vectorises.
void copySwappedPlain(const std::uint8_t* source, int count, std::uint8_t* out)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t word;
        std::memcpy(&word, source + std::ptrdiff_t(i) * 4, 4);
        word = swapRedBlue(word);
        std::memcpy(out + std::ptrdiff_t(i) * 4, &word, 4);
    }
}

// The byte shuffle that puts each pixel of a register into the target's order: red and blue
// swapped for bgra, the bytes as they are for rgba.
[[gnu::target("avx2")]] inline __m256i orderShuffle(PixelOrder order)
{
    if (order == PixelOrder::rgba)
        return _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
}

[[gnu::target("avx2")]] inline __m256i loadBlock(const std::uint8_t* pixels, std::ptrdiff_t at, __m256i order)
{
    return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + at)), order);
}

[[gnu::target("avx2")]] inline void storeBlock(std::uint8_t* pixels, std::ptrdiff_t at, __m256i block)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + at), block);
}

// The rows of a box in the target's order, eight pixels at a time, each register's bytes
// reordered by one shuffle (`order`); all rows at once, a frame copying a thousand or more short
// rows. The last block of a row ends at the row's end, over part of the one before with the same
// bytes: in paced frames a masked store of the last few pixels cost more than writing them again.
// Rows shorter than eight pixels are one masked block.
[[gnu::target("avx2"), gnu::always_inline]] inline void copyBoxWide(
    const std::uint8_t* source, std::size_t sourceStride, int count, int rows, std::uint8_t* out, std::size_t outStride, __m256i order)
{
    constexpr int block = 8;
    if (count < block) {
        __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        for (int row = 0; row < rows; ++row, source += sourceStride, out += outStride) {
            __m256i pixels = _mm256_maskload_epi32(reinterpret_cast<const int*>(source), inside);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), inside, _mm256_shuffle_epi8(pixels, order));
        }
        return;
    }
    BlendRuns::moveRows(
        source, std::ptrdiff_t(sourceStride), count, rows, out, std::ptrdiff_t(outStride),
        [order](const std::uint8_t* from, std::uint8_t* to) __attribute__((target("avx2"), always_inline)) { storeBlock(to, 0, loadBlock(from, 0, order)); });
}

// The boxes of a frame at zoom 1, in one call: the set-up of a call for each box cost as much as
// a box's copy.
[[gnu::target("avx2")]] void copyBoxesWide(const Image& art, const DeviceBuffer& target, std::span<const PixelBox> regions)
{
    const __m256i order = orderShuffle(target.order);
    const std::size_t fromStride = std::size_t(art.width) * 4;
    for (const PixelBox& region : regions) {
        PixelBox box = region.intersected({ 0, 0, target.width, target.height });
        if (box.isEmpty())
            continue;
        std::uint8_t* into = target.pixels + std::size_t(box.top) * target.stride + std::size_t(box.left) * 4;
        copyBoxWide(art.pixel(box.left, box.top), fromStride, box.width(), box.height(), into, target.stride, order);
    }
}

void copyBoxSwappedPlain(const std::uint8_t* source, std::size_t sourceStride, int count, int rows, std::uint8_t* out, std::size_t outStride)
{
    for (int row = 0; row < rows; ++row, source += sourceStride, out += outStride)
        copySwappedPlain(source, count, out);
}

void copyBoxPlain(const std::uint8_t* source, std::size_t sourceStride, int count, int rows, std::uint8_t* out, std::size_t outStride)
{
    for (int row = 0; row < rows; ++row, source += sourceStride, out += outStride)
        std::memcpy(out, source, std::size_t(count) * 4);
}

// `count` copies of one pixel.
template<int fixedZoom>
void repeatPixel(std::uint8_t* device, std::uint32_t word, int count)
{
    if constexpr (fixedZoom > 0)
        count = fixedZoom;
    for (int i = 0; i < count; ++i)
        std::memcpy(device + i * 4, &word, 4);
}

// Device columns [first, end) of one row from one art row: each art pixel repeated zoom times,
// cut at both ends. Device column i shows art column (i + shift) / zoom. A zoom known at compile
// time lets the compiler unroll the repeats.
template<int fixedZoom>
void expandRow(const std::uint8_t* art, int zoom, int shift, int first, int end, PixelOrder order, std::uint8_t* device)
{
    int source = (first + shift) / zoom;
    int column = first;
    int stop = std::min(end, (source + 1) * zoom - shift);
    repeatPixel<0>(device + column * 4, loadPixel(art + source * 4, order), stop - column);
    column = stop;
    for (++source; column + zoom <= end; column += zoom, ++source)
        repeatPixel<fixedZoom>(device + column * 4, loadPixel(art + source * 4, order), zoom);
    if (column < end)
        repeatPixel<0>(device + column * 4, loadPixel(art + source * 4, order), end - column);
}

// Art pixels (in a register, in the target's order) doubled: two registers of pixels 0 0 1 1
// ... 7 7, stored at `at` in each of `lines` rows.
[[gnu::target("avx2")]] inline void storeDoubled(
    __m256i pixels, std::uint8_t* device, std::ptrdiff_t at, std::size_t stride, int lines, __m256i lowMask, __m256i highMask, bool masked)
{
    // Within each 128-bit lane: pixels 0 0 1 1 and 2 2 3 3 of its four.
    __m256i low = _mm256_unpacklo_epi32(pixels, pixels);
    __m256i high = _mm256_unpackhi_epi32(pixels, pixels);
    __m256i left = _mm256_permute2x128_si256(low, high, 0x20);
    __m256i right = _mm256_permute2x128_si256(low, high, 0x31);
    for (int line = 0; line < lines; ++line, device += stride) {
        if (masked) {
            _mm256_maskstore_epi32(reinterpret_cast<int*>(device + at), lowMask, left);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(device + at + 32), highMask, right);
        } else {
            storeBlock(device, at, left);
            storeBlock(device, at + 32, right);
        }
    }
}

// At zoom 2, the whole box: each art row goes to its two device rows (one at a cut edge) from
// the same registers, the art pixels shown whole eight at a time, the last block over part of the
// one before as the copy does, fewer than eight as one masked block; a device column at either
// end that shows half an art pixel, by itself.
[[gnu::target("avx2")]] void upscaleDoubled(const Image& art, int shiftX, int shiftY, const DeviceBuffer& target, const PixelBox& box)
{
    constexpr int zoom = 2;
    constexpr int block = 8;
    const __m256i order = orderShuffle(target.order);
    // Device columns [whole, wholeEnd) show art pixels [source, source + count) whole.
    const bool headHalf = (box.left + shiftX) % zoom != 0;
    const int whole = box.left + (headHalf ? 1 : 0);
    const int count = (box.right - whole) / zoom;
    const int wholeEnd = whole + count * zoom;
    const bool tailHalf = wholeEnd < box.right;
    const int source = (whole + shiftX) / zoom;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lanes);
    const __m256i lowMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count * zoom), lanes);
    const __m256i highMask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count * zoom - block), lanes);
    const std::ptrdiff_t wholeAt = std::ptrdiff_t(whole) * 4;
    const std::ptrdiff_t last = std::ptrdiff_t(count - block) * 4;
    int row = box.top;
    while (row < box.bottom) {
        int artRow = (row + shiftY) / zoom;
        int lines = std::min((artRow + 1) * zoom - shiftY, box.bottom) - row;
        const std::uint8_t* from = art.pixel(0, artRow);
        std::uint8_t* device = target.pixels + std::size_t(row) * target.stride;
        if (headHalf || tailHalf) {
            // The art pixels either side of those shown whole, read only where they are shown.
            std::uint32_t head = headHalf ? loadPixel(from + std::ptrdiff_t(source - 1) * 4, target.order) : 0;
            std::uint32_t tail = tailHalf ? loadPixel(from + std::ptrdiff_t(source + count) * 4, target.order) : 0;
            for (int line = 0; line < lines; ++line) {
                std::uint8_t* into = device + std::size_t(line) * target.stride;
                if (headHalf)
                    std::memcpy(into + std::ptrdiff_t(box.left) * 4, &head, 4);
                if (tailHalf)
                    std::memcpy(into + std::ptrdiff_t(wholeEnd) * 4, &tail, 4);
            }
        }
        const std::uint8_t* pixels = from + std::ptrdiff_t(source) * 4;
        if (count < block) {
            if (count > 0) {
                __m256i few = _mm256_shuffle_epi8(_mm256_maskload_epi32(reinterpret_cast<const int*>(pixels), inside), order);
                storeDoubled(few, device, wholeAt, target.stride, lines, lowMask, highMask, true);
            }
        } else {
            for (std::ptrdiff_t at = 0;; at += block * 4) {
                at = std::min(at, last);
                storeDoubled(loadBlock(pixels, at, order), device, wholeAt + at * zoom, target.stride, lines, lowMask, highMask, false);
                if (at == last)
                    break;
            }
        }
        row += lines;
    }
}

void expandRowAnyZoom(const std::uint8_t* art, int zoom, int shift, int first, int end, PixelOrder order, std::uint8_t* device)
{
    switch (zoom) {
    case 2:
        return expandRow<2>(art, zoom, shift, first, end, order, device);
    case 3:
        return expandRow<3>(art, zoom, shift, first, end, order, device);
    case 4:
        return expandRow<4>(art, zoom, shift, first, end, order, device);
    default:
        return expandRow<0>(art, zoom, shift, first, end, order, device);
    }
}

// At any zoom: each art row expanded into its first device row, copied into the others.
void upscaleRows(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, const PixelBox& box)
{
    std::size_t bytes = std::size_t(box.width()) * 4;
    int row = box.top;
    while (row < box.bottom) {
        int source = (row + shiftY) / zoom;
        int run = std::min((source + 1) * zoom - shiftY, box.bottom) - row;
        std::uint8_t* line = target.pixels + std::size_t(row) * target.stride;
        expandRowAnyZoom(art.pixel(0, source), zoom, shiftX, box.left, box.right, target.order, line);
        const std::uint8_t* written = line + std::size_t(box.left) * 4;
        for (int i = 1; i < run; ++i)
            std::memcpy(line + std::size_t(i) * target.stride + std::size_t(box.left) * 4, written, bytes);
        row += run;
    }
}

}

void upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, std::span<const PixelBox> regions)
{
    if (zoom == 1 && CpuFeatures::hasAvx2())
        return copyBoxesWide(art, target, regions);
    for (const PixelBox& region : regions) {
        PixelBox box = region.intersected({ 0, 0, target.width, target.height });
        if (box.isEmpty())
            continue;
        if (zoom == 1) {
            const std::uint8_t* from = art.pixel(box.left, box.top);
            std::size_t fromStride = std::size_t(art.width) * 4;
            std::uint8_t* into = target.pixels + std::size_t(box.top) * target.stride + std::size_t(box.left) * 4;
            if (target.order == PixelOrder::rgba)
                copyBoxPlain(from, fromStride, box.width(), box.height(), into, target.stride);
            else
                copyBoxSwappedPlain(from, fromStride, box.width(), box.height(), into, target.stride);
        } else if (zoom == 2 && CpuFeatures::hasAvx2()) {
            upscaleDoubled(art, shiftX, shiftY, target, box);
        } else {
            upscaleRows(art, zoom, shiftX, shiftY, target, box);
        }
    }
}

void upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, const PixelBox& region)
{
    upscale(art, zoom, shiftX, shiftY, target, std::span(&region, 1));
}

}
