#include "platform/stage/Compositor.h"

#include "platform/base/CpuFeatures.h"
#include "platform/stage/LinearTap.h"
#include "platform/stage/RowBlend.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <immintrin.h>

// The compositor's draws of axis-aligned quads: plain fills, linear and nearest textures.
namespace dioravel {

using namespace RowBlend;

namespace {

bool contiguous(const std::vector<int>& columns)
{
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (columns[i] != columns[0] + int(i))
            return false;
    }
    return true;
}

// The texels under pixels first ... first + count - 1 along one axis of an axis-aligned quad (its
// scale, translation, and its rectangle's edge and extent along it) across n texels, from the far
// edge when `fromTop`: four at a time with the arithmetic of Span::uAt or vAt and texelIndex lane
// by lane (the same doubles: nothing is contracted), held inside as texelIndex holds them. From
// the first, how many it wrote.
[[gnu::target("avx2")]] int texelsWide(int first, int count, double scale, double translation, double edge, double extent, int n,
    bool fromTop, int* texels)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d moved = _mm256_set1_pd(translation);
    const __m256d scaled = _mm256_set1_pd(scale);
    const __m256d start = _mm256_set1_pd(edge);
    const __m256d across = _mm256_set1_pd(extent);
    const __m256d many = _mm256_set1_pd(n);
    const __m256d last = _mm256_set1_pd(n - 1);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d pixel = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(first + i), _mm_setr_epi32(0, 1, 2, 3)));
        __m256d position = _mm256_div_pd(_mm256_sub_pd(_mm256_div_pd(_mm256_sub_pd(_mm256_add_pd(pixel, half), moved), scaled), start), across);
        if (fromTop)
            position = _mm256_sub_pd(one, position);
        // Below 1 (or not a number, which max turns to 0) truncates to 0, and from n - 1 on it
        // is n - 1.
        __m256d held = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(position, many), zero), last);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + i), _mm256_cvttpd_epi32(held));
    }
    return i;
}

}

void Compositor::drawAligned(const DrawItem& item, Image& target, double time, const PixelBox& around)
{
    const Quad& quad = item.quad;
    auto covered = spanOf(item, around);
    if (!covered)
        return;
    const Span& span = *covered;
    if (quad.effect)
        drawEffect(item, span, target, time);
    else if (!quad.texture)
        drawPlain(item, span, target);
    else if (quad.texture->filtering() == Filtering::linear)
        drawLinear(item, span, target);
    else
        drawNearest(item, span, target);
}

const std::vector<Compositor::Part>& Compositor::parts(const Span& span)
{
    m_parts.clear();
    for (const PixelBox& clip : m_clips) {
        int left = std::max(clip.left, span.left);
        int right = std::min(clip.right, span.left + span.count);
        int top = std::max(clip.top, span.top);
        int bottom = std::min(clip.bottom, span.bottom);
        if (left < right && top < bottom)
            m_parts.push_back({ left, right - left, top, bottom, std::size_t(left - span.left) });
    }
    return m_parts;
}

void Compositor::drawPlain(const DrawItem& item, const Span& span, Image& target)
{
    Pixel plain = plainPixel(item.quad, item.alpha);
    if (plain.a == 0)
        return;
    std::uint8_t pixel[4] = { plain.r, plain.g, plain.b, plain.a };
    withMode(item.quad.blendMode, [&]<BlendMode mode>() {
        for (const Part& part : parts(span)) {
            for (int row = part.top; row < part.bottom; ++row)
                fillRow<mode>(pixel, part.count, target.pixel(part.left, row), m_shortcuts);
        }
    });
}

