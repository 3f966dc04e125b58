#pragma once

#include "platform/stage/Affine.h"
#include "platform/stage/NodeIndex.h"
#include "platform/stage/Quad.h"
#include "platform/stage/RenderFilter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dioravel {

class Node;
struct Relisting;

// One quad to draw: its rectangle in node coordinates, the map from there to target pixels
// (x right, y down; a turned quad's corner snapped to a whole pixel), and the alpha
// inherited down to it.
struct DrawItem {
    // The node that draws it, to know it again in the next frame.
    const Node* node = nullptr;
    Quad quad;
    Affine toTarget;
    std::uint8_t alpha = 255;
    double z = 0;
    // Where its node stands in a walk of the tree, for a list kept from frame to frame: keys rise
    // in the walk's order, so that such a list is in the order of (z, key).
    std::uint64_t key = 0;
    bool dropped = false;
    // Whether it may draw otherwise than the same node's item of the list the renderer kept: its
    // node or one above it was marked changed since, or it has an effect.
    bool marked = true;
};

// The walk keys of a node and its subtree, [begin, end): its own item's key is begin, those
// below it lie past that. The rest of the range, past its subtree's keys, is room for children
// that come later.
struct ListedRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // The keys a child that comes takes for each node of its subtree; 0 when the range has no
    // room past its subtree's keys.
    std::uint64_t stride = 0;
    // Where its item stood in the list when last looked for, to try before a search.
    std::uint32_t place = 0;
    // Whether its children were walked: not when it was hidden or clear.
    bool open = false;
};

// What a list kept from frame to frame knows of the tree it lists: the ranges of the nodes
// walked, ranges of nodes since gone among them.
struct ListedTree {
    NodeMap<ListedRange> ranges;
    // The list's items by key, with their depths: where the items whose keys lie in a range
    // stand in the list is found through these.
    struct Keyed {
        std::uint64_t key = 0;
        double z = 0;
    };
    std::vector<Keyed> byKey;
    // How many nodes the last whole walk met: the table is made again once it holds many more.
    std::size_t walked = 0;
};

// The items to draw, in drawing order. Each item stays where it was put in the list's store and
// the order is a list of those places, so that bringing a kept list up to date moves small
// indices rather than whole items.
class DrawList {
public:
    std::size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    const DrawItem& operator[](std::size_t place) const { return m_store[m_order[place]]; }
    DrawItem& operator[](std::size_t place) { return m_store[m_order[place]]; }

private:
    friend void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
        DrawList& items, std::uint64_t since, ListedTree* tree);
    friend bool relistDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, std::uint64_t since, ListedTree& tree,
        DrawList& items, Relisting& relisting);
    std::vector<DrawItem> m_store;
    std::vector<std::uint32_t> m_order;
    // Places in the store of items that went, for those that come.
    std::vector<std::uint32_t> m_free;
};

// Walks the visible tree under root and lists what it draws, in drawing order: stable by global depth, so a parent
// comes before its children and earlier siblings before later ones at equal depth. Root's
// position, scales and rotation apply only when placeRoot; its alpha, depth and hiding always.
// Items are marked by the changes after revision `since`. Without a filter, and with `tree`,
// the items are keyed and the tree's ranges made anew.
void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
    DrawList& items, std::uint64_t since = 0, ListedTree* tree = nullptr);

// What bringing a kept list up to date changed in it.
struct Relisting {
    static constexpr std::uint32_t came = ~std::uint32_t(0);
    // Places, in the new list, of the items of nodes listed in both that were made again.
    std::vector<std::uint32_t> changed;
    // Whether items came, went or changed places. Then the items before `first` stand where they
    // stood, those from `last` on `moved` places further on; of those between, each one's place
    // in the old list (`came` for one whose node drew nothing there). The places, rising, of the
    // old list's items whose nodes draw nothing now, and of the new list's items whose nodes'
    // items went out of the list and came back in (they may stand elsewhere in the order).
    bool reshaped = false;
    std::size_t first = 0;
    std::size_t last = 0;
    std::ptrdiff_t moved = 0;
    std::vector<std::uint32_t> wasPlaces;
    std::vector<std::uint32_t> went;
    std::vector<std::uint32_t> cameBack;

    std::uint32_t wasPlace(std::size_t place) const
    {
        if (place < first)
            return std::uint32_t(place);
        if (place >= last)
            return std::uint32_t(std::ptrdiff_t(place) - moved);
        return wasPlaces[place - first];
    }
};

// Brings the items collectDrawItems listed with `tree` from root (placed the same, without a
// filter) up to date with the changes after revision `since`: the items of nodes marked, and of
// their subtrees, are made again where they stand; a subtree whose nodes came, went, were
// hidden or shown or changed depth is walked again and its items put in their places. False
// when the list is to be made again whole (its tree knows too little, or has no room left).
bool relistDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, std::uint64_t since, ListedTree& tree,
    DrawList& items, Relisting& relisting);

}
