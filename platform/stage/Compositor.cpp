#include "platform/stage/Compositor.h"

#include "platform/stage/BlendRuns.h"
#include "platform/stage/PixelMath.h"
#include "platform/stage/QuadReach.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace dioravel {

namespace {

using PixelMath::Shade;

void sampleLinear(const Texture& texture, LinearTap x, LinearTap y, std::uint8_t* out)
{
    const std::uint8_t* top = texture.row(y.first);
    const std::uint8_t* bottom = texture.row(y.second);
    unsigned weights[4] = { (256 - x.weight) * (256 - y.weight), x.weight * (256 - y.weight), (256 - x.weight) * y.weight,
        x.weight * y.weight };
    for (int c = 0; c < 4; ++c) {
        unsigned sum = top[x.first * 4 + c] * weights[0] + top[x.second * 4 + c] * weights[1]
            + bottom[x.first * 4 + c] * weights[2] + bottom[x.second * 4 + c] * weights[3];
        out[c] = std::uint8_t((sum + 32768) >> 16);
    }
}

// The same as sampleLinear for a texture whose rows are all alike: with equal rows the four
// weighted texels add up to the two of one row, each weighted 256 times over.
void sampleAlikeRows(const Texture& texture, LinearTap x, std::uint8_t* out)
{
    const std::uint8_t* row = texture.row(0);
    for (int c = 0; c < 4; ++c) {
        unsigned sum = (row[x.first * 4 + c] * (256 - x.weight) + row[x.second * 4 + c] * x.weight) * 256;
        out[c] = std::uint8_t((sum + 32768) >> 16);
    }
}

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

// Texels picked by column, for scaled or mirrored quads.
template<BlendMode mode>
void blendTexels(const std::uint8_t* source, const int* columns, int count, std::uint8_t* target, const Shade& shade)
{
    bool changes = shade.changesTexels();
    for (int i = 0; i < count; ++i, target += 4)
        blendTexel<mode>(source + columns[i] * 4, target, shade, changes);
}

// Texels first ... first + count - 1 of a row onto as many pixels, a run at a time: clear runs
// are skipped and opaque ones copied whole where nothing changes them; with `asBytes`, untinted
// ones are blended as runs of bytes.
template<BlendMode mode>
void blendRow(const Texture& texture, int row, int first, int count, std::uint8_t* target, const Shade& shade, bool asBytes)
{
    bool changes = shade.changesTexels();
    const std::uint8_t* source = texture.row(row);
    std::span<const Texture::Run> runs = texture.runs(row);
    // A few pixels of a wide texture: start at the run that holds the first.
    auto from = std::upper_bound(runs.begin(), runs.end(), first, [](int column, const Texture::Run& run) { return column < run.end; });
    for (const Texture::Run& run : std::span(from, runs.end())) {
        if (run.start >= first + count)
            break;
        int start = std::max(run.start, first);
        int end = std::min(run.end, first + count);
        if (start >= end || run.kind == Texture::Run::Kind::clear)
            continue;
        std::uint8_t* out = target + (start - first) * 4;
        if (mode == BlendMode::alpha && run.kind == Texture::Run::Kind::opaque && !changes) {
            std::memcpy(out, source + start * 4, std::size_t(end - start) * 4);
            continue;
        }
        if constexpr (untintedKind<mode>) {
            if (asBytes && !shade.tinted) {
                blendUntinted<mode>(source + start * 4, end - start, out, shade.alpha);
                continue;
            }
        }
        for (int x = start; x < end; ++x, out += 4)
            blendTexel<mode>(source + x * 4, out, shade, changes);
    }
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

// Kept samples whose origin lies right and down of the target's, inside a clip box.
template<BlendMode mode>
void blendKept(const KeptSamples& kept, int right, int down, const PixelBox& clip, Image& target, const Shade& shade)
{
    bool changes = shade.changesTexels();
    bool untinted = untintedKind<mode> && !shade.tinted;
    int top = std::max(clip.top, kept.top() + down);
    int bottom = std::min(clip.bottom, kept.bottom() + down);
    for (int row = top; row < bottom; ++row) {
        std::uint8_t* out = target.pixel(0, row);
        for (const KeptSamples::Run& run : kept.runs(row - down)) {
            int from = std::max(clip.left, run.start + right);
            int to = std::min(clip.right, run.end + right);
            const std::uint8_t* samples = kept.samples(run) + std::ptrdiff_t(from - right - run.start) * 4;
            if constexpr (untintedKind<mode>) {
                if (untinted) {
                    if (to > from)
                        blendUntinted<mode>(samples, to - from, out + std::ptrdiff_t(from) * 4, shade.alpha);
                    continue;
                }
            }
            for (int column = from; column < to; ++column, samples += 4)
                blendTexel<mode>(samples, out + std::ptrdiff_t(column) * 4, shade, changes);
        }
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

// The fill of a sprite without texture: its colour (with the colour's own alpha) times the
// inherited alpha.
Pixel plainPixel(const Quad& quad, std::uint8_t alpha)
{
    Pixel pixel = quad.color.premultiplied();
    auto scale = [alpha](std::uint8_t channel) { return std::uint8_t(PixelMath::div255(channel * unsigned(alpha))); };
    return { scale(pixel.r), scale(pixel.g), scale(pixel.b), scale(pixel.a) };
}

// An effect samples a sprite without texture as its plain colour.
TextureSampler samplerOf(const Quad& quad)
{
    return TextureSampler(quad.texture, quad.texture ? Pixel {} : quad.color.premultiplied());
}

bool contiguous(const std::vector<int>& columns)
{
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (columns[i] != columns[0] + int(i))
            return false;
    }
    return true;
}

}

void Compositor::draw(const DrawItem& item, Image& target, double time, const PixelBox& clip)
{
    const Quad& quad = item.quad;
    PixelBox inside = clip.intersected({ 0, 0, target.width, target.height });
    if (quad.rect.isEmpty() || (quad.texture && quad.texture->empty()) || inside.isEmpty())
        return;
    if (item.toTarget.isAxisAligned())
        drawAligned(item, target, time, inside);
    else
        drawRotated(item, target, time, inside);
}

PixelBox Compositor::bounds(const DrawItem& item, int width, int height)
{
    const Quad& quad = item.quad;
    PixelBox all { 0, 0, width, height };
    if (quad.rect.isEmpty() || (quad.texture && quad.texture->empty()))
        return {};
    if (item.toTarget.isAxisAligned()) {
        auto span = spanOf(item, all);
        if (!span)
            return {};
        PixelBox covered { span->left, span->top, span->left + span->count, span->bottom };
        // Clear texels change nothing, whatever tints or blends them; an effect or linear
        // filtering may show texels elsewhere, so only a plain nearest texture is cut to them.
        if (!quad.texture || quad.effect || quad.texture->filtering() != Filtering::nearest)
            return covered;
        const PixelBox& content = quad.texture->content();
        double width = quad.texture->width();
        double height = quad.texture->height();
        Rect unit { content.left / width, (height - content.bottom) / height, content.width() / width, content.height() / height };
        return partBounds(item, unit).intersected(covered);
    }
    // Found as drawRotated finds them.
    Turned at = turned(item.toTarget);
    Rect box = at.map.bounds(quad.rect);
    return PixelBox { firstCovered(box.minX()) + at.right, firstCovered(box.minY()) + at.down,
        firstCovered(box.maxX()) + at.right, firstCovered(box.maxY()) + at.down }
        .intersected(all);
}

void Compositor::boundsParts(const DrawItem& item, const PixelBox& bounds, std::vector<PixelBox>& parts)
{
    // Rows per band: few boxes, each close around the quad.
    constexpr int bandRows = 16;
    if (item.toTarget.isAxisAligned() || bounds.isEmpty())
        return;
    Turned at = turned(item.toTarget);
    QuadReach reach(at.map, item.quad.rect);
    if (!reach.isFinite())
        return;
    for (int top = bounds.top; top < bounds.bottom; top += bandRows) {
        int bottom = std::min(bounds.bottom, top + bandRows);
        auto [first, end] = reach.columns(top - at.down, bottom - at.down);
        PixelBox part = PixelBox { first + at.right, top, end + at.right, bottom }.intersected(bounds);
        if (!part.isEmpty())
            parts.push_back(part);
    }
}

PixelBox Compositor::partBounds(const DrawItem& item, const Rect& unit)
{
    // Pixel centres this close to an edge count on both sides of it, for rounding.
    constexpr double nearEdge = 1.0 / 1024;
    const Rect& rect = item.quad.rect;
    Rect part { rect.minX() + unit.minX() * rect.width, rect.minY() + unit.minY() * rect.height, unit.width * rect.width,
        unit.height * rect.height };
    Rect mapped = item.toTarget.bounds(part);
    return { firstCovered(mapped.minX() - nearEdge), firstCovered(mapped.minY() - nearEdge),
        firstCovered(mapped.maxX() + nearEdge), firstCovered(mapped.maxY() + nearEdge) };
}

std::optional<Compositor::Span> Compositor::spanOf(const DrawItem& item, const PixelBox& clip)
{
    const Affine& map = item.toTarget;
    const Rect& rect = item.quad.rect;
    if (!map.isAxisAligned() || map.a == 0 || map.d == 0 || rect.isEmpty())
        return std::nullopt;
    double xA = map.a * rect.minX() + map.tx;
    double xB = map.a * rect.maxX() + map.tx;
    double yA = map.d * rect.minY() + map.ty;
    double yB = map.d * rect.maxY() + map.ty;
    Span span;
    span.left = std::max(clip.left, firstCovered(std::min(xA, xB)));
    span.top = std::max(clip.top, firstCovered(std::min(yA, yB)));
    span.bottom = std::min(clip.bottom, firstCovered(std::max(yA, yB)));
    span.count = std::min(clip.right, firstCovered(std::max(xA, xB))) - span.left;
    span.map = &map;
    span.rect = &rect;
    if (span.count <= 0 || span.top >= span.bottom)
        return std::nullopt;
    return span;
}

bool Compositor::coversOpaquely(const DrawItem& item, const PixelBox& box)
{
    const Quad& quad = item.quad;
    bool opaque = quad.texture ? quad.texture->isOpaque() : Color::toByte(quad.color.alpha) == 255;
    if (!opaque || quad.effect || quad.blendMode != BlendMode::alpha || item.alpha != 255 || box.isEmpty())
        return false;
    auto span = spanOf(item, box);
    return span && span->left == box.left && span->count == box.width() && span->top == box.top && span->bottom == box.bottom;
}

void Compositor::drawAligned(const DrawItem& item, Image& target, double time, const PixelBox& clip)
{
    const Quad& quad = item.quad;
    const Affine& map = item.toTarget;
    const Rect& rect = quad.rect;
    auto covered = spanOf(item, clip);
    if (!covered)
        return;
    const Span& span = *covered;
    // Where each covered pixel's centre falls across the quad: u from its left edge (0) to its
    // right (1), v from its bottom edge (0) to its top (1).
    m_us.resize(std::size_t(span.count));
    for (int i = 0; i < span.count; ++i)
        m_us[std::size_t(i)] = ((span.left + i + 0.5 - map.tx) / map.a - rect.minX()) / rect.width;

    if (quad.effect)
        drawEffect(item, span, target, time);
    else if (!quad.texture)
        drawPlain(item, span, target);
    else if (quad.texture->filtering() == Filtering::linear)
        drawLinear(item, span, target);
    else
        drawNearest(item, span, target);
}

void Compositor::drawEffect(const DrawItem& item, const Span& span, Image& target, double time)
{
    const Quad& quad = item.quad;
    const Effect& effect = *quad.effect;
    EffectContext context { time, samplerOf(quad), effect.uniforms, quad.attributes };
    Shade alphaOnly(Color::white(), 0, item.alpha);
    m_coords.resize(std::size_t(span.count));
    m_shaded.resize(std::size_t(span.count));
    // Rows where the effect leaves the texture as it is are drawn as the plain texture, runs of
    // opaque texels copied whole.
    const Texture* plain = effect.showsTexture && quad.texture && quad.texture->filtering() == Filtering::nearest
        ? quad.texture : nullptr;
    bool oneToOne = plain && nearestColumns(span, *plain);
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        for (int row = span.top; row < span.bottom; ++row) {
            auto v = float(span.vAt(row));
            if (plain && effect.showsTexture(context, v)) {
                int textureRow = texelIndex(1 - span.vAt(row), plain->height());
                std::uint8_t* out = target.pixel(span.left, row);
                if (oneToOne)
                    blendRow<mode>(*plain, textureRow, m_columns[0], span.count, out, alphaOnly, m_shortcuts);
                else
                    blendTexels<mode>(plain->row(textureRow), m_columns.data(), span.count, out, alphaOnly);
                continue;
            }
            for (std::size_t i = 0; i < m_coords.size(); ++i)
                m_coords[i] = { float(m_us[i]), v };
            quad.effect->function(context, m_coords, m_shaded);
            blendPixels<mode>(m_shaded.data(), span.count, target.pixel(span.left, row), alphaOnly, m_shortcuts);
        }
    });
}

