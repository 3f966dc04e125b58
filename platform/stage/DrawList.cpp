#include "platform/stage/DrawList.h"

#include "platform/stage/DrawListWalk.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace dioravel {

namespace {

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

}

void collectDrawItems(const Node& root, bool placeRoot, const Affine& rootToTarget, const RenderFilter* filter,
    DrawList& list, std::uint64_t since, ListedTree* tree)
{
    using namespace listing;
    std::vector<DrawItem>& items = list.m_store;
    items.clear();
    list.m_free.clear();
    Affine toTarget = placeRoot ? placedIn(root, rootToTarget) : rootToTarget;
    thread_local std::vector<WalkedNode> walked;
    walked.clear();
    bool keyed = tree && !filter;
    Walk { filter, items, since, keyed ? &walked : nullptr }.visit(root, toTarget, 1, 0, std::nullopt, false);
    if (keyed) {
        tree->ranges.reset(walked.size());
        tree->walked = walked.size();
        keyWalk(walked, items, 0, 0, allKeys, allKeys / (2 * walked.size()), true, *tree);
        // In the walk's order, the keys rise.
        tree->byKey.clear();
        for (const DrawItem& item : items)
            tree->byKey.push_back({ item.key, item.z });
    }
    // Only a filter drops items: without one the list is not gone over again for them.
    if (filter)
        std::erase_if(items, [](const DrawItem& item) { return item.dropped; });
    // Put in order by (depth, place in the walk): the keys go through a stable radix sort, a byte
    // of the depth at a time from the lowest, which keeps the walk's order among equal depths and
    // costs no comparison whose outcome the processor must guess (a frame's ~650 depths come in a
    // few hundred values in no order the walk foretells). The items stay where the walk put them.
    thread_local std::vector<DepthKey> keys;
    thread_local std::vector<DepthKey> spare;
    keys.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i] = { depthBits(items[i].z), std::uint32_t(i) };
    sortByDepth(keys, spare);
    list.m_order.resize(keys.size());
    for (std::size_t place = 0; place < keys.size(); ++place)
        list.m_order[place] = keys[place].index;
}

}
