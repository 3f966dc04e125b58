#include "platform/stage/Upscaler.h"

#include "platform/base/CpuFeatures.h"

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

// The byte shuffle that swaps red and blue in each pixel of a register.
[[gnu::target("avx2")]] inline __m256i redBlueSwap()
{
    return _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
}

// The same for the rows of a box, eight pixels at a time, each register's bytes reordered by one
// shuffle; all rows in one call, a frame copying a thousand or more short rows. The last block of
// a row ends at the row's end, over part of the one before with the same bytes: in paced frames a
// masked store of the last few pixels cost more than writing them again. Rows shorter than eight
// pixels are one masked block.
[[gnu::target("avx2")]] void copyBoxSwappedWide(const std::uint8_t* source, std::size_t sourceStride, int count, int rows,
    std::uint8_t* out, std::size_t outStride)
{
    constexpr int block = 8;
    const __m256i order = redBlueSwap();
    if (count < block) {
        __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        for (int row = 0; row < rows; ++row, source += sourceStride, out += outStride) {
            __m256i pixels = _mm256_maskload_epi32(reinterpret_cast<const int*>(source), inside);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out), inside, _mm256_shuffle_epi8(pixels, order));
        }
        return;
    }
    for (int row = 0; row < rows; ++row, source += sourceStride, out += outStride) {
        for (int done = 0;; done += block) {
            done = std::min(done, count - block);
            __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + std::ptrdiff_t(done) * 4));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + std::ptrdiff_t(done) * 4), _mm256_shuffle_epi8(pixels, order));
            if (done + block == count)
                break;
        }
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

// At zoom 2: the art pixels whose both device pixels lie inside [first, end), eight at a time,
// each register of them unpacked into two of pixels side by side; the pixels at either end as
// expandRow does them.
[[gnu::target("avx2")]] void expandRowDoubled(const std::uint8_t* art, int shift, int first, int end, PixelOrder order, std::uint8_t* device)
{
    constexpr int zoom = 2;
    constexpr int block = 8;
    // The first device column that starts an art pixel, and the art pixel there.
    int column = first + (first + shift) % zoom;
    int source = (column + shift) / zoom;
    if (column > first)
        repeatPixel<0>(device + first * 4, loadPixel(art + (source - 1) * 4, order), std::min(end, column) - first);
    const __m256i swap = redBlueSwap();
    for (; column + block * zoom <= end; column += block * zoom, source += block) {
        __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(art + std::ptrdiff_t(source) * 4));
        if (order == PixelOrder::bgra)
            pixels = _mm256_shuffle_epi8(pixels, swap);
        // Within each 128-bit lane: pixels 0 0 1 1 and 2 2 3 3 of its four.
        __m256i low = _mm256_unpacklo_epi32(pixels, pixels);
        __m256i high = _mm256_unpackhi_epi32(pixels, pixels);
        auto* out = reinterpret_cast<__m256i*>(device + std::ptrdiff_t(column) * 4);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(low, high, 0x31));
    }
    for (; column < end; column += zoom, ++source)
        repeatPixel<0>(device + column * 4, loadPixel(art + source * 4, order), std::min(zoom, end - column));
}

void expandRowAnyZoom(const std::uint8_t* art, int zoom, int shift, int first, int end, PixelOrder order, std::uint8_t* device)
{
    switch (zoom) {
    case 2:
        if (CpuFeatures::hasAvx2())
            return expandRowDoubled(art, shift, first, end, order, device);
        return expandRow<2>(art, zoom, shift, first, end, order, device);
    case 3:
        return expandRow<3>(art, zoom, shift, first, end, order, device);
    case 4:
        return expandRow<4>(art, zoom, shift, first, end, order, device);
    default:
        return expandRow<0>(art, zoom, shift, first, end, order, device);
    }
}

}

void upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, const PixelBox& region)
{
    PixelBox box = region.intersected({ 0, 0, target.width, target.height });
    if (box.isEmpty())
        return;
    if (zoom == 1) {
        auto copy = target.order == PixelOrder::rgba ? copyBoxPlain : CpuFeatures::hasAvx2() ? copyBoxSwappedWide
                                                                                             : copyBoxSwappedPlain;
        copy(art.pixel(box.left, box.top), std::size_t(art.width) * 4, box.width(), box.height(),
            target.pixels + std::size_t(box.top) * target.stride + std::size_t(box.left) * 4, target.stride);
        return;
    }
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
