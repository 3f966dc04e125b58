#include "platform/stage/Color.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/DrawListMerge.h"
#include "platform/stage/DrawListWalk.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace dioravel::listing {

namespace {

// A subtree to walk again: one node, or the children of a node from `from` on, which came since.
struct Rewalk {
    const Node* node = nullptr;
    std::optional<std::size_t> from;
    // Where the node draws, or its parent for children; the alpha and depth above them.
    Affine toTarget;
    double alpha = 1;
    double z = 0;
    KeyRange keys;
    std::uint64_t stride = 0;
};

// Finds, in the kept list, where the nodes whose marks or places in the tree changed since stood,
// and what of it is to be dropped and walked again.
struct Relist {
    const Node& root;
    Node::Revision since;
    ListedTree& tree;
    DrawList& items;
    std::vector<std::uint32_t>& changed;
    std::vector<KeyRange>& drops;
    std::vector<Rewalk>& rewalks;
    bool held = true;
    // How far the item last found off its noted place stood from it: items that came or went
    // before it moved every later one alike, so the next one off its place is looked for there first.
    std::int64_t lastMove = 0;

    // What a visit of a changed child reads first, asked for together for all of a node's
    // changed children: its revisions and its range.
    auto ahead() const
    {
        return [this](const Node* child) {
            Node::prefetch(child, Node::revisionBytes);
            tree.ranges.prefetch(child);
        };
    }

    ListedRange* rangeOf(const Node& node)
    {
        ListedRange* range = tree.ranges.find(&node);
        held = held && range;
        return range;
    }

    // The place of the item a node keyed so draws at depth z, if it drew. Items come and go a
    // few at a time: it is looked for first where it stood when last found, and a few places
    // either side (keys are the walk's, each node's its own).
    std::optional<std::uint32_t> placeOf(ListedRange& range, double z)
    {
        constexpr std::uint32_t near = 4;
        const auto count = std::uint32_t(items.size());
        if (range.place < count && items[range.place].key == range.begin)
            return range.place;
        // A move the search below found, so within the places it looks at: it would find the same.
        if (lastMove != 0) {
            const std::int64_t moved = std::int64_t(range.place) + lastMove;
            if (moved >= 0 && moved < std::int64_t(count) && items[std::size_t(moved)].key == range.begin) {
                range.place = std::uint32_t(moved);
                return range.place;
            }
        }
        for (std::uint32_t place = range.place > near ? range.place - near : 0; place < count && place <= range.place + near; ++place) {
            if (items[place].key == range.begin) {
                lastMove = std::int64_t(place) - std::int64_t(range.place);
                range.place = place;
                return place;
            }
        }
        std::size_t place = placeBefore(items, z, range.begin);
        if (place == items.size() || items[place].key != range.begin)
            return std::nullopt;
        range.place = std::uint32_t(place);
        return range.place;
    }

    void drop(std::uint64_t lo, std::uint64_t hi)
    {
        if (lo < hi)
            drops.push_back({ lo, hi });
    }

    // The node and its subtree walked again within the node's range, in place of what they listed.
    void rewalk(const Node& node, const ListedRange& range, const Affine& toTarget, double alpha, double z)
    {
        // The root's range has no place in another: the list is made whole again.
        held = held && &node != &root;
        drop(range.begin, range.end);
        rewalks.push_back({ &node, std::nullopt, toTarget, alpha, z, { range.begin, range.end }, 0 });
    }

    // A child that was the parent's child when the list was made.
    void child(const Node& node, const Affine& parentToTarget, double alpha, double z, bool remade)
    {
        if (node.relistedAt() > since) {
            if (ListedRange* range = rangeOf(node))
                rewalk(node, *range, placedIn(node, parentToTarget), alpha, z);
            return;
        }
        if (!node.isHidden())
            seek(node, placedIn(node, parentToTarget), alpha, z, remade);
    }

