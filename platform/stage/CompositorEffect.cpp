#include "platform/stage/Compositor.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/RowBlend.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

// The compositor's draws of axis-aligned quads with an effect: rows through the effect or as the
// plain texture, and the kept output of an effect that tells what changes.
namespace dioravel {

using namespace RowBlend;

namespace {

// The pixels of one sixteen at a time that are all opaque, up to the first sixteen that is not.
[[gnu::target("avx2")]] std::size_t opaqueSixteens(const Pixel* pixels, std::size_t count)
{
    const __m256i alphas = _mm256_set1_epi32(int(0xff000000));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i both = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + i + 8)));
        if (!_mm256_testc_si256(both, alphas))
            break;
    }
    return i;
}

// Whether every pixel is opaque: alpha bytes and-ed two pixels a word, eight words between looks.
bool allOpaque(const Pixel* pixels, std::size_t count)
{
    constexpr std::uint64_t alphas = 0xff000000ff000000;
    std::size_t i = CpuFeatures::hasAvx2() ? opaqueSixteens(pixels, count) : 0;
    for (; i + 16 <= count; i += 16) {
        std::uint64_t words[8];
        std::memcpy(words, pixels + i, sizeof words);
        std::uint64_t all = alphas;
        for (std::uint64_t word : words)
            all &= word;
        if (all != alphas)
            return false;
    }
    return std::all_of(pixels + i, pixels + count, [](const Pixel& pixel) { return pixel.a == 255; });
}

[[gnu::target("avx2")]] std::size_t texelsAtEights(const std::uint8_t* texels, const int* columns, std::size_t count, Pixel* out)
{
    const auto* words = reinterpret_cast<const int*>(texels);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i texel = _mm256_i32gather_epi32(words, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)), 4);
        __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(texel, 24), _mm256_setzero_si256());
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_andnot_si256(clear, texel));
    }
    return i;
}

// The row's texels at the columns; a clear texel shows nothing whatever its colour bytes say.
void texelsAt(const std::uint8_t* texels, const int* columns, std::size_t count, Pixel* out)
{
    std::size_t i = CpuFeatures::hasAvx2() ? texelsAtEights(texels, columns, count, out) : 0;
    for (; i < count; ++i) {
        std::uint32_t texel;
        std::memcpy(&texel, texels + columns[i] * 4, 4);
        // Alpha is the high byte.
        texel = texel >> 24 == 0 ? 0 : texel;
        std::memcpy(&out[i].r, &texel, 4);
    }
}

[[gnu::target("avx2")]] std::size_t setRowFours(TexCoord* coords, std::size_t count, float v)
{
    const __m256 row = _mm256_set1_ps(v);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        float* four = &coords[i].u;
        // The odd lanes are the v's.
        _mm256_storeu_ps(four, _mm256_blend_ps(_mm256_loadu_ps(four), row, 0xaa));
    }
    return i;
}

// Sets the coordinates' v, leaving their u.
void setRow(TexCoord* coords, std::size_t count, float v)
{
    for (std::size_t i = CpuFeatures::hasAvx2() ? setRowFours(coords, count, v) : 0; i < count; ++i)
        coords[i].v = v;
}

}

