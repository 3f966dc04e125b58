#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace dioravel {

class Node;

// A value for each of some nodes, found by the node's address: an open table kept between uses,
// so that filling it again allocates nothing. The node is only compared, never read.
template<typename Value>
class NodeMap {
public:
    // Starts over, empty, with room for `count` nodes.
    void reset(std::size_t count)
    {
        // At most half full, so that runs of taken slots stay short.
        std::size_t capacity = std::bit_ceil(std::max<std::size_t>(2 * count, 16));
        m_slots.assign(capacity, Slot {});
        m_mask = capacity - 1;
        m_size = 0;
        m_filled = true;
    }
    // Empty until the next reset.
    void clear() { m_filled = false; }
    bool isEmpty() const { return !m_filled; }
    std::size_t size() const { return m_size; }

    // The node's value, made from `value` when it had none; whether it had none.
    std::pair<Value&, bool> emplace(const Node* node, const Value& value)
    {
        if (2 * (m_size + 1) > m_slots.size())
            grow();
        for (std::size_t at = slotOf(node);; at = (at + 1) & m_mask) {
            if (m_slots[at].node == node)
                return { m_slots[at].value, false };
            if (!m_slots[at].node) {
                m_slots[at] = { node, value };
                ++m_size;
                return { m_slots[at].value, true };
            }
        }
    }
    void insertOrAssign(const Node* node, const Value& value)
    {
        auto [held, added] = emplace(node, value);
        if (!added)
            held = value;
    }

    const Value* find(const Node* node) const
    {
        if (!m_filled || !node)
            return nullptr;
        for (std::size_t at = slotOf(node);; at = (at + 1) & m_mask) {
            if (m_slots[at].node == node)
                return &m_slots[at].value;
            if (!m_slots[at].node)
                return nullptr;
        }
    }
    Value* find(const Node* node) { return const_cast<Value*>(std::as_const(*this).find(node)); }
    // Asks for the memory where the node's value would be found, ahead of a find.
    void prefetch(const Node* node) const
    {
        if (m_filled)
            __builtin_prefetch(&m_slots[slotOf(node)]);
    }

private:
    struct Slot {
        const Node* node = nullptr;
        Value value {};
    };

    std::size_t slotOf(const Node* node) const
    {
        // Fibonacci hashing of the address: its low bits say little, nodes being aligned.
        auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(node));
        return std::size_t((bits * 0x9e3779b97f4a7c15u) >> 32) & m_mask;
    }

    void grow()
    {
        std::vector<Slot> slots = std::move(m_slots);
        reset(slots.size());
        for (const Slot& slot : slots) {
            if (slot.node)
                emplace(slot.node, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_size = 0;
    bool m_filled = false;
};

// Where each of a list of nodes stands in it, found by the node. The first place of a node
// listed twice wins.
class NodeIndex {
public:
    // Starts over with `count` nodes, the node at place i being nodeAt(i).
    template<typename NodeAt>
    void assign(std::size_t count, NodeAt nodeAt)
    {
        m_places.reset(count);
        for (std::size_t place = 0; place < count; ++place)
            m_places.emplace(nodeAt(place), place);
    }
    // Empty until the next assign.
    void clear() { m_places.clear(); }
    bool isEmpty() const { return m_places.isEmpty(); }

    std::optional<std::size_t> find(const Node* node) const
    {
        const std::size_t* place = m_places.find(node);
        return place ? std::optional(*place) : std::nullopt;
    }

private:
    NodeMap<std::size_t> m_places;
};

}
