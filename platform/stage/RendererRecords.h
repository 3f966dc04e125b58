#pragma once

#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/SameBits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The renderer's own types that its files share: its workspace, and the records of drawn items
// it compares one frame with the next.

namespace dioravel {

// Whether an upright quad's edges and its places now and before are multiples of 1/256 this
// small: sums of two such are exact, so that an edge plus a place moved by whole pixels moves by
// as many.
inline bool placedOnExactGrid(const Affine& map, const Affine& was, const Rect& rect)
{
    constexpr double grid = 256;
    constexpr double farthest = 1 << 20;
    // Truncated rather than floored: floor is a call without SSE4.1.
    auto on = [](double value) { return std::abs(value) <= farthest && value * grid == double(std::int64_t(value * grid)); };
    return on(map.tx) && on(map.ty) && on(was.tx) && on(was.ty) && on(map.a * rect.minX()) && on(map.a * rect.maxX())
        && on(map.d * rect.minY()) && on(map.d * rect.maxY());
}

struct Renderer::Workspace {
    DrawList items;
    // The tree the kept list was made from, and what bringing it up to date changed.
    ListedTree tree;
    Relisting relisting;
    Compositor compositor;
};

// 160 bytes on a 32-byte boundary: an unchanged item's check reads two or three cache lines of
// records laid side by side, and nothing else of the record.
struct alignas(32) Renderer::Drawn {
    const Node* node = nullptr;
    // Textures by serial, 0 for none.
    std::uint64_t texture = 0;
    // The texture the node's own hold kept in the extras points to, while it has one.
    const Texture* held = nullptr;
    const Effect* effect = nullptr;
    Affine toTarget;
    Rect rect;
    Color color;
    double colorBlendFactor = 0;
    BlendMode blendMode = BlendMode::alpha;
    std::uint8_t alpha = 0;
    bool hasAttributes = false;

    // Whether noting the item after this record would give this record again: most items of a
    // frame are drawn just as in the last one, and their records are then kept as they are.
    bool records(const DrawnExtras& extras, const DrawItem& item) const;
};

struct Renderer::DrawnExtras {
    // For a rotated quad, the boxes along its bands of rows that hold what it may change.
    std::vector<PixelBox> parts;
    std::vector<float> attributes;
    std::uint64_t uniforms = 0;
    // The times its effect's output is known to hold between, as the record has it.
    EffectHold hold;
    // A small nearest texture drawn upright without effect, held until the next frame.
    TexturePtr texels;
    // The node's own hold on its texture, where it has one, kept with the record: while it is,
    // the texture is known again by its address alone.
    TexturePtr holding;
};

struct Renderer::Noted {
    Drawn drawn;
    Cover cover;
    DrawnExtras extras;
};

struct Renderer::Record {
    // Textures up to this many texels are held from one frame to the next to be compared.
    static constexpr long long maxComparedTexels = 256 * 256;

    const Drawn* drawn = nullptr;
    const PixelBox* bounds = nullptr;
    const DrawnExtras* extras = nullptr;

    // With what the same node drew last frame into a picture of the same size, whose pixels are
    // taken again when it stands and covers where it did.
    static void note(const DrawItem& item, int width, int height, const Record* last, Drawn& drawn, Cover& cover,
        DrawnExtras& extras)
    {
        PixelBox& bounds = cover.bounds;
        const Quad& quad = item.quad;
        std::uint64_t serial = quad.texture ? quad.texture->serial() : 0;
        const bool alike = last && last->drawn->texture == serial && (last->drawn->effect != nullptr) == (quad.effect != nullptr)
            && sameBits(last->drawn->rect, quad.rect);
        std::optional<PixelBox> moved;
        if (alike && sameBits(last->drawn->toTarget, item.toTarget)) {
            bounds = *last->bounds;
            extras.parts.assign(last->extras->parts.begin(), last->extras->parts.end());
        } else if (alike && (moved = movedBounds(*last, item, width, height))) {
            bounds = *moved;
            extras.parts.clear();
        } else {
            bounds = Compositor::bounds(item, width, height);
            extras.parts.clear();
            Compositor::boundsParts(item, bounds, extras.parts);
        }
        drawn.node = item.node;
        drawn.rect = quad.rect;
        drawn.texture = serial;
        drawn.color = quad.color;
        drawn.colorBlendFactor = quad.colorBlendFactor;
        drawn.blendMode = quad.blendMode;
        drawn.effect = quad.effect;
        drawn.hasAttributes = !quad.attributes.empty();
        drawn.toTarget = item.toTarget;
        drawn.alpha = item.alpha;
        extras.uniforms = quad.effect ? quad.effect->uniforms.revision() : 0;
        extras.hold = {};
        // Most items have none, then or now.
        if (!extras.attributes.empty() || !quad.attributes.empty())
            extras.attributes.assign(quad.attributes.begin(), quad.attributes.end());
        keepHold(extras.texels, heldTexels(item, extras.parts.empty()));
        keepHold(extras.holding, holderOf(quad));
        drawn.held = extras.holding.get();
        cover.turned = !extras.parts.empty();
        cover.cells = bounds.isEmpty() ? 0 : Cells(width).of(bounds.left, bounds.right);
        cover.firstBand = cover.cells ? std::uint16_t(bounds.top / Cells::bandRows) : 0;
        cover.endBand = cover.cells ? std::uint16_t((bounds.bottom - 1) / Cells::bandRows + 1) : 0;
    }

