#include "platform/stage/DrawList.h"

#include "platform/stage/Color.h"
#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dioravel {

namespace {

// An axis-aligned quad's edges snap to whole pixels through the pixel centre rule. A turned
// quad's translation snaps so that the first corner of its rectangle lands on a whole pixel, a
// half going to the lower index as an edge does: it keeps its look while it moves within a
// pixel. The rest of the corner's place is held to 1/256 pixel, so that the translation's
// fraction is the same wherever the quad stands. Its children are placed from where it really is.
Affine snapped(const Affine& toTarget, const Rect& rect)
{
    constexpr double step = 1.0 / 256;
    if (toTarget.isAxisAligned())
        return toTarget;
    double cornerX = toTarget.a * rect.minX() + toTarget.c * rect.minY();
    double cornerY = toTarget.b * rect.minX() + toTarget.d * rect.minY();
    Affine whole = toTarget;
    whole.tx = std::ceil(toTarget.tx + cornerX - 0.5) - std::round(cornerX / step) * step;
    whole.ty = std::ceil(toTarget.ty + cornerY - 0.5) - std::round(cornerY / step) * step;
    // A place that is not a number stays as it is; nothing of it is drawn.
    if (!std::isfinite(whole.tx) || !std::isfinite(whole.ty))
        return toTarget;
    return whole;
}

// A frame finds the nodes it walks cold, each in its own place on the heap. The walk asks for
// the lines of the siblings a few places ahead while it works on the one before, rather than
// waiting for each in turn: as far as a sprite's fields, which its quad reads after the node's.
constexpr std::size_t lookAhead = 8;

void prefetch(const Node* node)
{
    constexpr std::size_t line = 64;
    const auto* bytes = reinterpret_cast<const char*>(node);
    for (std::size_t at = 0; at < sizeof(SpriteNode); at += line)
        __builtin_prefetch(bytes + at);
}

struct Walk {
    const RenderFilter* filter;
    std::vector<DrawItem>& items;

    // Returns whether the filter keeps the node or anything under it.
    bool visit(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer)
    {
        if (node.isHidden)
            return false;
        alpha *= node.alpha;
        z += node.zPosition;
        if (auto own = filter ? node.contentLayer() : std::nullopt)
            layer = own;
        std::uint8_t alpha8 = Color::toByte(alpha);
        // Nothing under a clear node shows; only a filter still wants to know what lies there.
        if (alpha8 == 0 && !filter)
            return false;
        std::size_t index = items.size();
        auto quad = alpha8 > 0 ? node.quad() : std::nullopt;
        // A depth that is not a number sorts as 0, so the order stays a strict one.
        if (quad)
            items.push_back({ &node, *quad, snapped(toTarget, quad->rect), alpha8, std::isnan(z) ? 0 : z });
        bool kept = !filter;
        const auto& children = node.children();
        std::size_t count = children.size();
        for (std::size_t k = 0; k < std::min(count, lookAhead); ++k)
            prefetch(children[k].get());
        for (std::size_t k = 0; k < count; ++k) {
            if (k + lookAhead < count)
                prefetch(children[k + lookAhead].get());
            const Node* child = children[k].get();
            // Hidden before placed: a hidden subtree costs nothing.
            if (child->isHidden)
                continue;
            Affine childToTarget = toTarget * Affine::place(child->position, child->xScale, child->yScale, child->zRotation);
            kept = visit(*child, childToTarget, alpha, z, layer) || kept;
        }
        if (filter)
            kept = kept || filter->keep(node, { z, layer });
        if (quad && !kept)
            items[index].dropped = true;
        return kept;
    }
};

}

void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
    std::vector<DrawItem>& items)
{
    items.clear();
    Affine toTarget = placeRoot ? rootToTarget * Affine::place(root.position, root.xScale, root.yScale, root.zRotation) : rootToTarget;
    Walk { filter, items }.visit(root, toTarget, 1, 0, std::nullopt);
    std::erase_if(items, [](const DrawItem& item) { return item.dropped; });
    // Sorted by (depth, place in the walk) as small keys, then moved into that order once: the
    // items themselves are large, and a stable sort of them moved each many times.
    struct Key {
        double z;
        std::uint32_t index;
    };
    auto before = [](const Key& a, const Key& b) { return a.z < b.z || (a.z == b.z && a.index < b.index); };
    thread_local std::vector<Key> keys;
    thread_local std::vector<DrawItem> sorted;
    // The order of the last list, as places in the walk: a frame whose items stand at the same
    // depths in the same walk has the same order, which is checked rather than sorted for. No
    // two keys are alike, so an order that holds is the one sorting gives.
    thread_local std::vector<std::uint32_t> lastOrder;
    keys.resize(items.size());
    bool holds = lastOrder.size() == items.size();
    for (std::size_t k = 0; k < items.size() && holds; ++k) {
        keys[k] = { items[lastOrder[k]].z, lastOrder[k] };
        holds = k == 0 || before(keys[k - 1], keys[k]);
    }
    if (!holds) {
        for (std::size_t i = 0; i < items.size(); ++i)
            keys[i] = { items[i].z, std::uint32_t(i) };
        std::sort(keys.begin(), keys.end(), before);
        lastOrder.resize(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k)
            lastOrder[k] = keys[k].index;
    }
    sorted.clear();
    for (const Key& key : keys)
        sorted.push_back(std::move(items[key.index]));
    items.swap(sorted);
}

}
