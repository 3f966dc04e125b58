#include "platform/stage/Compositor.h"

#include "platform/stage/QuadReach.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dioravel {

Pixel Compositor::plainPixel(const Quad& quad, std::uint8_t alpha)
{
    Pixel pixel = quad.color.premultiplied();
    auto scale = [alpha](std::uint8_t channel) { return std::uint8_t(PixelMath::div255(channel * unsigned(alpha))); };
    return { scale(pixel.r), scale(pixel.g), scale(pixel.b), scale(pixel.a) };
}

TextureSampler Compositor::samplerOf(const Quad& quad)
{
    return TextureSampler(quad.texture, quad.texture ? Pixel {} : quad.color.premultiplied());
}

void Compositor::draw(const DrawItem& item, Image& target, double time, const PixelBox& clip)
{
    draw(item, target, time, std::span(&clip, 1));
}

void Compositor::draw(const DrawItem& item, Image& target, double time, std::span<const PixelBox> clips)
{
    const Quad& quad = item.quad;
    if (quad.rect.isEmpty() || (quad.texture && quad.texture->empty()) || clips.empty())
        return;
    // The box around the clips reaches their furthest edges (an item meets many boxes, and
    // uniting them one at a time took a call for each), found in the walk that looks for empty
    // ones. Boxes of damage lie inside the target, none empty: they are taken as they are, the
    // others cut to the target.
    auto aroundOf = [](std::span<const PixelBox> boxes) {
        PixelBox around = boxes.front();
        bool anyEmpty = false;
        for (const PixelBox& box : boxes) {
            around = { std::min(around.left, box.left), std::min(around.top, box.top), std::max(around.right, box.right),
                std::max(around.bottom, box.bottom) };
            anyEmpty |= box.isEmpty();
        }
        return std::pair(around, anyEmpty);
    };
    const PixelBox all { 0, 0, target.width, target.height };
    auto [around, anyEmpty] = aroundOf(clips);
    bool inside = around.intersected(all) == around && !anyEmpty;
    m_clips = clips;
    if (!inside) {
        m_clipped.clear();
        for (const PixelBox& clip : clips) {
            PixelBox cut = clip.intersected(all);
            if (!cut.isEmpty())
                m_clipped.push_back(cut);
        }
        if (m_clipped.empty())
            return;
        m_clips = m_clipped;
        around = aroundOf(m_clips).first;
    }
    if (item.toTarget.isAxisAligned())
        drawAligned(item, target, time, around);
    else
        drawRotated(item, target, time);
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

std::optional<Compositor::Homed> Compositor::homed(const DrawItem& item)
{
    const Affine& map = item.toTarget;
    if (!wholePlace(map.tx) || !wholePlace(map.ty))
        return std::nullopt;
    // Moved back by whole pixels, every pixel centre less the translation is the same number,
    // so each pixel shows the same texel; the covered pixels must move along exactly too.
    Homed moved { item, int(map.tx), int(map.ty) };
    moved.item.toTarget.tx = 0;
    moved.item.toTarget.ty = 0;
    auto whole = spanOf(item, farBox);
    auto placed = spanOf(moved.item, farBox);
    if (!whole || !placed || placed->left + moved.right != whole->left || placed->count != whole->count
        || placed->top + moved.down != whole->top || placed->bottom + moved.down != whole->bottom)
        return std::nullopt;
    return moved;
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

PixelBox Compositor::opaqueCover(const DrawItem& item)
{
    const Quad& quad = item.quad;
    bool opaque = quad.texture ? quad.texture->isOpaque() : Color::toByte(quad.color.alpha) == 255;
    if (!opaque || (quad.effect && !quad.effect->writesTexels) || quad.blendMode != BlendMode::alpha || item.alpha != 255)
        return {};
    auto span = spanOf(item, farBox);
    return span ? PixelBox { span->left, span->top, span->left + span->count, span->bottom } : PixelBox {};
}

}
