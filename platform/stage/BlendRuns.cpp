/*
 * Blends runs of premultiplied pixels onto a target and copies rows and boxes of pixels, choosing
 * between AVX2 code and plain loops when called. The entry points without Portable in their names
 * test CpuFeatures::hasAvx2() and go either to a helper compiled for avx2 or to the byte loops of
 * blendPortable; shadeWords leaves that choice to compiler-made clones. Samples picked through a
 * palette or a list of columns are first gathered into a small buffer of words on the plain path,
 * while the wide path hands the indices themselves to its blocks. Nothing is kept between calls.
 */
#include "platform/stage/BlendRuns.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/BlendBlocks.h"
#include "platform/stage/BlendBytes.h"

#include <algorithm>
#include <cstring>

namespace dioravel::BlendRuns {

// Needs premultiplied samples: with no colour byte above its alpha the sum stays within a byte.
// For s = 200, alpha 200 and a target byte of 255, 200 + round(255 x 55 / 255) = 255; a larger s
// would wrap round.
void overPortable(const std::uint8_t* samples, int count, std::uint8_t* target, unsigned alpha)
{
    blendPortable<false>(samples, count, target, alpha);
}

// Sums are held at 255, so 200 + 100 gives 255 and not the 44 that a byte would wrap to.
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
    // A run of 150 goes as 64, 64 and 22; a count of zero or less does nothing.
    for (int done = 0; done < count; done += chunk) {
        int n = std::min(chunk, count - done);
        // Looks up just the n indices of this chunk, so the padding past a run is not touched
        // here. Indices are not checked: the palette must have an entry for each one that occurs.
        for (int i = 0; i < n; ++i)
            words[i] = palette[indices[done + i]];
        // n never exceeds chunk, so the blend called here makes a single pass of its own loop.
        blend(reinterpret_cast<const std::uint8_t*>(words), n, target + done * 4, alpha);
    }
}

}

void overPortable(const std::uint8_t* indices, const std::uint32_t* palette, int count, std::uint8_t* target, unsigned alpha)
{
    // The parameter's type, PixelBlend, picks the overload that takes samples, so this does not
    // call itself.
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

// Compiled for AVX2 whatever the rest of the file is built for, so callers must have seen
// hasAvx2() return true first; on an older processor its instructions would fault.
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

// Both index widths and both blends meet here. The casts to PixelBlend are needed because
// addPortable and overPortable are overloaded, and a bare name in the conditional would not say
// which one is meant.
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

// The texels of each row under the columns, clear ones as zeros, blended a chunk at a time.
template<bool adding>
void columnsPortable(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha)
{
    std::uint32_t words[chunk];
    // The target moves on one row per entry of rows, not per distinct row, so a stretched part may
    // list a row repeatedly: rows 4, 4, 5 fill three target rows.
    for (int row : rows) {
        const std::uint8_t* source = texels + row * rowBytes;
        for (int done = 0; done < count; done += chunk) {
            int n = std::min(chunk, count - done);
            // Columns may repeat or skip in the same way: 0, 0, 1 puts texel 0 under two pixels.
            // The copy through memcpy asks no alignment of the texels.
            for (int i = 0; i < n; ++i)
                std::memcpy(&words[i], source + std::ptrdiff_t(columns[done + i]) * 4, 4);
            blendPortable<adding>(reinterpret_cast<const std::uint8_t*>(words), n, target + done * 4, alpha);
        }
        target += stride;
    }
}

// Each row gathered through the columns by a block set up once for all the rows, its blocks
// unrolled by the rows' width, the same for all of them.
template<typename Block>
[[gnu::target("avx2")]] void columnsWide(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns,
    int count, std::uint8_t* target, std::ptrdiff_t stride, const Block& block)
{
    withBlocks(
        count, [&]<int blocks>() __attribute__((target("avx2"), always_inline)) {
            // target is captured by reference and stepped here, so the rows have to be walked in
            // order.
            for (int row : rows) {
                // The columns serve as indices and the texel row as their palette, so a stretched
                // row is gathered as indexed samples are.
                eachBlock<blocks>(IndexedSamples<int> { columns, texels + row * rowBytes }, count, target, block);
                target += stride;
            }
        });
}

template<bool adding>
void blendColumns(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha)
{
    // At alpha 255 the scaling would return each byte unchanged (round(x x 255 / 255) = x), so
    // that case gets a block built without an alpha. The choice is made once, outside the loops
    // over rows.
    if (!CpuFeatures::hasAvx2())
        columnsPortable<adding>(texels, rowBytes, rows, columns, count, target, stride, alpha);
    else if (alpha == 255)
        columnsWide(texels, rowBytes, rows, columns, count, target, stride, Blended<adding, false>());
    else
        columnsWide(texels, rowBytes, rows, columns, count, target, stride, Blended<adding, true>(alpha));
}

}

void overColumns(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha)
{
    blendColumns<false>(texels, rowBytes, rows, columns, count, target, stride, alpha);
}

