#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dioravel::PlanDecor {

// Where a decor item is scattered.
enum class Role { water,
    shore,
    path,
    open };

struct Item {
    Role role;
    std::string name; // a prop phrase the catalog draws
    int count;
    friend bool operator==(const Item&, const Item&) = default;
};

// The small props that make a plan-built world's biome recognisable, in placement order, no two
// with the same name: the decor of the template the description asks for, the biome's own items,
// a snowman in snow, a war camp for a battle. The biome is compared exactly.
std::vector<Item> items(std::string_view prompt, std::string_view biome, bool snow);

}
