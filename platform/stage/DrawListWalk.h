#pragma once

// What collecting a draw list and bringing a kept one up to date share: the walk over the tree,
// the keys it gives, and the search of a list by depth and key.

#include "platform/stage/DrawList.h"
#include "platform/stage/Node.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel::listing {

// An axis-aligned quad's edges snap to whole pixels through the pixel centre rule. A turned
// quad's translation snaps so that the first corner of its rectangle lands on a whole pixel, a
// half going to the lower index as an edge does: it keeps its look while it moves within a
// pixel. The rest of the corner's place is held to 1/256 pixel, so that the translation's
// fraction is the same wherever the quad stands. Its children are placed from where it really is.
// Inline for the axis-aligned, nearly every quad, which stand as they are.
Affine snappedTurned(const Affine& toTarget, const Rect& rect);
inline Affine snapped(const Affine& toTarget, const Rect& rect) { return toTarget.isAxisAligned() ? toTarget : snappedTurned(toTarget, rect); }

// A depth that is not a number sorts as 0, so the order stays a strict one.
inline double listedDepth(double z) { return std::isnan(z) ? 0 : z; }

// A place of a node in its parent, applied to where the parent draws.
inline Affine placedIn(const Node& node, const Affine& parentToTarget)
{
    return parentToTarget * Affine::place(node.position(), node.xScale(), node.yScale(), node.zRotation());
}

// A node a walk that keeps the tree met: where the walk of its subtree ended, and whether its
// children were walked.
struct WalkedNode {
    const Node* node = nullptr;
    std::uint32_t end = 0;
    bool open = false;
};

struct Walk {
    const RenderFilter* filter;
    std::vector<DrawItem>& items;
    Node::Revision since;
    // Where the tree is kept: every node met, hidden children too, in the walk's order. An
    // item's key is its node's place here until the walk is keyed.
    std::vector<WalkedNode>* walked = nullptr;

    // Returns whether the filter keeps the node or anything under it.
    bool visit(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked);
    bool visitChild(const Node& child, const Affine& parentToTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked);

private:
    bool visitShown(const Node& node, const Affine& toTarget, double alpha, double z, std::optional<std::string_view> layer,
        bool marked, std::size_t at);
};

// The keys a whole walk starts from: half of them are room for children that come later.
constexpr std::uint64_t allKeys = std::uint64_t(1) << 63;

// Spreads keys over [lo, hi) for the nodes a walk met and the items it listed from `firstItem`
// on, `stride` apart in the walk's order, and notes the nodes' ranges. The first node, when it
// is the root of the walk, keeps all of [lo, hi), the room past its subtree going to children
// that come later, a small part of the stride for each of their nodes: many can come before
// it is walked again. Any other node has no room.
void keyWalk(const std::vector<WalkedNode>& walked, std::vector<DrawItem>& items, std::size_t firstItem, std::uint64_t lo,
    std::uint64_t hi, std::uint64_t stride, bool rooted, ListedTree& tree);

// Keys [lo, hi) hold, the place in the walk of another: a run a list drops.
struct KeyRange {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
};

// The place in the list of the item keyed so at depth z, or of the first item after it.
inline std::size_t placeBefore(const DrawList& items, double z, std::uint64_t key)
{
    std::size_t lo = 0;
    std::size_t hi = items.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        const DrawItem& item = items[mid];
        if (item.z < z || (item.z == z && item.key < key))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}
