#pragma once

#include "platform/stage/Affine.h"
#include "platform/stage/NodeIndex.h"
#include "platform/stage/Quad.h"
#include "platform/stage/RenderFilter.h"

#include <cstdint>
#include <vector>

namespace dioravel {

class Node;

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
    bool dropped = false;
    // Whether it may draw otherwise than the same node's item of the list the renderer kept: its
    // node or one above it was marked changed since, or it has an effect.
    bool marked = true;
};

// Walks the visible tree under root and lists what it draws, in drawing order: stable by global depth, so a parent
// comes before its children and earlier siblings before later ones at equal depth. Root's
// position, scales and rotation apply only when placeRoot; its alpha, depth and hiding always.
// Items are marked by the changes after revision `since`.
void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
    std::vector<DrawItem>& items, std::uint64_t since = 0);

// Brings the items collectDrawItems listed from root (placed the same, without a filter) up to
// date with the changes marked after revision `since`, where none may change which nodes draw
// or their order: the items of a node marked and of its subtree are made again where they stand,
// and their places added to `changed`. False when what draws may differ after all (a node that
// draws now and did not, or the other way round, or one made clear): the list is then to be made
// again. `places` finds an item's place by its node.
bool refreshDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, std::uint64_t since,
    const NodeIndex& places, std::vector<DrawItem>& items, std::vector<std::uint32_t>& changed);

}
