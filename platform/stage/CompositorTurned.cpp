#include "platform/stage/Compositor.h"

#include "platform/stage/LinearTap.h"
#include "platform/stage/QuadReach.h"
#include "platform/stage/RowBlend.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

// The compositor's draws of turned quads, pixel by pixel through the inverse map, and their kept
// samples.
namespace dioravel {

using namespace RowBlend;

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

void Compositor::drawRotated(const DrawItem& item, Image& target, double time)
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
            withMode(quad.blendMode, [&]<BlendMode mode>() { blendKept<mode>(*kept, at.right, at.down, m_clips, target, shade); });
            return;
        }
    }

    Rect bounds = map.bounds(rect);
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
        for (const PixelBox& clip : m_clips) {
            // Rows and columns from here on are relative to the translation's whole pixels.
            int left = std::max(clip.left - at.right, firstCovered(bounds.minX()));
            int right = std::min(clip.right - at.right, firstCovered(bounds.maxX()));
            int top = std::max(clip.top - at.down, firstCovered(bounds.minY()));
            int bottom = std::min(clip.bottom - at.down, firstCovered(bounds.maxY()));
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
    kept.samples.pack();
    kept.sampled = true;
    return &kept.samples;
}

}
