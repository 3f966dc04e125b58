/*
 * Keeps tile indices in one vector as a tree in which the children of i are 2i + 1 and 2i + 2 and
 * neither costs less than i. An index may be in it several times, since push never looks for an
 * older entry; the caller has to skip the repeats.
 */
#pragma once

#include <optional>
#include <vector>

namespace dioravel {

// A binary min-heap of tile indices by cost, for the path flood. Ties keep the parent and
// prefer the left child.
struct PathHeap {
    struct Entry {
        double cost;
        int index;
    };
    std::vector<Entry> entries;

    void push(int index, double cost)
    {
        entries.push_back({ cost, index });
        std::size_t i = entries.size() - 1;
        while (i > 0) {
            std::size_t parent = (i - 1) / 2;
            if (!(entries[parent].cost > entries[i].cost))
                break;
            std::swap(entries[parent], entries[i]);
            i = parent;
        }
    }

    std::optional<int> pop()
    {
        if (entries.empty())
            return std::nullopt;
        int result = entries.front().index;
        // With a single entry this copies it onto itself, and the heap is then empty.
        entries.front() = entries.back();
        entries.pop_back();
        std::size_t i = 0;
        for (;;) {
            std::size_t left = 2 * i + 1;
            std::size_t right = left + 1;
            std::optional<std::size_t> chosen;
            if (left < entries.size() && entries[left].cost < entries[i].cost)
                chosen = left;
            // Measured against the left child if that was chosen, so the cheaper one rises: under
            // a 5, children 3 and 2 bring up the 2.
            if (right < entries.size() && entries[right].cost < entries[chosen.value_or(i)].cost)
                chosen = right;
            if (!chosen)
                break;
            std::swap(entries[i], entries[*chosen]);
            i = *chosen;
        }
        return result;
    }
};

}