void Compositor::drawLinear(const DrawItem& item, const Span& span, Image& target)
{
    const Quad& quad = item.quad;
    const Texture& texture = *quad.texture;
    Shade shade(quad.color, quad.colorBlendFactor, item.alpha);
    bool changes = shade.changesTexels();
    if (const LinearSamples* kept = m_shortcuts ? keptSamples(item, target) : nullptr) {
        // The same samples as below, taken when the quad was first drawn where it is; clear ones
        // change nothing in any blend mode and are skipped.
        withMode(quad.blendMode, [&]<BlendMode mode>() { blendKept<mode>(kept->samples, 0, 0, m_clips, target, shade); });
        return;
    }
    findUs(span);
    m_taps.resize(std::size_t(span.count));
    for (std::size_t i = 0; i < m_taps.size(); ++i)
        m_taps[i] = tapAt(m_us[i], texture.width());
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        for (const Part& part : parts(span)) {
            for (int row = part.top; row < part.bottom; ++row) {
                LinearTap rowTap = tapAt(1 - span.vAt(row), texture.height());
                std::uint8_t* out = target.pixel(part.left, row);
                for (std::size_t i = part.first; i < part.first + std::size_t(part.count); ++i, out += 4) {
                    std::uint8_t sampled[4];
                    sampleLinear(texture, m_taps[i], rowTap, sampled);
                    blendTexel<mode>(sampled, out, shade, changes);
                }
            }
        }
    });
}

const Compositor::LinearSamples* Compositor::keptSamples(const DrawItem& item, const Image& target)
{
    const Quad& quad = item.quad;
    const Texture& texture = *quad.texture;
    auto whole = spanOf(item, { 0, 0, target.width, target.height });
    if (!whole || (long long)whole->count * (whole->bottom - whole->top) > maxKeptSamples)
        return nullptr;
    PixelBox covered { whole->left, whole->top, whole->left + whole->count, whole->bottom };
    auto same = std::find_if(m_kept.begin(), m_kept.end(), [&](const LinearSamples& kept) {
        return kept.texture == texture.serial() && kept.covered == covered && sameBits(kept.map, item.toTarget)
            && sameBits(kept.rect, quad.rect);
    });
    if (same != m_kept.end()) {
        std::rotate(m_kept.begin(), same, same + 1);
        return &m_kept.front();
    }
    if (m_kept.size() < keptQuads)
        m_kept.emplace_back();
    std::rotate(m_kept.begin(), m_kept.end() - 1, m_kept.end());
    LinearSamples& kept = m_kept.front();
    kept.texture = texture.serial();
    kept.map = item.toTarget;
    kept.rect = quad.rect;
    kept.covered = covered;
    kept.samples.clear(covered.top);
    // The taps as drawAligned and drawLinear find them, column by column and row by row.
    m_taps.resize(std::size_t(whole->count));
    for (int i = 0; i < whole->count; ++i)
        m_taps[std::size_t(i)] = tapAt(whole->uAt(whole->left + i), texture.width());
    m_row.resize(std::size_t(whole->count) * 4);
    for (int row = whole->top; row < whole->bottom; ++row) {
        LinearTap rowTap = tapAt(1 - whole->vAt(row), texture.height());
        for (int i = 0; i < whole->count; ++i)
            sampleLinear(texture, m_taps[std::size_t(i)], rowTap, &m_row[std::size_t(i) * 4]);
        kept.samples.addRow(m_row.data(), whole->left, whole->count);
    }
    kept.samples.pack();
    return &kept;
}