void Compositor::drawEffect(const DrawItem& item, const Span& span, Image& target, double time)
{
    const Quad& quad = item.quad;
    const Effect& effect = *quad.effect;
    Shade alphaOnly(Color::white(), 0, item.alpha);
    if (EffectOutput* kept = m_shortcuts ? effectOutput(item, time) : nullptr) {
        // What the rows below show before blending, drawn when the quad was first kept and again
        // where it changed since.
        auto right = int(item.toTarget.tx);
        auto down = int(item.toTarget.ty);
        bool copies = quad.blendMode == BlendMode::alpha && alphaOnly.alpha == 255;
        withMode(quad.blendMode, [&]<BlendMode mode>() {
            for (const Part& part : parts(span)) {
                for (int row = part.top; row < part.bottom; ++row) {
                    const Pixel* shown = kept->at(part.left - right, row - down);
                    std::uint8_t* out = target.pixel(part.left, row);
                    // Opaque colours laid over at full alpha are the colours.
                    if (copies && kept->opaqueRows[std::size_t(row - down - kept->covered.top)])
                        copyPixels(reinterpret_cast<const std::uint8_t*>(shown), part.count, out);
                    else
                        blendPixels<mode>(shown, part.count, out, alphaOnly, m_shortcuts);
                }
            }
        });
        return;
    }
    EffectContext context { time, samplerOf(quad), effect.uniforms, quad.attributes };
    m_coords.resize(std::size_t(span.count));
    m_shaded.resize(std::size_t(span.count));
    // Rows where the effect leaves the texture as it is are drawn as the plain texture, runs of
    // opaque texels copied whole.
    const Texture* plain = (effect.showsTexture || effect.shiftsTexture) && quad.texture && quad.texture->filtering() == Filtering::nearest
        ? quad.texture
        : nullptr;
    // So are rows it moves by whole texels, where a pixel's centre lies half a texel inside the
    // texel it shows: the effect's single floats find the same one.
    bool wholeTexels = plain && oneTexelPerPixel(span, *plain);
    bool oneToOne = wholeTexels || (plain && nearestColumns(span, *plain));
    bool shifts = wholeTexels && effect.shiftsTexture;
    // Where each covered pixel's centre falls across the quad, for the rows the effect draws.
    bool usFound = false;
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        for (const Part& part : parts(span)) {
            auto count = std::size_t(part.count);
            for (int row = part.top; row < part.bottom; ++row) {
                auto v = float(span.vAt(row));
                std::uint8_t* out = target.pixel(part.left, row);
                if (shifts) {
                    if (std::optional<int> shift = effect.shiftsTexture(context, v)) {
                        // The texture row the effect samples at v, and the texels moved past its
                        // side edges left out: clear, they change nothing.
                        int textureRow = texelIndex(1 - double(v), plain->height());
                        long long first = (long long)m_firstColumn + part.first - *shift;
                        auto from = int(std::max(first, 0LL));
                        auto to = int(std::min(first + part.count, (long long)plain->width()));
                        if (from < to)
                            blendRow<mode>(*plain, textureRow, from, to - from, out + (from - first) * 4, alphaOnly, m_shortcuts);
                        continue;
                    }
                } else if (plain && effect.showsTexture && effect.showsTexture(context, v)) {
                    int textureRow = texelIndex(1 - span.vAt(row), plain->height());
                    if (oneToOne)
                        blendRow<mode>(*plain, textureRow, m_firstColumn + int(part.first), part.count, out, alphaOnly, m_shortcuts);
                    else
                        blendTexels<mode>(plain->row(textureRow), &m_columns[part.first], part.count, out, alphaOnly);
                    continue;
                }
                if (!usFound) {
                    findUs(span);
                    usFound = true;
                }
                for (std::size_t i = 0; i < count; ++i)
                    m_coords[i] = { float(m_us[part.first + i]), v };
                quad.effect->function(context, std::span(m_coords.data(), count), std::span(m_shaded.data(), count));
                blendPixels<mode>(m_shaded.data(), part.count, out, alphaOnly, m_shortcuts);
            }
        }
    });
}

