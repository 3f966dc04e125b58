#include "core/HalfWorld/PostEffect/PostFXRowMarks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace dioravel;
using Runs = std::vector<std::pair<int, int>>;

namespace {

Runs runsOf(const PostFX::RowMarks& marks, int row, int gap, const PostFX::RowMarks* within = nullptr)
{
    Runs runs;
    marks.forEachRun(
        row, gap, [&](int low, int high) { runs.emplace_back(low, high); }, within);
    return runs;
}

}

// Runs across the edges of the 64-column words, at the picture's edges and clipped to it, joined
// when closer than the gap.
TEST(PostFXRowMarks, RunsOfMarkedColumns)
{
    struct Case {
        const char* what;
        int columns;
        Runs marked;
        int gap;
        Runs runs;
    };
    const Case cases[] = {
        { "none", 130, {}, 1, {} },
        { "one column", 130, { { 5, 6 } }, 1, { { 5, 6 } } },
        { "across a word's edge", 130, { { 60, 70 } }, 1, { { 60, 70 } } },
        { "a whole word and more", 200, { { 63, 129 } }, 1, { { 63, 129 } } },
        { "to the last column", 130, { { 120, 130 } }, 1, { { 120, 130 } } },
        { "to the end of whole words", 128, { { 64, 128 } }, 1, { { 64, 128 } } },
        { "clipped", 130, { { -4, 3 }, { 127, 140 } }, 1, { { 0, 3 }, { 127, 130 } } },
        { "touching runs are one", 130, { { 10, 20 }, { 20, 30 } }, 1, { { 10, 30 } } },
        { "apart", 130, { { 10, 20 }, { 28, 30 } }, 8, { { 10, 20 }, { 28, 30 } } },
        { "closer than the gap", 130, { { 10, 20 }, { 27, 30 }, { 100, 101 } }, 8, { { 10, 30 }, { 100, 101 } } },
        { "joined over a word's edge", 130, { { 50, 60 }, { 66, 70 } }, 8, { { 50, 70 } } },
    };
    for (const Case& c : cases) {
        PostFX::RowMarks marks;
        marks.reset(c.columns, 3);
        for (auto [low, high] : c.marked)
            marks.mark(1, low, high);
        EXPECT_EQ(runsOf(marks, 1, c.gap), c.runs) << c.what;
        EXPECT_EQ(runsOf(marks, 0, c.gap), Runs {}) << c.what;
        // Cleared, the row holds nothing again.
        marks.clear();
        EXPECT_EQ(runsOf(marks, 1, 1), Runs {}) << c.what;
    }
}

TEST(PostFXRowMarks, RunsWithinOtherMarksAndOverRows)
{
    PostFX::RowMarks marks, within;
    marks.reset(150, 4);
    within.reset(150, 4);
    marks.mark(0, 10, 100);
    within.mark(0, 0, 20);
    within.mark(0, 60, 140);
    EXPECT_EQ(runsOf(marks, 0, 1, &within), (Runs { { 10, 20 }, { 60, 100 } }));
    // Nothing within on a row: none.
    marks.mark(1, 0, 150);
    EXPECT_EQ(runsOf(marks, 1, 1, &within), Runs {});
    // The columns marked in any of rows 1 to 3.
    PostFX::RowMarks tiles;
    tiles.reset(150, 4);
    tiles.mark(1, 5, 10);
    tiles.mark(3, 8, 70);
    tiles.mark(3, 140, 150);
    Runs any;
    tiles.forEachRunOf(1, 4, 1, [&](int low, int high) { any.emplace_back(low, high); });
    EXPECT_EQ(any, (Runs { { 5, 70 }, { 140, 150 } }));
    any.clear();
    tiles.forEachRunOf(0, 1, 1, [&](int low, int high) { any.emplace_back(low, high); });
    EXPECT_EQ(any, Runs {});
    // Another's row added to a row: its columns join those marked there, and a row it does not
    // mark gains nothing.
    tiles.mark(0, 95, 130);
    marks.add(0, tiles);
    marks.add(3, tiles);
    EXPECT_EQ(runsOf(marks, 0, 1), (Runs { { 10, 130 } }));
    EXPECT_EQ(runsOf(marks, 3, 1), (Runs { { 8, 70 }, { 140, 150 } }));
    EXPECT_EQ(runsOf(marks, 2, 1), Runs {});
}