void Compositor::drawNearest(const DrawItem& item, const Span& span, Image& target)
{
    const Quad& quad = item.quad;
    const Texture& texture = *quad.texture;
    Shade shade(quad.color, quad.colorBlendFactor, item.alpha);
    // A stretched quad moved by whole pixels may have its samples kept: then its columns need not
    // be found again.
    bool keepable = m_shortcuts && (quad.blendMode == BlendMode::alpha || quad.blendMode == BlendMode::add);
    // A quad one texel per pixel across, but not at whole places, mostly finds its columns follow
    // one another: then it has nothing kept to look for.
    bool unscaled = oneTexelPerPixel(span, texture)
        || (item.toTarget.a == 1 && quad.rect.width == texture.width() && nearestColumns(span, texture));
    std::optional<Homed> moved = keepable && !unscaled ? homed(item) : std::nullopt;
    const KeptSamples* kept = moved ? sampledStretched(*moved, shade) : nullptr;
    bool oneToOne = unscaled || (!kept && nearestColumns(span, texture));
    // Upright one texel per pixel at whole places, the texture rows follow the target rows as the
    // columns do (see nearestColumns).
    const Affine& map = item.toTarget;
    bool rowsFollow = m_shortcuts && map.d == -1 && quad.rect.height == texture.height() && wholePlace(map.ty)
        && wholePlace(quad.rect.minY());
    int firstRow = rowsFollow ? span.top + texture.height() + int(quad.rect.minY()) - int(map.ty) : 0;
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        // A stretched row is gathered as it is blended, from the texels tinted beforehand when the
        // sprite is tinted (clear texels stay clear, and change nothing).
        bool gather = untintedKind<mode> && m_shortcuts && !oneToOne;
        const std::uint8_t* tinted = gather && !kept && shade.tinted ? tintedTexels(texture, shade) : nullptr;
        gather = gather && (kept || !shade.tinted || tinted);
        if constexpr (untintedKind<mode>) {
            if (!kept && gather && moved)
                kept = stretchedSamples(*moved, tinted, shade);
            if (kept) {
                // The samples as gathered below, tinted already; clear ones are not kept. They lie
                // only under the covered pixels, so the clips need not be cut to them.
                Shade alphaOnly(Color::white(), 0, item.alpha);
                blendKept<mode>(*kept, int(item.toTarget.tx), int(item.toTarget.ty), m_clips, target, alphaOnly);
                return;
            }
        }
        // An opaque texture laid over unshaded, one texel per pixel, is its rows copied: no run
        // of them need be looked up (a ground's, under all that changes above it).
        bool copies = mode == BlendMode::alpha && m_shortcuts && oneToOne && texture.isOpaque() && !shade.changesTexels();
        if (!rowsFollow)
            texelRows(span, texture.height(), m_spanRows);
        auto textureRowAt = [&](int row) { return rowsFollow ? firstRow + (row - span.top) : m_spanRows[std::size_t(row - span.top)]; };
        const auto stride = std::ptrdiff_t(target.width) * 4;
        for (const Part& part : parts(span)) {
            // Rows that follow the texture's are copied as a box.
            if (copies && rowsFollow) {
                BlendRuns::copyRows(texture.row(textureRowAt(part.top)) + std::ptrdiff_t(m_firstColumn + int(part.first)) * 4, texture.rowBytes(),
                    part.count, part.bottom - part.top, target.pixel(part.left, part.top), stride);
                continue;
            }
            if (oneToOne && !copies) {
                blendRows<mode>(
                    texture, part.bottom - part.top, [&](int k) { return textureRowAt(part.top + k); },
                    m_firstColumn + int(part.first), part.count, target.pixel(part.left, part.top), stride, shade,
                    m_shortcuts, m_textureRows);
                continue;
            }
            const int* columns = oneToOne ? nullptr : &m_columns[part.first];
            if constexpr (untintedKind<mode>) {
                if (gather) {
                    // Every row of the part gathered through the same columns in one call.
                    m_textureRows.resize(std::size_t(part.bottom - part.top));
                    for (int row = part.top; row < part.bottom; ++row)
                        m_textureRows[std::size_t(row - part.top)] = textureRowAt(row);
                    const std::uint8_t* texels = tinted ? tinted : texture.row(0);
                    std::ptrdiff_t rowBytes = tinted ? std::ptrdiff_t(texture.width()) * 4 : texture.rowBytes();
                    std::uint8_t* out = target.pixel(part.left, part.top);
                    if constexpr (mode == BlendMode::add)
                        BlendRuns::addColumns(texels, rowBytes, m_textureRows, columns, part.count, out, stride, shade.alpha);
                    else
                        BlendRuns::overColumns(texels, rowBytes, m_textureRows, columns, part.count, out, stride, shade.alpha);
                    continue;
                }
            }
            for (int row = part.top; row < part.bottom; ++row) {
                int textureRow = textureRowAt(row);
                std::uint8_t* out = target.pixel(part.left, row);
                if (copies) {
                    copyPixels(texture.row(textureRow) + std::ptrdiff_t(m_firstColumn + int(part.first)) * 4, part.count, out);
                    continue;
                }
                blendTexels<mode>(texture.row(textureRow), columns, part.count, out, shade);
            }
        }
    });
}