void Compositor::drawPlain(const DrawItem& item, const Span& span, Image& target)
{
    Pixel plain = plainPixel(item.quad, item.alpha);
    if (plain.a == 0)
        return;
    std::uint8_t pixel[4] = { plain.r, plain.g, plain.b, plain.a };
    withMode(item.quad.blendMode, [&]<BlendMode mode>() {
        for (int row = span.top; row < span.bottom; ++row)
            fillRow<mode>(pixel, span.count, target.pixel(span.left, row), m_shortcuts);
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
        PixelBox box { span.left, span.top, span.left + span.count, span.bottom };
        withMode(quad.blendMode, [&]<BlendMode mode>() { blendKept<mode>(kept->samples, 0, 0, box, target, shade); });
        return;
    }
    m_taps.resize(std::size_t(span.count));
    for (std::size_t i = 0; i < m_taps.size(); ++i)
        m_taps[i] = tapAt(m_us[i], texture.width());
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        for (int row = span.top; row < span.bottom; ++row) {
            LinearTap rowTap = tapAt(1 - span.vAt(row), texture.height());
            std::uint8_t* out = target.pixel(span.left, row);
            for (const LinearTap& columnTap : m_taps) {
                std::uint8_t sampled[4];
                sampleLinear(texture, columnTap, rowTap, sampled);
                blendTexel<mode>(sampled, out, shade, changes);
                out += 4;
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
    const Affine& map = item.toTarget;
    const Rect& rect = quad.rect;
    m_taps.resize(std::size_t(whole->count));
    for (int i = 0; i < whole->count; ++i)
        m_taps[std::size_t(i)] = tapAt(((whole->left + i + 0.5 - map.tx) / map.a - rect.minX()) / rect.width, texture.width());
    m_row.resize(std::size_t(whole->count) * 4);
    for (int row = whole->top; row < whole->bottom; ++row) {
        LinearTap rowTap = tapAt(1 - whole->vAt(row), texture.height());
        for (int i = 0; i < whole->count; ++i)
            sampleLinear(texture, m_taps[std::size_t(i)], rowTap, &m_row[std::size_t(i) * 4]);
        kept.samples.addRow(m_row.data(), whole->left, whole->count);
    }
    return &kept;
}

void Compositor::drawNearest(const DrawItem& item, const Span& span, Image& target)
{
    const Quad& quad = item.quad;
    const Texture& texture = *quad.texture;
    Shade shade(quad.color, quad.colorBlendFactor, item.alpha);
    bool oneToOne = nearestColumns(span, texture);
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        // A stretched row is gathered first, from the texels tinted beforehand when the sprite is
        // tinted (clear texels as zeros, which change nothing), and blended as bytes.
        bool gather = untintedKind<mode> && m_shortcuts && !oneToOne;
        const std::uint8_t* tinted = gather && shade.tinted ? tintedTexels(texture, shade) : nullptr;
        gather = gather && (!shade.tinted || tinted);
        if (gather)
            m_row.resize(std::size_t(span.count) * 4);
        for (int row = span.top; row < span.bottom; ++row) {
            int textureRow = texelIndex(1 - span.vAt(row), texture.height());
            std::uint8_t* out = target.pixel(span.left, row);
            if (oneToOne) {
                blendRow<mode>(texture, textureRow, m_columns[0], span.count, out, shade, m_shortcuts);
                continue;
            }
            if constexpr (untintedKind<mode>) {
                if (gather) {
                    const std::uint8_t* source = tinted ? tinted + std::size_t(textureRow) * std::size_t(texture.width()) * 4
                                                        : texture.row(textureRow);
                    for (std::size_t i = 0; i < std::size_t(span.count); ++i) {
                        const std::uint8_t* texel = source + m_columns[i] * 4;
                        if (texel[3] == 0)
                            std::fill_n(&m_row[i * 4], 4, std::uint8_t(0));
                        else
                            std::memcpy(&m_row[i * 4], texel, 4);
                    }
                    blendUntinted<mode>(m_row.data(), span.count, out, shade.alpha);
                    continue;
                }
            }
            blendTexels<mode>(texture.row(textureRow), m_columns.data(), span.count, out, shade);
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

bool Compositor::nearestColumns(const Span& span, const Texture& texture)
{
    m_columns.resize(std::size_t(span.count));
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i] = texelIndex(m_us[i], texture.width());
    return contiguous(m_columns);
}

Compositor::Turned Compositor::turned(const Affine& map)
{
    // Far beyond any target, small enough that whole pixels less keep every bit of the rest.
    constexpr double farPixel = 1 << 30;
    Turned at { 0, 0, map };
    if (std::abs(map.tx) < farPixel) {
        at.right = int(std::floor(map.tx));
        at.map.tx = map.tx - at.right;
    }
    if (std::abs(map.ty) < farPixel) {
        at.down = int(std::floor(map.ty));
        at.map.ty = map.ty - at.down;
    }
    return at;
}

namespace {

// Target pixel centres back to a turned quad's coordinates, or nothing for a quad with no area.
std::optional<Affine> inverse(const Affine& map)
{
    double determinant = map.a * map.d - map.b * map.c;
    if (determinant == 0)
        return std::nullopt;
    Affine back { map.d / determinant, -map.b / determinant, -map.c / determinant, map.a / determinant, 0, 0 };
    back.tx = -(back.a * map.tx + back.c * map.ty);
    back.ty = -(back.b * map.tx + back.d * map.ty);
    return back;
}

// Where the centre of pixel (column, row) falls in the quad's unit square (u right, v up); none
// when it lies outside.
std::optional<TexCoord> unitAt(const Affine& back, const Rect& rect, int column, int row)
{
    Point local = back.apply({ column + 0.5, row + 0.5 });
    if (local.x < rect.minX() || local.x >= rect.maxX() || local.y <= rect.minY() || local.y > rect.maxY())
        return std::nullopt;
    return TexCoord { float((local.x - rect.minX()) / rect.width), float((local.y - rect.minY()) / rect.height) };
}

// The texel a texture shows at a place of its unit square, before any shading.
void sampleAt(const Texture& texture, TexCoord at, bool alikeRows, std::uint8_t* out)
{
    if (texture.filtering() == Filtering::nearest) {
        std::memcpy(out, texture.row(texelIndex(1 - at.v, texture.height())) + texelIndex(at.u, texture.width()) * 4, 4);
        return;
    }
    if (alikeRows)
        sampleAlikeRows(texture, tapAt(at.u, texture.width()), out);
    else
        sampleLinear(texture, tapAt(at.u, texture.width()), tapAt(1 - at.v, texture.height()), out);
}

}

void Compositor::drawRotated(const DrawItem& item, Image& target, double time, const PixelBox& clip)
{
    const Quad& quad = item.quad;
    const Rect& rect = quad.rect;
    Turned at = turned(item.toTarget);
    const Affine& map = at.map;
    auto back = inverse(map);
    if (!back)
        return;
    const Texture* texture = quad.texture;
    Shade shade(quad.color, quad.colorBlendFactor, item.alpha);
    if (texture && !quad.effect && m_shortcuts) {
        if (const KeptSamples* kept = turnedSamples(item, at, time)) {
            withMode(quad.blendMode, [&]<BlendMode mode>() { blendKept<mode>(*kept, at.right, at.down, clip, target, shade); });
            return;
        }
    }

    // Rows and columns from here on are relative to the translation's whole pixels.
    Rect bounds = map.bounds(rect);
    int left = std::max(clip.left - at.right, firstCovered(bounds.minX()));
    int right = std::min(clip.right - at.right, firstCovered(bounds.maxX()));
    int top = std::max(clip.top - at.down, firstCovered(bounds.minY()));
    int bottom = std::min(clip.bottom - at.down, firstCovered(bounds.maxY()));

    static const Uniforms none;
    EffectContext context { time, samplerOf(quad), quad.effect ? quad.effect->uniforms : none, quad.attributes };
    Shade alphaOnly(Color::white(), 0, item.alpha);
    Pixel filled = plainPixel(quad, item.alpha);
    // Only the columns the quad reaches along each row are tested; a quad whose corners are not
    // numbers has no reach, and all are.
    bool changes = shade.changesTexels();
    bool alikeRows = m_shortcuts && texture && texture->rowsAlike();
    QuadReach reach(map, rect);
    bool bounded = m_shortcuts && reach.isFinite();
    withMode(quad.blendMode, [&]<BlendMode mode>() {
        for (int row = top; row < bottom; ++row) {
            int from = left;
            int to = right;
            if (bounded) {
                auto [first, end] = reach.columns(row, row + 1);
                from = std::max(left, first);
                to = std::min(right, end);
            }
            for (int column = from; column < to; ++column) {
                auto unit = unitAt(*back, rect, column, row);
                if (!unit)
                    continue;
                std::uint8_t* pixel = target.pixel(column + at.right, row + at.down);
                if (quad.effect) {
                    Pixel out;
                    quad.effect->function(context, { &*unit, 1 }, { &out, 1 });
                    blendPixels<mode>(&out, 1, pixel, alphaOnly, false);
                } else if (!texture) {
                    std::uint8_t source[4] = { filled.r, filled.g, filled.b, filled.a };
                    PixelMath::blend<mode>(source, pixel);
                } else {
                    std::uint8_t sampled[4];
                    sampleAt(*texture, *unit, alikeRows, sampled);
                    blendTexel<mode>(sampled, pixel, shade, changes);
                }
            }
        }
    });
}

const KeptSamples* Compositor::turnedSamples(const DrawItem& item, const Turned& at, double time)
{
    const Quad& quad = item.quad;
    const Texture& texture = *quad.texture;
    const Rect& rect = quad.rect;
    const Affine& map = at.map;
    auto same = std::find_if(m_turned.begin(), m_turned.end(), [&](const TurnedSamples& kept) {
        return kept.texture == texture.serial() && sameBits(kept.map, map) && sameBits(kept.rect, rect);
    });
    if (same == m_turned.end()) {
        // First seen: a quad that turns on every frame is never sampled whole.
        if (m_turned.size() < keptTurnedQuads)
            m_turned.emplace_back();
        std::rotate(m_turned.begin(), m_turned.end() - 1, m_turned.end());
        m_turned.front() = { texture.serial(), map, rect, time, false, std::move(m_turned.front().samples) };
        return nullptr;
    }
    std::rotate(m_turned.begin(), same, same + 1);
    TurnedSamples& kept = m_turned.front();
    if (kept.sampled)
        return &kept.samples;
    Rect bounds = map.bounds(rect);
    PixelBox box { firstCovered(bounds.minX()), firstCovered(bounds.minY()), firstCovered(bounds.maxX()), firstCovered(bounds.maxY()) };
    QuadReach reach(map, rect);
    auto back = inverse(map);
    if (sameBits(kept.firstTime, time) || box.area() > maxKeptSamples || !reach.isFinite() || !back)
        return nullptr;
    kept.samples.clear(box.top);
    bool alikeRows = texture.rowsAlike();
    for (int row = box.top; row < box.bottom; ++row) {
        auto [first, end] = reach.columns(row, row + 1);
        int from = std::max(box.left, first);
        int count = std::max(0, std::min(box.right, end) - from);
        m_row.assign(std::size_t(count) * 4, 0);
        for (int i = 0; i < count; ++i) {
            if (auto unit = unitAt(*back, rect, from + i, row))
                sampleAt(texture, *unit, alikeRows, &m_row[std::size_t(i) * 4]);
        }
        kept.samples.addRow(m_row.data(), from, count);
    }
    kept.sampled = true;
    return &kept.samples;
}

}
