#include "platform/stage/DrawListWalk.h"

#include "platform/stage/Color.h"
#include "platform/stage/SpriteNode.h"

namespace dioravel::listing {

Affine snappedTurned(const Affine& toTarget, const Rect& rect)
{
    constexpr double step = 1.0 / 256;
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

bool Walk::visit(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer, bool marked)
{
    std::size_t at = walked ? walked->size() : 0;
    if (walked)
        walked->push_back({ &node });
    bool kept = visitShown(node, toTarget, alpha, z, layer, marked, at);
    if (walked)
        (*walked)[at].end = std::uint32_t(walked->size());
    return kept;
}

bool Walk::visitChild(const Node& child, const Affine& parentToTarget, double alpha, double z, std::optional<std::string_view> layer,
    bool marked)
{
    // Hidden before placed: a hidden subtree costs nothing.
    if (child.isHidden()) {
        if (walked)
            walked->push_back({ &child, std::uint32_t(walked->size() + 1) });
        return false;
    }
    return visit(child, placedIn(child, parentToTarget), alpha, z, layer, marked);
}

bool Walk::visitShown(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer,
    bool marked, std::size_t at)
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
    if (walked)
        (*walked)[at].open = true;
    std::size_t index = items.size();
    auto quad = alpha8 > 0 ? node.quad() : std::nullopt;
    if (quad)
        items.push_back({ &node, *quad, snapped(toTarget, quad->rect), alpha8, listedDepth(z), at, false, marked || quad->effect });
    bool kept = !filter;
    // As far as a sprite's fields, which its quad reads after the node's.
    node.visitChildrenAhead(sizeof(SpriteNode), [&](const Node& child) {
        kept = visitChild(child, toTarget, alpha, z, layer, marked) || kept;
    });
    if (filter)
        kept = kept || filter->keep(node, { z, layer });
    if (quad && !kept)
        items[index].dropped = true;
    return kept;
}

// A small part of a root's stride for each node of a child that comes.
constexpr std::uint64_t strideShareOfCome = 16;

void keyWalk(const std::vector<WalkedNode>& walked, std::vector<DrawItem>& items, std::size_t firstItem, std::uint64_t lo,
    std::uint64_t hi, std::uint64_t stride, bool rooted, ListedTree& tree)
{
    for (std::size_t i = firstItem; i < items.size(); ++i)
        items[i].key = lo + items[i].key * stride;
    for (std::size_t at = 0; at < walked.size(); ++at) {
        const WalkedNode& node = walked[at];
        bool root = rooted && at == 0;
        tree.ranges.insertOrAssign(node.node, { lo + at * stride, root ? hi : lo + node.end * stride, root ? stride / strideShareOfCome : 0, 0, node.open });
    }
}

}