const std::uint8_t* Compositor::tintedTexels(const Texture& texture, const Shade& shade)
{
    if ((long long)texture.width() * texture.height() > maxTintedTexels)
        return nullptr;
    auto same = std::find_if(m_tinted.begin(), m_tinted.end(), [&](const TintedTexels& kept) {
        return kept.texture == texture.serial() && kept.keep == shade.keep && std::equal(kept.tint, kept.tint + 3, shade.tint);
    });
    if (same != m_tinted.end()) {
        std::rotate(m_tinted.begin(), same, same + 1);
        return m_tinted.front().pixels.data();
    }
    if (m_tinted.size() < keptTints)
        m_tinted.emplace_back();
    std::rotate(m_tinted.begin(), m_tinted.end() - 1, m_tinted.end());
    TintedTexels& kept = m_tinted.front();
    kept.texture = texture.serial();
    kept.keep = shade.keep;
    std::copy_n(shade.tint, 3, kept.tint);
    kept.pixels.assign(std::size_t(texture.width()) * std::size_t(texture.height()) * 4, 0);
    // The tint alone: the inherited alpha is applied as the texels are blended, as Shade does
    // after the tint.
    Shade tintOnly = shade;
    tintOnly.alpha = 255;
    std::uint8_t* out = kept.pixels.data();
    for (int row = 0; row < texture.height(); ++row) {
        const std::uint8_t* texel = texture.row(row);
        for (int column = 0; column < texture.width(); ++column, texel += 4, out += 4) {
            if (texel[3] != 0)
                tintOnly.apply(texel, out);
        }
    }
    return kept.pixels.data();
}

std::vector<Compositor::StretchedSamples>::iterator Compositor::findStretched(const Homed& moved, const Shade& shade)
{
    const Quad& quad = moved.item.quad;
    std::uint64_t texture = quad.texture->serial();
    const Affine& at = moved.item.toTarget;
    return std::find_if(m_stretched.begin(), m_stretched.end(), [&](const StretchedSamples& kept) {
        return kept.texture == texture && kept.keep == shade.keep && std::equal(kept.tint, kept.tint + 3, shade.tint)
            && sameBits(kept.map, at) && sameBits(kept.rect, quad.rect);
    });
}

const KeptSamples* Compositor::sampledStretched(const Homed& moved, const Shade& shade)
{
    auto same = findStretched(moved, shade);
    if (same == m_stretched.end() || !same->sampled)
        return nullptr;
    ++same->uses;
    same->lastDrawn = ++m_stretchedDraws;
    return &same->samples;
}

const KeptSamples* Compositor::stretchedSamples(const Homed& moved, const std::uint8_t* tinted, const Shade& shade)
{
    const DrawItem& home = moved.item;
    const Quad& quad = home.quad;
    const Texture& texture = *quad.texture;
    auto placed = spanOf(home, farBox);
    long long area = (long long)placed->count * (placed->bottom - placed->top);
    if (area > maxKeptSamples)
        return nullptr;
    const Affine& at = home.toTarget;
    auto same = findStretched(moved, shade);
    if (same == m_stretched.end()) {
        // Room is made where a quad seen once was, the least recent first.
        if (m_stretched.size() < keptStretchedQuads) {
            m_stretched.emplace_back();
            same = std::prev(m_stretched.end());
        } else {
            same = std::min_element(m_stretched.begin(), m_stretched.end(), [](const StretchedSamples& a, const StretchedSamples& b) {
                return std::pair(a.uses != 0, a.lastDrawn) < std::pair(b.uses != 0, b.lastDrawn);
            });
        }
        same->texture = texture.serial();
        same->keep = shade.keep;
        std::copy_n(shade.tint, 3, same->tint);
        same->map = at;
        same->rect = quad.rect;
        same->sampled = false;
        same->uses = 0;
        same->samples.clear(0);
    } else {
        ++same->uses;
    }
    same->lastDrawn = ++m_stretchedDraws;
    StretchedSamples& kept = *same;
    if (kept.sampled)
        return &kept.samples;
    // Sampled whole only when seen again: a quad scaled anew on every frame (a ring growing on the
    // water) would pay for samples it never uses twice.
    if (kept.uses == 0)
        return nullptr;
    // The texels as drawNearest gathers them, column by column and row by row.
    texelColumns(*placed, texture.width(), m_columns);
    m_row.resize(std::size_t(placed->count) * 4);
    kept.samples.clear(placed->top);
    for (int row = placed->top; row < placed->bottom; ++row) {
        int textureRow = texelIndex(1 - placed->vAt(row), texture.height());
        const std::uint8_t* source = tinted ? tinted + std::size_t(textureRow) * std::size_t(texture.width()) * 4 : texture.row(textureRow);
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const std::uint8_t* texel = source + m_columns[i] * 4;
            if (texel[3] == 0)
                std::fill_n(&m_row[i * 4], 4, std::uint8_t(0));
            else
                std::memcpy(&m_row[i * 4], texel, 4);
        }
        kept.samples.addRow(m_row.data(), placed->left, placed->count);
    }
    kept.samples.pack();
    kept.sampled = true;
    std::size_t held = stretchedBytes();
    while (held > keptStretchedBytes) {
        auto oldest = m_stretched.end();
        for (auto place = m_stretched.begin(); place != m_stretched.end(); ++place) {
            if (place->sampled && &*place != &kept && (oldest == m_stretched.end() || place->lastDrawn < oldest->lastDrawn))
                oldest = place;
        }
        if (oldest == m_stretched.end())
            break;
        held -= oldest->samples.heldBytes();
        oldest->samples.clear(0);
        oldest->sampled = false;
    }
    return &kept.samples;
}

