#include "core/HalfWorld/Scene/BlockerRows.h"
#include "core/HalfWorld/Scene/WorldRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace dioravel;

// Looking at the rows a box reaches finds what looking at every blocker finds: boxes and blockers
// on a coarse lattice (so that many only touch), reaching past the map above and below, across
// several rows, or without area.
TEST(BlockerRows, MeetsWhatTheWholeListMeets)
{
    constexpr int tile = 16, rows = 6;
    std::mt19937 random(5);
    auto along = [&](int low, int high) { return 4.0 * std::uniform_int_distribution<int>(low / 4, high / 4)(random); };
    auto rect = [&] {
        const double sides[] = { 0, 2, 4, 8, 16, 40 };
        return Rect { along(-40, 160), along(-40, 140), sides[random() % 6], sides[random() % 6] };
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<Rect> blockers { { 0, nan, 8, 8 }, { 0, -inf, 8, inf }, { 0, 200, 8, inf } };
    for (int i = 0; i < 60; ++i)
        blockers.push_back(rect());
    const BlockerRows byRow(blockers, tile, rows);
    EXPECT_EQ(byRow.madeFrom(), blockers.size());
    int met = 0;
    for (int i = 0; i < 4000; ++i) {
        const Rect box = i == 0 ? Rect { 0, nan, 8, 8 } : i == 1 ? Rect { 0, -inf, 8, inf }
                                                                 : rect();
        const bool any = std::ranges::any_of(blockers, [&](const Rect& b) { return WorldRect::intersects(box, b); });
        ASSERT_EQ(byRow.meets(box), any) << box.x << ", " << box.y << " " << box.width << " x " << box.height;
        met += any;
    }
    EXPECT_GT(met, 400);
    EXPECT_LT(met, 3600);
}

TEST(BlockerRows, NoneMeetsNothing)
{
    EXPECT_FALSE(BlockerRows().meets({ 0, 0, 10, 10 }));
    EXPECT_FALSE(BlockerRows({}, 16, 0).meets({ 0, 0, 10, 10 }));
}