void addColumns(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha)
{
    blendColumns<true>(texels, rowBytes, rows, columns, count, target, stride, alpha);
}

void overColumnsPortable(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha)
{
    columnsPortable<false>(texels, rowBytes, rows, columns, count, target, stride, alpha);
}

void addColumnsPortable(const std::uint8_t* texels, std::ptrdiff_t rowBytes, std::span<const int> rows, const int* columns, int count,
    std::uint8_t* target, std::ptrdiff_t stride, unsigned alpha)
{
    columnsPortable<true>(texels, rowBytes, rows, columns, count, target, stride, alpha);
}

namespace {

// Expects count above zero, which copyRows and eachBoxCopied see to before calling.
[[gnu::target("avx2")]] void copyRowsWide(
    const std::uint8_t* from, std::ptrdiff_t fromStride, int count, int rows, std::uint8_t* into, std::ptrdiff_t intoStride)
{
    // The rows of a box are all short or all long: told apart once.
    if (count < CopiedWide::pixels) {
        for (int row = 0; row < rows; ++row, from += fromStride, into += intoStride)
            CopiedWide::copyShort(from, count, into);
        return;
    }
    // The lambda is a function of its own, so it carries the avx2 target itself in order to use
    // moveBlock.
    moveRows(
        from, fromStride, count, rows, into, intoStride,
        [](const std::uint8_t* source, std::uint8_t* target) __attribute__((target("avx2"), always_inline)) { moveBlock(source, target, 0); });
}

// count must not be negative, as the cast to std::size_t would turn it into an enormous length.
// Source and target rows must not overlap, because memcpy does not allow it.
void copyRowsPlain(const std::uint8_t* from, std::ptrdiff_t fromStride, int count, int rows, std::uint8_t* into, std::ptrdiff_t intoStride)
{
    for (int row = 0; row < rows; ++row, from += fromStride, into += intoStride)
        std::memcpy(into, from, std::size_t(count) * 4);
}

template<typename Copy>
void eachBoxCopied(const Image& from, Image& into, std::span<const PixelBox> boxes, const Copy& copy)
{
    // The images are the same size: their rows lie as far apart.
    const auto stride = std::ptrdiff_t(from.width) * 4;
    // Boxes are not clipped here: each must lie inside both images. Empty ones are skipped, so the
    // copy always gets a positive count. In images 100 pixels wide the stride is 400 bytes,
    // however narrow the box.
    for (const PixelBox& box : boxes) {
        if (!box.isEmpty())
            copy(from.pixel(box.left, box.top), stride, box.width(), box.height(), into.pixel(box.left, box.top), stride);
    }
}

// Every box's copy inlined, in one call: a call for each cost as much as a small box's copy.
[[gnu::target("avx2"), gnu::flatten]] void copyBoxesWide(const Image& from, Image& into, std::span<const PixelBox> boxes)
{
    // The lambda is compiled for avx2 so that copyRowsWide can be inlined into it: a function
    // built for a lesser target cannot take in one that needs more.
    eachBoxCopied(
        from, into, boxes,
        [](const std::uint8_t* source, std::ptrdiff_t sourceStride, int count, int rows, std::uint8_t* target, std::ptrdiff_t targetStride)
            __attribute__((target("avx2"))) { copyRowsWide(source, sourceStride, count, rows, target, targetStride); });
}

}

void copyRows(const std::uint8_t* from, std::ptrdiff_t fromStride, int count, int rows, std::uint8_t* into, std::ptrdiff_t intoStride)
{
    // Stops a negative count from reaching memcpy as a huge size; rows needs no such test, since
    // the loops over it simply do not run.
    if (count <= 0)
        return;
    if (CpuFeatures::hasAvx2())
        copyRowsWide(from, fromStride, count, rows, into, intoStride);
    else
        copyRowsPlain(from, fromStride, count, rows, into, intoStride);
}

void copyBoxes(const Image& from, Image& into, std::span<const PixelBox> boxes)
{
    // Asked once for all the boxes, not once per box as calls to copyRows would.
    if (CpuFeatures::hasAvx2())
        copyBoxesWide(from, into, boxes);
    else
        eachBoxCopied(from, into, boxes, copyRowsPlain);
}

// The compiler builds this twice and the version is picked by processor when the program loads.
// alpha must be at most 255, so that products (up to 65025) fit 16 bits. A byte of 200 at alpha
// 128 gives 25600, which div255 rounds to 100. Unlike shaded, it does not turn clear words into
// zeros: their colour bytes are scaled like the others.
[[gnu::target_clones("avx2", "default")]] void shadeWords(const std::uint32_t* words, std::size_t count, unsigned alpha, std::uint32_t* out)
{
    const auto* from = reinterpret_cast<const std::uint8_t*>(words);
    auto* to = reinterpret_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < count * 4; ++i)
        to[i] = div255(std::uint16_t(from[i] * alpha));
}

}
