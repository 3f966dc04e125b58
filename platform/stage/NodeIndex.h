#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace dioravel {

class Node;

// Where each of a list of nodes stands in it, found by the node: an open table kept between
// uses, so that filling it again allocates nothing. The first place of a node listed twice wins.
class NodeIndex {
public:
    // Starts over with `count` nodes, the node at place i being nodeAt(i).
    template<typename NodeAt>
    void assign(std::size_t count, NodeAt nodeAt)
    {
        // At most half full, so that runs of taken slots stay short.
        std::size_t capacity = std::bit_ceil(std::max<std::size_t>(2 * count, 16));
        m_slots.assign(capacity, Slot {});
        m_mask = capacity - 1;
        for (std::size_t place = 0; place < count; ++place) {
            const Node* node = nodeAt(place);
            for (std::size_t at = slotOf(node);; at = (at + 1) & m_mask) {
                if (m_slots[at].node == node)
                    break;
                if (!m_slots[at].node) {
                    m_slots[at] = { node, place };
                    break;
                }
            }
        }
        m_filled = true;
    }
    // Empty until the next assign.
    void clear() { m_filled = false; }
    bool isEmpty() const { return !m_filled; }

    std::optional<std::size_t> find(const Node* node) const
    {
        if (!m_filled || !node)
            return std::nullopt;
        for (std::size_t at = slotOf(node);; at = (at + 1) & m_mask) {
            if (m_slots[at].node == node)
                return m_slots[at].place;
            if (!m_slots[at].node)
                return std::nullopt;
        }
    }

private:
    struct Slot {
        const Node* node = nullptr;
        std::size_t place = 0;
    };

    std::size_t slotOf(const Node* node) const
    {
        // Fibonacci hashing of the address: its low bits say little, nodes being aligned.
        auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(node));
        return std::size_t((bits * 0x9e3779b97f4a7c15u) >> 32) & m_mask;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    bool m_filled = false;
};

}
