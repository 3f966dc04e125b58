/*
 * Joins a frame's boxes greedily in one pass: each goes into the recent output box that wastes the
 * fewest pixels, or starts a new one. m_boxes and m_held are parallel and must grow together.
 */
#include "platform/display/ShownBoxes.h"

#include <algorithm>

namespace dioravel {

std::span<const PixelBox> ShownBoxes::merge(std::span<const PixelBox> changed)
{
    m_boxes.clear();
    m_held.clear();
    for (const PixelBox& box : changed) {
        if (box.isEmpty())
            continue;
        const std::int64_t area = box.area();
        // The latest box that takes this one with the fewest pixels added, if any takes it.
        std::size_t joined = m_boxes.size();
        std::int64_t fewest = slack;
        for (std::size_t k = m_boxes.size() - std::min(m_boxes.size(), window); k < m_boxes.size(); ++k) {
            const PixelBox& made = m_boxes[k];
            std::int64_t width = std::max(made.right, box.right) - std::min(made.left, box.left);
            std::int64_t height = std::max(made.bottom, box.bottom) - std::min(made.top, box.top);
            // Two boxes of 10 by 10 with a gap of 5 between them unite to 25 by 10, adding 250 -
            // 100 - 100 = 50 pixels.
            std::int64_t added = width * height - m_held[k] - area;
            if (added <= fewest) {
                fewest = added;
                joined = k;
            }
        }
        if (joined == m_boxes.size()) {
            m_boxes.push_back(box);
            m_held.push_back(area);
            continue;
        }
        m_boxes[joined] = m_boxes[joined].united(box);
        m_held[joined] += area;
    }
    return m_boxes;
}

}
