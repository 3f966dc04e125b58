// The texels of texture rows laid over or added, every row and run of a part in one call.
#include "platform/stage/BlendRuns.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/BlendBlocks.h"
#include "platform/stage/BlendBytes.h"

#include <algorithm>
#include <cstring>

namespace dioravel::BlendRuns {

namespace {

// Calls copy(samples, count, out) for the opaque runs when `copiesOpaque`, else blend(samples,
// count, out), for every run of texels first ... first + count - 1 of each row that is not clear.
template<typename Copy, typename Blend>
[[gnu::always_inline]] inline void eachTextureRun(const Texture& texture, std::span<const int> rows, int first, int count,
    std::uint8_t* target, std::ptrdiff_t stride, bool copiesOpaque, const Copy& copy, const Blend& blend)
{
    for (int row : rows) {
        const std::uint8_t* source = texture.row(row);
        texture.eachShownRun(
            row, first, first + count, [&](Texture::Run::Kind kind, int from, int to) __attribute__((always_inline)) {
                std::uint8_t* out = target + (from - first) * 4;
                if (copiesOpaque && kind == Texture::Run::Kind::opaque)
                    copy(source + from * 4, to - from, out);
                else
                    blend(source + from * 4, to - from, out);
            });
        target += stride;
    }
}

// Runs of texels blended by a block set up once for all of them.
template<typename Block>
struct BlendedRun {
    Block block;

    [[gnu::target("avx2")]] void operator()(const std::uint8_t* samples, int count, std::uint8_t* out) const
    {
        eachBlock(PixelSamples { samples }, count, out, block);
    }
};

template<typename Block>
[[gnu::target("avx2")]] void textureRowsWide(const Texture& texture, std::span<const int> rows, int first, int count, std::uint8_t* target,
    std::ptrdiff_t stride, bool copiesOpaque, const Block& block)
{
    eachTextureRun(texture, rows, first, count, target, stride, copiesOpaque, CopiedWide {}, BlendedRun<Block> { block });
}

template<bool adding, bool wide>
void textureRows(const Texture& texture, std::span<const int> rows, int first, int count, std::uint8_t* target, std::ptrdiff_t stride,
    unsigned alpha)
{
    // Opaque texels laid over whole are the texels.
    const bool copiesOpaque = !adding && alpha == 255;
    if constexpr (wide) {
        if (alpha == 255)
            textureRowsWide(texture, rows, first, count, target, stride, copiesOpaque, Blended<adding, false>());
        else
            textureRowsWide(texture, rows, first, count, target, stride, copiesOpaque, Blended<adding, true>(alpha));
    } else {
        eachTextureRun(
            texture, rows, first, count, target, stride, copiesOpaque,
            [](const std::uint8_t* samples, int n, std::uint8_t* out) { std::memcpy(out, samples, std::size_t(n) * 4); },
            [&](const std::uint8_t* samples, int n, std::uint8_t* out) { blendPortable<adding>(samples, n, out, alpha); });
    }
}

}

void overTextureRows(const Texture& texture, std::span<const int> rows, int first, int count, std::uint8_t* target, std::ptrdiff_t stride,
    unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        textureRows<false, true>(texture, rows, first, count, target, stride, alpha);
    else
        textureRows<false, false>(texture, rows, first, count, target, stride, alpha);
}

void addTextureRows(const Texture& texture, std::span<const int> rows, int first, int count, std::uint8_t* target, std::ptrdiff_t stride,
    unsigned alpha)
{
    if (CpuFeatures::hasAvx2())
        textureRows<true, true>(texture, rows, first, count, target, stride, alpha);
    else
        textureRows<true, false>(texture, rows, first, count, target, stride, alpha);
}

}