std::size_t Compositor::stretchedBytes() const
{
    std::size_t held = 0;
    for (const StretchedSamples& place : m_stretched)
        held += place.samples.heldBytes();
    return held;
}

std::optional<PixelBox> Compositor::nearestTexels(const DrawItem& item, std::vector<int>& columns, std::vector<int>& rows)
{
    const Texture* texture = item.quad.texture;
    auto span = texture && !texture->empty() ? spanOf(item, farBox) : std::nullopt;
    if (!span)
        return std::nullopt;
    // As drawNearest finds them.
    texelColumns(*span, texture->width(), columns);
    texelRows(*span, texture->height(), rows);
    return PixelBox { span->left, span->top, span->left + span->count, span->bottom };
}

bool Compositor::wholePlace(double value)
{
    // Truncated inside the bound, it is itself when whole: no floor, which is slow without SSE4.1.
    return std::abs(value) < farPixel && double(int(value)) == value;
}

void Compositor::texelColumns(const Span& span, int width, std::vector<int>& columns)
{
    columns.resize(std::size_t(span.count));
    const Affine& map = *span.map;
    const Rect& rect = *span.rect;
    int i = CpuFeatures::hasAvx2() ? texelsWide(span.left, span.count, map.a, map.tx, rect.minX(), rect.width, width, false, columns.data()) : 0;
    for (; i < span.count; ++i)
        columns[std::size_t(i)] = texelIndex(span.uAt(span.left + i), width);
}

void Compositor::texelRows(const Span& span, int height, std::vector<int>& rows)
{
    int count = span.bottom - span.top;
    rows.resize(std::size_t(count));
    const Affine& map = *span.map;
    const Rect& rect = *span.rect;
    int k = CpuFeatures::hasAvx2() ? texelsWide(span.top, count, map.d, map.ty, rect.minY(), rect.height, height, true, rows.data()) : 0;
    for (; k < count; ++k)
        rows[std::size_t(k)] = texelIndex(1 - span.vAt(span.top + k), height);
}

void Compositor::findUs(const Span& span)
{
    m_us.resize(std::size_t(span.count));
    for (int i = 0; i < span.count; ++i)
        m_us[std::size_t(i)] = span.uAt(span.left + i);
}

bool Compositor::oneTexelPerPixel(const Span& span, const Texture& texture)
{
    const Affine& map = *span.map;
    const Rect& rect = *span.rect;
    if (!m_shortcuts || map.a != 1 || rect.width != texture.width() || !wholePlace(map.tx) || !wholePlace(rect.minX()))
        return false;
    // One texel per pixel at whole places: a column's centre lies half a texel into texel
    // k = column - tx - minX, so u * width is k + 0.5, off by far less than a half after the
    // division and product, and its floor is k; covered columns lie inside the texture.
    m_firstColumn = span.left - int(map.tx) - int(rect.minX());
    return true;
}

bool Compositor::nearestColumns(const Span& span, const Texture& texture)
{
    if (oneTexelPerPixel(span, texture))
        return true;
    texelColumns(span, texture.width(), m_columns);
    m_firstColumn = m_columns.front();
    return contiguous(m_columns);
}

}