    // A node with changes in its subtree, listed before at the same place, shown then and now.
    void seek(const Node& node, const Affine& toTarget, double alphaAbove, double zAbove, bool remade)
    {
        remade = remade || node.changedAt() > since;
        double alpha = alphaAbove * node.alpha();
        double z = zAbove + node.zPosition();
        std::uint8_t alpha8 = Color::toByte(alpha);
        const auto& children = node.children();
        // Children that came since stand after all those that were there.
        std::size_t firstNew = children.size();
        while (firstNew > 0 && children[firstNew - 1]->addedAt() > since)
            --firstNew;
        bool childrenChanged = firstNew < children.size() || node.childLeftAt() > since;
        if (!remade && !childrenChanged) {
            // Clear then as now.
            if (alpha8 == 0)
                return;
            node.visitChildrenChangedAfter(since, ahead(), [&](const Node& child) {
                if (held)
                    this->child(child, toTarget, alpha, z, false);
            });
            return;
        }
        ListedRange* range = rangeOf(node);
        if (!range)
            return;
        if (alpha8 == 0 && !range->open)
            return;
        if (alpha8 == 0 || !range->open) {
            rewalk(node, *range, toTarget, alphaAbove, zAbove);
            return;
        }
        // The keys past the children that stayed, for those that came; with too few, the node is
        // walked again whole, which leaves it room.
        std::size_t came = children.size() - firstNew;
        std::uint64_t room = range->begin + 1;
        if (came > 0 && firstNew > 0) {
            ListedRange* last = rangeOf(*children[firstNew - 1]);
            if (!last)
                return;
            room = last->end;
        }
        if (came > 0 && (room > range->end || range->stride == 0 || (range->end - room) / came < range->stride)) {
            rewalk(node, *range, toTarget, alphaAbove, zAbove);
            return;
        }
        if (remade) {
            const auto place = placeOf(*range, listedDepth(z));
            // A node whose own drawing held since its item was made draws that item's quad, only
            // elsewhere: the item is placed again rather than made again.
            std::optional<Quad> quad;
            if (!place || node.drawnAt() > since) {
                quad = node.quad();
                if (quad.has_value() != place.has_value()) {
                    rewalk(node, *range, toTarget, alphaAbove, zAbove);
                    return;
                }
            }
            if (place) {
                DrawItem& item = items[*place];
                // Field by field, its depth and key kept: a whole item made and copied is large.
                item.node = &node;
                if (quad)
                    item.quad = *quad;
                item.toTarget = snapped(toTarget, item.quad.rect);
                item.alpha = alpha8;
                item.dropped = false;
                item.marked = true;
                changed.push_back(*place);
            }
        }
        if (node.childLeftAt() > since) {
            // What lies between the children that stayed is of those that left; the children
            // before the lowest place one left from stayed side by side. The children's ranges
            // lie scattered over the table: each is asked for a few children ahead of its look-up.
            const std::size_t first = std::min(node.lowestPlaceLeftAfter(since), firstNew);
            std::uint64_t from = range->begin + 1;
            if (first > 0) {
                const ListedRange* before = rangeOf(*children[first - 1]);
                if (!before)
                    return;
                from = before->end;
            }
            constexpr std::size_t ahead = Node::prefetchAhead;
            for (std::size_t k = first; k < std::min(firstNew, first + ahead); ++k)
                tree.ranges.prefetch(children[k].get());
            for (std::size_t k = first; k < firstNew && held; ++k) {
                if (k + ahead < firstNew)
                    tree.ranges.prefetch(children[k + ahead].get());
                if (const ListedRange* kept = rangeOf(*children[k])) {
                    drop(from, kept->begin);
                    from = kept->end;
                }
            }
            drop(from, range->end);
        }
        if (came > 0)
            rewalks.push_back({ &node, firstNew, toTarget, alpha, z, { room, range->end }, range->stride });
        auto visit = [&](const Node& child) {
            if (held && child.addedAt() <= since)
                this->child(child, toTarget, alpha, z, remade);
        };
        // Children of a node remade draw elsewhere with it; otherwise only those with changes.
        if (remade)
            node.visitChildrenAhead(Node::revisionBytes, visit);
        else
            node.visitChildrenChangedAfter(since, ahead(), visit);
    }
};

// Walks again what the relist found, into `fresh`, keyed within its ranges; false when one has
// no room left for what it holds now.
bool walkAgain(const std::vector<Rewalk>& rewalks, Node::Revision since, ListedTree& tree, std::vector<DrawItem>& fresh)
{
    thread_local std::vector<WalkedNode> walked;
    for (const Rewalk& again : rewalks) {
        walked.clear();
        std::size_t firstItem = fresh.size();
        Walk walk { nullptr, fresh, since, &walked };
        if (again.from) {
            const auto& children = again.node->children();
            for (std::size_t k = *again.from; k < children.size(); ++k)
                walk.visitChild(*children[k], again.toTarget, again.alpha, again.z, std::nullopt, true);
        } else {
            walk.visit(*again.node, again.toTarget, again.alpha, again.z, std::nullopt, true);
        }
        std::uint64_t keys = again.keys.hi - again.keys.lo;
        // A node walked again keeps its range, half of it room; children that came take the stride
        // their parent keeps for them while there is room, and share what is left after that.
        std::uint64_t stride = again.from ? std::min(again.stride, keys / walked.size()) : keys / (2 * walked.size());
        if (stride == 0)
            return false;
        keyWalk(walked, fresh, firstItem, again.keys.lo, again.keys.hi, stride, !again.from, tree);
    }
    return true;
}

}

}

namespace dioravel {

bool relistDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, std::uint64_t since, ListedTree& tree,
    DrawList& items, Relisting& relisting)
{
    using namespace listing;
    relisting.changed.clear();
    relisting.reshaped = false;
    // Each walk again notes its nodes anew; those of nodes gone stay until the table is made again.
    if (root.relistedAt() > since || tree.ranges.isEmpty() || tree.ranges.size() > 4 * tree.walked + 64)
        return false;
    if (root.changedBelowAt() <= since || root.isHidden())
        return true;
    thread_local std::vector<KeyRange> drops;
    thread_local std::vector<Rewalk> rewalks;
    drops.clear();
    rewalks.clear();
    Affine toTarget = placeRoot ? placedIn(root, rootToTarget) : rootToTarget;
    Relist relist { root, since, tree, items, relisting.changed, drops, rewalks };
    relist.seek(root, toTarget, 1, 0, false);
    if (!relist.held)
        return false;
    if (drops.empty() && rewalks.empty())
        return true;
    thread_local std::vector<DrawItem> fresh;
    fresh.clear();
    if (!walkAgain(rewalks, since, tree, fresh))
        return false;
    return mergeDrawItems(drops, fresh, items, items.m_store, items.m_order, items.m_free, tree, relisting);
}

}
