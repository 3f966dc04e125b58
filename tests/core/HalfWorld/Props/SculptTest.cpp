/*
 * Checks the pixel store under the primitives: its empty state, the material list, the foot
 * measurements and the rule by which deposit accepts a surface. Heights, normals and materials lie
 * in row-major arrays, so pixel (x, y) is at y * width + x. An empty pixel has height -1e9 and
 * material -1.
 */
#include "core/HalfWorld/Props/Sculpt.h"

#include <gtest/gtest.h>

#include <utility>

namespace dioravel {
namespace {

TEST(Sculpt, NewModelIsEmpty)
{
    Sculpt model(24, 30);
    EXPECT_EQ(model.ground, 28);
    EXPECT_FALSE(model.mirror);
    EXPECT_TRUE(model.mats().empty());
    ASSERT_EQ(model.z().size(), 24u * 30u);
    for (std::size_t i = 0; i < model.z().size(); ++i) {
        EXPECT_EQ(model.z()[i], -1e9);
        EXPECT_EQ(model.n()[i], (Vec3 { 0, 0, 1 }));
        EXPECT_EQ(model.m()[i], -1);
    }
    // With nothing filled, the foot falls back to the last row and the full width.
    EXPECT_EQ(model.bottom(), 29);
    EXPECT_EQ(model.footSpan(4), std::make_pair(0, 23));

    Sculpt none(0, 0);
    EXPECT_TRUE(none.z().empty());
    EXPECT_EQ(none.bottom(), -1);
}

TEST(Sculpt, MaterialsGetIndicesInRegistrationOrder)
{
    Sculpt model(4, 4);
    PropMat plain;
    // Equal materials are not merged; every registration gets its own index.
    EXPECT_EQ(model.mat(plain), 0);
    EXPECT_EQ(model.mat(plain), 1);
    EXPECT_EQ(model.mat(plain), 2);
    EXPECT_EQ(model.mats().size(), 3u);
}

TEST(Sculpt, FootIsTheLowestRowsSpan)
{
    struct Case {
        std::vector<std::pair<int, int>> filled;
        int rows;
        int bottom;
        std::pair<int, int> span;
    };
    // The span looks upwards from the lowest filled row: four rows from 22 take in row 20, one row
    // does not. A count of 0 acts like 1, and a window reaching above row 0 is cut.
    const Case cases[] = {
        { { { 5, 20 }, { 9, 22 } }, 4, 22, { 5, 9 } },
        { { { 5, 20 }, { 9, 22 } }, 0, 22, { 9, 9 } },
        { { { 5, 20 }, { 9, 22 } }, 1, 22, { 9, 9 } },
        { { { 7, 0 } }, 4, 0, { 7, 7 } },
        { { { 0, 29 } }, 4, 29, { 0, 0 } },
    };
    for (const Case& c : cases) {
        Sculpt model(24, 30);
        for (auto [x, y] : c.filled)
            model.deposit(x, y, 0, { 0, 0, 1 }, 0);
        EXPECT_EQ(model.bottom(), c.bottom);
        EXPECT_EQ(model.footSpan(c.rows), c.span);
    }
}

TEST(Sculpt, DepositKeepsTheNearestSurface)
{
    Sculpt model(8, 8);
    std::size_t i = 4 * 8 + 3;
    model.deposit(3, 4, 5, { 0, 3, 4 }, 1);
    model.deposit(3, 4, 5, { 1, 0, 0 }, 2); // a tie leaves the first surface
    EXPECT_EQ(model.m()[i], 1);
    EXPECT_EQ(model.n()[i], (Vec3 { 0, 0.6, 0.8 }));
    model.deposit(3, 4, 5.001, { 0, 0, 0 }, 2);
    EXPECT_EQ(model.z()[i], 5.001);
    EXPECT_EQ(model.n()[i], (Vec3 { 0, 0, 1 }));
    EXPECT_EQ(model.m()[i], 2);
    // NaN compares false with any number, so it must not count as higher than the stored 5.001.
    model.deposit(3, 4, std::numeric_limits<double>::quiet_NaN(), { 0, 0, 1 }, 3);
    EXPECT_EQ(model.m()[i], 2);
}

TEST(Sculpt, DepositClipsAndNeedsAHeightAboveEmpty)
{
    Sculpt model(6, 5);
    // Without a bounds check (6, 0) would land on index 6, which is pixel (0, 1).
    for (auto [x, y] : { std::pair { -1, 0 }, { 0, -1 }, { 6, 0 }, { 0, 5 } })
        model.deposit(x, y, 1, { 0, 0, 1 }, 0);
    model.deposit(1, 1, -1e9, { 0, 0, 1 }, 0);
    for (std::int16_t material : model.m())
        EXPECT_EQ(material, -1);
    // The smallest step used here above the empty height of -1e9 is enough to fill the pixel.
    model.deposit(1, 1, -999999999, { 0, 0, 1 }, 0);
    EXPECT_EQ(model.m()[6 + 1], 0);
}

TEST(Sculpt, MirrorChangesOnlyLaterPrimitives)
{
    Sculpt model(10, 10);
    int mat = model.mat({});
    model.box(1, 5, 2, 2, 0, 0, mat);
    model.mirror = true;
    EXPECT_EQ(model.footSpan(4), std::make_pair(1, 2));
    // The second box lands on columns 10 - 1 - 2 = 7 and 8, while the first stays at 1 and 2.
    model.box(1, 5, 2, 2, 0, 0, mat);
    EXPECT_EQ(model.footSpan(4), std::make_pair(1, 8));
}

}
}
