/*
 * Labels the 4-connected groups of set cells by scanning the grid in row-major order and flooding
 * outwards from a set cell that has no label yet. The label array doubles as the record of visited
 * cells, so a cell joins one region. A region's box and cell count grow as cells leave the stack.
 */
#include "core/SideView/Regions.h"

#include <algorithm>

namespace dioravel {

Regions Regions::find(std::span<const std::uint8_t> set, int width, int height)
{
    Regions result;
    std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    // Negative sides count as zero. A size that does not match gives neither labels nor regions,
    // so `label` can be read per cell only after a matching call.
    if (set.size() != count)
        return result;
    result.label.assign(count, none);
    std::vector<std::size_t> stack;
    stack.reserve(4096);
    auto columns = std::size_t(width);
    for (std::size_t start = 0; start < count; ++start) {
        if (!set[start] || result.label[start] != none)
            continue;
        auto id = std::int32_t(result.regions.size());
        int row = int(start / columns);
        int column = int(start % columns);
        Region region { row, row, column, column, 0 };
        result.label[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            std::size_t index = stack.back();
            stack.pop_back();
            int x = int(index % columns);
            int y = int(index / columns);
            region.top = std::min(region.top, y);
            region.bottom = std::max(region.bottom, y);
            region.left = std::min(region.left, x);
            region.right = std::max(region.right, x);
            ++region.cells;
            // A cell is labelled when it is pushed, so it is pushed once.
            auto visit = [&](std::size_t next) {
                if (set[next] && result.label[next] == none) {
                    result.label[next] = id;
                    stack.push_back(next);
                }
            };
            if (x > 0)
                visit(index - 1);
            // Without the bound a step right would wrap: in a grid 4 wide, index 3 plus 1 is the
            // first cell of the next row.
            if (x < width - 1)
                visit(index + 1);
            if (y > 0)
                visit(index - columns);
            if (y < height - 1)
                visit(index + columns);
        }
        result.regions.push_back(region);
    }
    return result;
}

}
