/*
 * Gathers cells into a pending one-row stretch and merges finished stretches into boxes as the
 * rows come in. A wide gap, a new row, a full row or the final emit closes the stretch, which
 * joins a near enough box or becomes one. m_boxes stays ordered by top row, which lets the search
 * stop early.
 */
#include "core/SideView/Scene/ChangedCellBoxes.h"

#include <algorithm>
#include <iterator>

namespace dioravel {

void ChangedCellBoxes::add(int column, int row)
{
    if (m_stretch.cells > 0 && (row != m_stretch.bottom || column - m_stretch.right > m_gap))
        closeStretch();
    if (m_stretch.cells == 0)
        m_stretch = { column, column, row, row, 0 };
    m_stretch.right = column;
    ++m_stretch.cells;
}

void ChangedCellBoxes::addRow(int row)
{
    if (m_stretch.cells > 0)
        closeStretch();
    m_stretch = { 0, m_columns - 1, row, row, m_columns };
    closeStretch();
}

void ChangedCellBoxes::closeStretch()
{
    const Box stretch = m_stretch;
    m_stretch.cells = 0;
    // The boxes that reach this row or the one below are the last ones made.
    for (auto box = m_boxes.rbegin(); box != m_boxes.rend() && box->top >= stretch.bottom - 1; ++box) {
        if (stretch.left - box->right > m_gap || box->left - stretch.right > m_gap)
            continue;
        Box joined { std::min(box->left, stretch.left), std::max(box->right, stretch.right), box->bottom, stretch.top,
            box->cells + stretch.cells };
        // Refuses a join that adds more than `gap` unchanged cells per row on average. With gap 2,
        // columns 0-3 of row 0 and 5-6 of row 1 would make 14 cells with 6 changed; 8 exceeds 2 *
        // 2, so they stay apart.
        int area = (joined.right - joined.left + 1) * (joined.top - joined.bottom + 1);
        if (area - joined.cells > m_gap * (joined.top - joined.bottom + 1))
            continue;
        // Kept in the order of the rows they reach.
        auto at = std::prev(box.base());
        *at = joined;
        std::rotate(at, std::next(at), m_boxes.end());
        return;
    }
    m_boxes.push_back(stretch);
}

void ChangedCellBoxes::emit(double width, double height, std::vector<Rect>& out)
{
    if (m_stretch.cells > 0)
        closeStretch();
    for (const Box& box : m_boxes) {
        double across = (box.right - box.left + 1) * width;
        // Rounded cell widths could leave the right edge just short of 1.
        if (box.right == m_columns - 1)
            across = std::max(across, 1 - box.left * width);
        out.push_back({ box.left * width, box.bottom * height, across, (box.top - box.bottom + 1) * height });
    }
    m_boxes.clear();
}

}
