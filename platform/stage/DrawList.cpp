#include "platform/stage/DrawList.h"

#include "platform/stage/Color.h"
#include "platform/stage/Node.h"
#include "platform/stage/SameBits.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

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

// A depth that is not a number sorts as 0, so the order stays a strict one.
double listedDepth(double z) { return std::isnan(z) ? 0 : z; }

struct DepthKey {
    std::uint64_t depth;
    std::uint32_t index;
};

// A depth as a whole number that orders as the depth does: a negative one's bits flipped, any
// other's sign bit set, after -0 became 0.
std::uint64_t depthBits(double z)
{
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    auto bits = std::bit_cast<std::uint64_t>(z + 0.0);
    return bits & sign ? ~bits : bits | sign;
}

// Stable: equal depths keep their order. A byte that all keys share takes no pass.
void sortByDepth(std::vector<DepthKey>& keys, std::vector<DepthKey>& spare)
{
    constexpr int digits = 8;
    constexpr int values = 256;
    std::array<std::array<std::uint32_t, values>, digits> counts {};
    for (const DepthKey& key : keys) {
        for (int digit = 0; digit < digits; ++digit)
            ++counts[digit][(key.depth >> (8 * digit)) & 0xff];
    }
    spare.resize(keys.size());
    for (int digit = 0; digit < digits && !keys.empty(); ++digit) {
        auto& places = counts[digit];
        int shift = 8 * digit;
        if (places[(keys.front().depth >> shift) & 0xff] == keys.size())
            continue;
        std::uint32_t place = 0;
        for (std::uint32_t& count : places)
            place += std::exchange(count, place);
        for (const DepthKey& key : keys)
            spare[places[(key.depth >> shift) & 0xff]++] = key;
        keys.swap(spare);
    }
}

struct Walk {
    const RenderFilter* filter;
    std::vector<DrawItem>& items;
    Node::Revision since;

    // Returns whether the filter keeps the node or anything under it.
    bool visit(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked)
    {
        if (node.isHidden())
            return false;
        marked = marked || node.changedAt() > since;
        alpha *= node.alpha();
        z += node.zPosition();
        if (auto own = filter ? node.contentLayer() : std::nullopt)
            layer = own;
        std::uint8_t alpha8 = Color::toByte(alpha);
        // Nothing under a clear node shows; only a filter still wants to know what lies there.
        if (alpha8 == 0 && !filter)
            return false;
        std::size_t index = items.size();
        auto quad = alpha8 > 0 ? node.quad() : std::nullopt;
        if (quad)
            items.push_back({ &node, *quad, snapped(toTarget, quad->rect), alpha8, listedDepth(z), false, marked || quad->effect });
        bool kept = !filter;
        // As far as a sprite's fields, which its quad reads after the node's.
        node.visitChildrenAhead(sizeof(SpriteNode), [&](const Node& child) {
            // Hidden before placed: a hidden subtree costs nothing.
            if (child.isHidden())
                return;
            Affine childToTarget = toTarget * Affine::place(child.position(), child.xScale(), child.yScale(), child.zRotation());
            kept = visit(child, childToTarget, alpha, z, layer, marked) || kept;
        });
        if (filter)
            kept = kept || filter->keep(node, { z, layer });
        if (quad && !kept)
            items[index].dropped = true;
        return kept;
    }
};

struct Refresh {
    Node::Revision since;
    const NodeIndex& places;
    std::vector<DrawItem>& items;
    std::vector<std::uint32_t>& changed;

    // A node with changes below it, none above: its items and those of the nodes between are as
    // they were, a clear one's subtree drew nothing then and draws nothing now.
    bool seek(const Node& node, const Affine& toTarget, double alpha, double z)
    {
        if (node.changedAt() > since)
            return remake(node, toTarget, alpha, z);
        alpha *= node.alpha();
        z += node.zPosition();
        if (Color::toByte(alpha) == 0)
            return true;
        bool held = true;
        node.visitChildrenAhead(Node::revisionBytes, [&](const Node& child) {
            if (held && child.changedBelowAt() > since && !child.isHidden())
                held = seek(child, toTarget * Affine::place(child.position(), child.xScale(), child.yScale(), child.zRotation()), alpha, z);
        });
        return held;
    }

    // False when what the subtree lists may differ from what it listed: a node that draws now and
    // did not or the other way round, or a clear one, whose subtree may or may not have drawn.
    bool remake(const Node& node, const Affine& toTarget, double alpha, double z)
    {
        alpha *= node.alpha();
        z += node.zPosition();
        std::uint8_t alpha8 = Color::toByte(alpha);
        if (alpha8 == 0)
            return false;
        auto quad = node.quad();
        auto place = places.find(&node);
        if (quad.has_value() != place.has_value())
            return false;
        if (quad) {
            DrawItem& item = items[*place];
            if (!sameBits(item.z, listedDepth(z)))
                return false;
            item = { &node, *quad, snapped(toTarget, quad->rect), alpha8, item.z };
            changed.push_back(std::uint32_t(*place));
        }
        bool held = true;
        node.visitChildrenAhead(sizeof(SpriteNode), [&](const Node& child) {
            if (held && !child.isHidden())
                held = remake(child, toTarget * Affine::place(child.position(), child.xScale(), child.yScale(), child.zRotation()), alpha, z);
        });
        return held;
    }
};

}

void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
    std::vector<DrawItem>& items, std::uint64_t since)
{
    items.clear();
    Affine toTarget = placeRoot ? rootToTarget * Affine::place(root.position(), root.xScale(), root.yScale(), root.zRotation()) : rootToTarget;
    Walk { filter, items, since }.visit(root, toTarget, 1, 0, std::nullopt, false);
    // Only a filter drops items: without one the list is not gone over again for them.
    if (filter)
        std::erase_if(items, [](const DrawItem& item) { return item.dropped; });
    // Put in order by (depth, place in the walk) as small keys, then moved into that order once:
    // the items themselves are large. The keys go through a stable radix sort, a byte of the
    // depth at a time from the lowest, which keeps the walk's order among equal depths and costs
    // no comparison whose outcome the processor must guess (a frame's ~650 depths come in a
    // few hundred values in no order the walk foretells).
    thread_local std::vector<DepthKey> keys;
    thread_local std::vector<DepthKey> spare;
    keys.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i] = { depthBits(items[i].z), std::uint32_t(i) };
    sortByDepth(keys, spare);
    // Moved into place within the list, a cycle of the order at a time, rather than into a
    // second list: the items are written into memory the walk has just warmed, not into a list
    // as large that lies cold after the rest between frames. A key's index, once its item has
    // moved, is marked as done.
    constexpr std::uint32_t done = ~std::uint32_t(0);
    for (std::size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].index == done || keys[start].index == start)
            continue;
        DrawItem held = std::move(items[start]);
        std::size_t at = start;
        while (keys[at].index != start) {
            std::size_t from = keys[at].index;
            items[at] = std::move(items[from]);
            keys[at].index = done;
            at = from;
        }
        items[at] = std::move(held);
        keys[at].index = done;
    }
}

bool refreshDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, std::uint64_t since,
    const NodeIndex& places, std::vector<DrawItem>& items, std::vector<std::uint32_t>& changed)
{
    if (root.changedBelowAt() <= since || root.isHidden())
        return true;
    Affine toTarget = placeRoot ? rootToTarget * Affine::place(root.position(), root.xScale(), root.yScale(), root.zRotation()) : rootToTarget;
    return Refresh { since, places, items, changed }.seek(root, toTarget, 1, 0);
}

}