    // The bounds of an upright item that only moved by whole pixels, placed on the exact grid:
    // those it had, moved along, while neither place meets the picture's edges.
    // Its covered pixels move along exactly; its content's edges, widened as they are found, stay
    // around the same texels.
    static std::optional<PixelBox> movedBounds(const Record& last, const DrawItem& item, int width, int height)
    {
        const Affine& map = item.toTarget;
        const Affine& was = last.drawn->toTarget;
        const PixelBox& bounds = *last.bounds;
        const Rect& rect = item.quad.rect;
        auto inside = [&](const PixelBox& box) { return box.left > 0 && box.top > 0 && box.right < width && box.bottom < height; };
        if (bounds.isEmpty() || !inside(bounds) || !map.isAxisAligned() || !was.isAxisAligned() || !sameBits(map.a, was.a) || !sameBits(map.d, was.d)
            || !placedOnExactGrid(map, was, rect))
            return std::nullopt;
        const double right = map.tx - was.tx;
        const double down = map.ty - was.ty;
        if (right != double(int(right)) || down != double(int(down)))
            return std::nullopt;
        PixelBox moved { bounds.left + int(right), bounds.top + int(down), bounds.right + int(right), bounds.bottom + int(down) };
        if (!inside(moved))
            return std::nullopt;
        return moved;
    }

    // Holds what `from` holds, or nothing without it. The same texture, as most items of a frame
    // and many in a row keep, is kept as it is held: counting its holds is most of the work.
    static void keepHold(TexturePtr& into, const TexturePtr* from)
    {
        if (!from)
            into.reset();
        else if (into.get() != from->get())
            into = *from;
    }

    // The node's own hold on the quad's texture, when it has one. The quad was just made from it:
    // the hold is not read again, its line being cold by now.
    static const TexturePtr* holderOf(const Quad& quad) { return quad.texture ? quad.heldTexture : nullptr; }

    // The node's hold on the item's texture when it is one whose texels are kept to be compared
    // with the next frame's: small, nearest, drawn upright (whole, without parts) and without effect.
    static const TexturePtr* heldTexels(const DrawItem& item, bool whole)
    {
        const Quad& quad = item.quad;
        if (holderOf(quad) && !quad.effect && whole && item.toTarget.isAxisAligned() && quad.texture->filtering() == Filtering::nearest
            && (long long)quad.texture->width() * quad.texture->height() <= maxComparedTexels)
            return quad.heldTexture;
        return nullptr;
    }

    static bool sameAttributes(std::span<const float> a, std::span<const float> b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) { return sameBits(x, y); });
    }

    std::span<const PixelBox> parts() const { return extras->parts; }

    // Draws what the other drew but for its texels, of a texture of the same size, or its place.
    bool differsInTexelsOrPlaceFrom(const Record& other) const
    {
        const TexturePtr& texels = extras->texels;
        const TexturePtr& otherTexels = other.extras->texels;
        bool stands = sameBits(drawn->toTarget.tx, other.drawn->toTarget.tx) && sameBits(drawn->toTarget.ty, other.drawn->toTarget.ty);
        return texels && otherTexels && texels->width() == otherTexels->width() && texels->height() == otherTexels->height()
            && (stands || drawn->texture == other.drawn->texture) && drawsAlike(other);
    }

    // Damages the same pixels, whether drawing them alike or not.
    bool coversAs(const Record& other) const
    {
        return *bounds == *other.bounds && std::ranges::equal(parts(), other.parts());
    }

    // Draws the same pixels, effects at the same time aside.
    bool looksAs(const Record& other) const
    {
        return *bounds == *other.bounds && drawn->texture == other.drawn->texture && sameBits(drawn->toTarget.tx, other.drawn->toTarget.tx)
            && sameBits(drawn->toTarget.ty, other.drawn->toTarget.ty) && drawsAlike(other);
    }

    // Draws the same but perhaps for its texture, bounds and place.
    bool drawsAlike(const Record& other) const
    {
        const Drawn& a = *drawn;
        const Drawn& b = *other.drawn;
        // Alpha first: what most often differs, as items fade.
        return a.alpha == b.alpha && sameBits(a.rect, b.rect) && sameBits(a.color, b.color)
            && sameBits(a.colorBlendFactor, b.colorBlendFactor) && a.blendMode == b.blendMode && a.effect == b.effect
            && extras->uniforms == other.extras->uniforms && sameAttributes(extras->attributes, other.extras->attributes)
            && sameBits(a.toTarget.a, b.toTarget.a) && sameBits(a.toTarget.b, b.toTarget.b) && sameBits(a.toTarget.c, b.toTarget.c)
            && sameBits(a.toTarget.d, b.toTarget.d);
    }
};

}
