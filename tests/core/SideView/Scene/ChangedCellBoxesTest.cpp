#include "core/SideView/Scene/ChangedCellBoxes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace dioravel {
namespace {

// Cells as (column, row), given as the sway finds them; boxes in cells as x, y, width, height.
TEST(ChangedCellBoxes, CloseCellsOfNeighbouringRowsShareABox)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cells;
        std::vector<Rect> boxes;
    };
    const Case cases[] {
        { "a row's cells within the gap", { { 3, 0 }, { 5, 0 }, { 9, 0 } }, { { 3, 0, 7, 1 } } },
        { "a row's cells beyond the gap", { { 3, 0 }, { 9, 0 } }, { { 3, 0, 1, 1 }, { 9, 0, 1, 1 } } },
        { "overlapping rows", { { 4, 2 }, { 5, 2 }, { 5, 3 }, { 6, 3 } }, { { 4, 2, 3, 2 } } },
        { "rows apart", { { 4, 2 }, { 4, 4 } }, { { 4, 2, 1, 1 }, { 4, 4, 1, 1 } } },
        { "rows close across", { { 4, 2 }, { 8, 3 } }, { { 4, 2, 5, 2 } } },
        { "rows far across", { { 4, 2 }, { 10, 3 } }, { { 4, 2, 1, 1 }, { 10, 3, 1, 1 } } },
        // A diagonal joins until the box would hold more unchanged cells than the gap a row.
        { "a diagonal", { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 } },
            { { 0, 0, 5, 5 }, { 5, 5, 2, 2 } } },
        // A box that grew past one made later still takes the next row.
        { "a box grown past another", { { 0, 0 }, { 0, 1 }, { 20, 1 }, { 0, 2 }, { 0, 3 } },
            { { 20, 1, 1, 1 }, { 0, 0, 1, 4 } } },
    };
    for (const Case& c : cases) {
        ChangedCellBoxes boxes(32, 4);
        for (auto [column, row] : c.cells)
            boxes.add(column, row);
        std::vector<Rect> out;
        boxes.emit(1, 1, out);
        EXPECT_EQ(out, c.boxes) << c.name;
    }
}

// A whole row reaches the unit square's right edge, where a grid cut short at its most columns
// ends before it, and joins whole rows next to it but not a short stretch.
TEST(ChangedCellBoxes, WholeRowsReachTheRightEdge)
{
    ChangedCellBoxes boxes(16, 4);
    boxes.addRow(0);
    boxes.addRow(1);
    boxes.add(0, 2);
    std::vector<Rect> out;
    boxes.emit(0.05, 0.5, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (Rect { 0, 0, 1, 1 }));
    EXPECT_EQ(out[1], (Rect { 0, 1, 0.05, 0.5 }));
}

}
}
