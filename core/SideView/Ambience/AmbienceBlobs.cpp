/*
 * Splits a byte mask into groups of set cells that touch along an edge, giving each group's
 * inclusive bounding box and cell count. A scan in row order starts a blob at a set cell no
 * earlier fill has reached, and a stack-driven fill collects the rest before the scan goes on.
 */
#include "core/SideView/Ambience/Ambience.h"

namespace dioravel {

std::vector<Ambience::Blob> Ambience::blobs(std::span<const std::uint8_t> mask, int width, int height)
{
    std::vector<Blob> found;
    if (width <= 0 || height <= 0)
        return found;
    auto cells = std::size_t(width) * std::size_t(height);
    if (mask.size() < cells)
        return found;
    std::vector<bool> visited(cells, false);
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < cells; ++start) {
        if (!mask[start] || visited[start])
            continue;
        int startX = int(start % std::size_t(width));
        int startY = int(start / std::size_t(width));
        Blob blob { startX, startX, startY, startY, 0 };
        visited[start] = true;
        stack.push_back(start);
        while (!stack.empty()) {
            auto cell = stack.back();
            stack.pop_back();
            int x = int(cell % std::size_t(width));
            int y = int(cell / std::size_t(width));
            ++blob.area;
            blob.minX = std::min(blob.minX, x);
            blob.maxX = std::max(blob.maxX, x);
            blob.minY = std::min(blob.minY, y);
            blob.maxY = std::max(blob.maxY, y);
            auto visit = [&](std::size_t next) {
                if (mask[next] && !visited[next]) {
                    // Marked when pushed, not when popped, so a cell with several set neighbours
                    // is counted once.
                    visited[next] = true;
                    stack.push_back(next);
                }
            };
            // The edge tests stop the fill from wrapping: at width 3, cells 2 and 3 lie at (2, 0)
            // and (0, 1) and are not neighbours.
            if (x > 0)
                visit(cell - 1);
            if (x + 1 < width)
                visit(cell + 1);
            if (y > 0)
                visit(cell - std::size_t(width));
            if (y + 1 < height)
                visit(cell + std::size_t(width));
        }
        found.push_back(blob);
    }
    return found;
}

}