Compositor::EffectOutput* Compositor::effectOutput(const DrawItem& item, double time)
{
    const Quad& quad = item.quad;
    const Effect& effect = *quad.effect;
    if (!effect.changes || !quad.texture)
        return nullptr;
    auto moved = homed(item);
    if (!moved)
        return nullptr;
    const DrawItem& home = moved->item;
    auto placed = spanOf(home, farBox);
    if (!placed)
        return nullptr;
    PixelBox covered { placed->left, placed->top, placed->left + placed->count, placed->bottom };
    if (covered.area() > maxKeptEffectPixels)
        return nullptr;
    auto sameAttributes = [&](const EffectOutput& kept) {
        return kept.attributes.size() == quad.attributes.size()
            && (quad.attributes.empty() || std::memcmp(kept.attributes.data(), quad.attributes.data(), quad.attributes.size_bytes()) == 0);
    };
    auto same = std::find_if(m_effectOutputs.begin(), m_effectOutputs.end(), [&](const EffectOutput& kept) {
        return kept.effect == &effect && kept.revision == effect.uniforms.revision() && kept.texture == quad.texture->serial()
            && sameBits(kept.map, home.toTarget) && sameBits(kept.rect, quad.rect) && kept.covered == covered && sameAttributes(kept);
    });
    if (same == m_effectOutputs.end()) {
        // Seen once, it is only noted: a quad that changes on every frame is drawn as usual. The
        // least recent makes room.
        if (m_effectOutputs.size() < keptEffectQuads)
            m_effectOutputs.emplace_back();
        std::rotate(m_effectOutputs.begin(), m_effectOutputs.end() - 1, m_effectOutputs.end());
        EffectOutput& noted = m_effectOutputs.front();
        noted.effect = &effect;
        noted.revision = effect.uniforms.revision();
        noted.texture = quad.texture->serial();
        noted.attributes.assign(quad.attributes.begin(), quad.attributes.end());
        noted.map = home.toTarget;
        noted.rect = quad.rect;
        noted.covered = covered;
        noted.drawn = false;
        noted.sightings = 1;
        return nullptr;
    }
    std::rotate(m_effectOutputs.begin(), same, same + 1);
    EffectOutput& kept = m_effectOutputs.front();
    if (!kept.drawn && ++kept.sightings < keptAfterSightings)
        return nullptr;
    if (!kept.drawn) {
        kept.pixels.resize(std::size_t(covered.area()));
        kept.opaqueRows.resize(std::size_t(covered.height()));
        // Columns found as drawAligned and drawEffect find them.
        kept.coords.resize(std::size_t(placed->count));
        for (int i = 0; i < placed->count; ++i)
            kept.coords[std::size_t(i)].u = float(placed->uAt(placed->left + i));
        texelColumns(*placed, quad.texture->width(), kept.columns);
        drawEffectOutput(quad, *placed, covered, time, kept);
        kept.time = time;
        kept.drawn = true;
        return &kept;
    }
    if (!sameBits(kept.time, time)) {
        EffectContext context { time, samplerOf(quad), effect.uniforms, quad.attributes };
        m_effectChanges.clear();
        effect.changes(context, kept.time, m_effectChanges);
        for (const Rect& unit : m_effectChanges) {
            PixelBox box = partBounds(home, unit).intersected(covered);
            if (!box.isEmpty())
                drawEffectOutput(quad, *placed, box, time, kept);
        }
        kept.time = time;
    }
    return &kept;
}

void Compositor::drawEffectOutput(const Quad& quad, const Span& span, const PixelBox& box, double time, EffectOutput& kept)
{
    const Effect& effect = *quad.effect;
    EffectContext context { time, samplerOf(quad), effect.uniforms, quad.attributes };
    const Texture* plain = effect.showsTexture && quad.texture->filtering() == Filtering::nearest ? quad.texture : nullptr;
    auto count = std::size_t(box.width());
    auto first = std::size_t(box.left - kept.covered.left);
    TexCoord* coords = kept.coords.data() + first;
    const int* columns = kept.columns.data() + first;
    for (int row = box.top; row < box.bottom; ++row) {
        auto v = float(span.vAt(row));
        Pixel* out = kept.at(box.left, row);
        if (plain && effect.showsTexture(context, v)) {
            texelsAt(plain->row(texelIndex(1 - span.vAt(row), plain->height())), columns, count, out);
        } else {
            setRow(coords, count, v);
            effect.function(context, std::span<const TexCoord>(coords, count), std::span(out, count));
        }
        // A row stays opaque while what is drawn over it is; one that was not is looked at whole.
        std::uint8_t& rowOpaque = kept.opaqueRows[std::size_t(row - kept.covered.top)];
        bool wholeRow = box.width() == kept.covered.width();
        rowOpaque = allOpaque(out, count)
            && (wholeRow || rowOpaque || allOpaque(kept.at(kept.covered.left, row), std::size_t(kept.covered.width())));
    }
}

}
