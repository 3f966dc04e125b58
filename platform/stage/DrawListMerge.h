#pragma once

#include "platform/stage/DrawListWalk.h"

#include <cstdint>
#include <vector>

namespace dioravel::listing {

// Takes out the items whose keys lie in `drops` and puts `fresh` in among the others by (depth,
// key): what lies between the first and the last place that changed is made again, from blocks
// of the old list and the fresh items, and what lies past it moves along as a block. Notes where
// the items between stood in the old list (an item of a node whose item went counts as the
// same), which went for good, and where the items in `changed` moved to. False when the list
// does not hold an item its keys say it holds.
bool mergeDrawItems(std::vector<KeyRange>& drops, std::vector<DrawItem>& fresh, const DrawList& items, std::vector<DrawItem>& store,
    std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& free, ListedTree& tree, Relisting& relisting);

}
