#pragma once

#include "platform/stage/Geometry.h"

#include <vector>

namespace dioravel {

// The changed cells of a grid gathered into boxes: cells closer than `gap` along a row make one
// stretch, and a stretch as close to a box that reaches the row below joins it where that draws
// few unchanged cells more. A box costs the stage a draw and a damage record of its own, far more
// than a few cells drawn again.
class ChangedCellBoxes {
public:
    ChangedCellBoxes(int columns, int gap)
        : m_columns(columns)
        , m_gap(gap)
    {
    }

    // Cells come row by row upwards and, within a row, left to right.
    void add(int column, int row);
    void addRow(int row);

    // The boxes in the unit square, each cell `width` x `height`; a box reaching the last column
    // reaches the square's right edge.
    void emit(double width, double height, std::vector<Rect>& out);

private:
    struct Box {
        int left = 0;
        int right = 0;
        int bottom = 0;
        int top = 0;
        int cells = 0;
    };

    void closeStretch();

    int m_columns = 0;
    int m_gap = 0;
    Box m_stretch { 0, -1, 0, 0, 0 };
    std::vector<Box> m_boxes;
};

}
