// Kept samples laid over or added inside clip boxes, a walk over every box, row and run at once.
#include "platform/stage/BlendRuns.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/BlendBlocks.h"
#include "platform/stage/BlendBytes.h"

#include <algorithm>
#include <type_traits>

namespace dioravel::BlendRuns {

namespace {

// Calls blendRun(at, count, out) for `rows` rows of `count` samples from column `left`, the k-th
// row's samples from index columnZero[k] + left on, its pixels `stride` bytes past the last's.
template<typename BlendRun>
[[gnu::always_inline]] inline void blendRows(
    const BlendRun& blendRun, const std::ptrdiff_t* columnZero, int left, int count, int rows, std::uint8_t* out, std::ptrdiff_t stride)
{
    for (int k = 0; k < rows; ++k, out += stride)
        blendRun(std::size_t(columnZero[k] + left), count, out);
}

// Calls blendRun(at, count, out) for each run of kept samples inside the clip boxes: the run's
// first sample index, how many, and the target pixel it lands on. Boxes the summary of bands says
// are clear are passed over.
template<typename BlendRun>
[[gnu::always_inline]] inline void eachKeptRun(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, const BlendRun& blendRun)
{
    const KeptSamples::RowRuns rowRuns = kept.rowRuns();
    const auto stride = std::ptrdiff_t(target.width) * 4;
    for (const PixelBox& clip : clips) {
        int top = std::max(clip.top, kept.top() + down);
        int bottom = std::min(clip.bottom, kept.bottom() + down);
        int left = clip.left - right;
        int end = clip.right - right;
        if (kept.clearWithin(top - down, bottom - down, left, end))
            continue;
        std::uint8_t* out = target.pixel(0, top);
        for (int row = top; row < bottom;) {
            const KeptSamples::Band band = kept.bandWithin(row - down, left, end);
            int bandEnd = std::min(bottom, band.end + down);
            if (band.columnZero) {
                const std::ptrdiff_t* columnZero = band.columnZero + (row - down - band.first);
                std::uint8_t* first = out + std::ptrdiff_t(clip.left) * 4;
                if constexpr (requires { blendRun.rows(columnZero, left, end - left, bandEnd - row, first, stride); })
                    blendRun.rows(columnZero, left, end - left, bandEnd - row, first, stride);
                else
                    blendRows(blendRun, columnZero, left, end - left, bandEnd - row, first, stride);
                out += stride * (bandEnd - row);
                row = bandEnd;
                continue;
            }
            for (; row < bandEnd; ++row, out += stride) {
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
}

// Runs of kept pixels, shaded as they are blended.
template<bool adding>
struct KeptPixelRun {
    const std::uint8_t* bytes;
    unsigned alpha;
    Blended<adding, true> shaded;
    Blended<adding, false> whole;

    [[gnu::target("avx2")]] KeptPixelRun(const std::uint8_t* bytes, unsigned alpha)
        : bytes(bytes)
        , alpha(alpha)
        , shaded(alpha)
    {
    }

    template<int blocks = 0>
    [[gnu::target("avx2")]] void operator()(std::size_t at, int count, std::uint8_t* out) const
    {
        if (alpha == 255)
            eachBlock<blocks>(PixelSamples { bytes + at * 4 }, count, out, whole);
        else
            eachBlock<blocks>(PixelSamples { bytes + at * 4 }, count, out, shaded);
    }
};

// Runs of kept indices into a palette shaded already, of samples that are not clear.
template<bool adding, typename Index>
struct KeptIndexedRun {
    const Index* indices;
    const std::uint32_t* palette;
    Blended<adding, false, false> block;

    [[gnu::target("avx2")]] KeptIndexedRun(const Index* indices, const std::uint32_t* palette)
        : indices(indices)
        , palette(palette)
    {
    }

    template<int blocks = 0>
    [[gnu::target("avx2")]] void operator()(std::size_t at, int count, std::uint8_t* out) const
    {
        eachBlock<blocks>(IndexedSamples<Index> { indices + at, palette }, count, out, block);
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

// A wide run's rows of one count at once, apart from the walk: there the blend's constants keep
// their registers, and the blocks of a row are unrolled by its width. Flattened, as the walk is:
// GCC left a run's blend out of line where it was not inlined by force, setting up its constants
// again for every run.
template<typename Run>
struct WithRows : Run {
    using Run::Run;

    [[gnu::target("avx2"), gnu::noinline, gnu::flatten]] void rows(
        const std::ptrdiff_t* columnZero, int left, int count, int rows, std::uint8_t* out, std::ptrdiff_t stride) const
    {
        // A copy whose constants no write to the pixels can change, held in registers.
        const Run run = *this;
        // Each row's indices asked for at once: read row by row, a row's blend waited on the fetch
        // of its indices, then of the palette's words they name, before the next row's began.
        if constexpr (requires { run.indices; }) {
            for (int k = 0; k < rows; ++k)
                __builtin_prefetch(run.indices + columnZero[k] + left);
        }
        withBlocks(
            count, [&]<int blocks>() __attribute__((target("avx2"), always_inline)) {
                for (int k = 0; k < rows; ++k, out += stride)
                    run.template operator()<blocks>(std::size_t(columnZero[k] + left), count, out);
            });
    }
};

// The walk above with the wide runs' blocks inlined into it (flattened, for the same reason), the
// run made here with its constants set up once.
template<typename BlendRun, typename... Made>
[[gnu::target("avx2"), gnu::flatten]] void eachKeptRunWide(const KeptSamples& kept, int right, int down, std::span<const PixelBox> clips, Image& target, Made... made)
{
    eachKeptRun(kept, right, down, clips, target, WithRows<BlendRun>(made...));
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
                eachKeptRunWide<KeptIndexedRun<adding, Index>>(kept, right, down, clips, target, held.indices, palette);
            else
                eachKeptRun(kept, right, down, clips, target, KeptIndexedRunPortable<adding, Index> { held.indices, palette });
        } else if constexpr (wide) {
            eachKeptRunWide<KeptPixelRun<adding>>(kept, right, down, clips, target, held.bytes, alpha);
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

}
