/*
 * Checks the shapes swept along a segment or filled from an outline: limbs, chains of limbs and
 * polygons. Coverage is decided at pixel centres, half a unit in from the pixel's corner, and most
 * expected numbers follow from that. Several tests draw the same shape in two ways and compare the
 * models pixel by pixel, so a chain is checked against a limb and a mirrored limb against one
 * drawn at reflected coordinates.
 */
#include "SculptProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

using namespace SculptProbe;

// Compares material, height and normal exactly, without tolerance. Both models must have the same
// size, since only the first one's pixel count bounds the loop. A failed ASSERT leaves this helper
// but not the calling test.
void expectSameModel(const Sculpt& a, const Sculpt& b)
{
    for (std::size_t i = 0; i < a.m().size(); ++i) {
        ASSERT_EQ(a.m()[i], b.m()[i]) << i;
        ASSERT_EQ(a.z()[i], b.z()[i]) << i;
        ASSERT_EQ(a.n()[i], b.n()[i]) << i;
    }
}

TEST(SculptLimb, PointLimbIsADiscOfTheStartRadius)
{
    Sculpt model(20, 20);
    // Both ends share one point, so there is no length to interpolate over: the start's height 1
    // and radius 3 count, and the end's 50 and 9 have no effect.
    model.limb(10, 10, 1, 10, 10, 50, 3, 9, model.mat({}));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            double d2 = std::pow(x + 0.5 - 10, 2) + std::pow(y + 0.5 - 10, 2);
            EXPECT_EQ(filled(model, x, y), d2 <= 9) << x << "," << y;
            if (d2 <= 9) {
                EXPECT_NEAR(height(model, x, y), 1 + std::sqrt(9 - d2), 1e-12);
            }
        }
    }
}

TEST(SculptLimb, RimPixelSitsAtTheAxisHeight)
{
    Sculpt model(20, 20);
    // The centre of pixel (12, 10) lies exactly 2 from the axis point (10.5, 10.5).
    model.limb(10.5, 10.5, 4, 10.5, 10.5, 4, 2, 2, model.mat({}));
    ASSERT_TRUE(filled(model, 12, 10));
    // At a distance equal to the radius the rise is sqrt(4 - 4) = 0. The pixel still counts as
    // covered, and its normal lies flat in the picture plane.
    EXPECT_EQ(height(model, 12, 10), 4);
    EXPECT_EQ(normal(model, 12, 10).z, 0);
}

TEST(SculptLimb, DegenerateAndClippedLimbs)
{
    Sculpt none(20, 20);
    // One limb has no radius, the other lies wholly outside the picture.
    none.limb(5, 5, 0, 15, 15, 0, 0, 0, none.mat({}));
    none.limb(-40, -40, 0, -30, -30, 0, 3, 3, none.mat({}));
    EXPECT_EQ(filledCount(none), 0);

    Sculpt straddling(20, 20);
    straddling.limb(-2, 10, 0, 4, 10, 0, 3, 3, straddling.mat({}));
    // The rounded end reaches 4 + sqrt(9 - 0.25) = 6.96 on this row, so the centre 6.5 is covered
    // and 7.5 is not. The part left of column 0 is cut off.
    EXPECT_EQ(rowSpan(straddling, 10), std::make_pair(0, 6));
}

TEST(SculptLimb, MirroredLimbCoversTheReflectedSegment)
{
    Sculpt mirrored(40, 20);
    mirrored.mirror = true;
    mirrored.limb(10, 6, 0, 20, 12, 2, 2, 3, mirrored.mat({}));
    Sculpt plain(40, 20);
    plain.limb(30, 6, 0, 20, 12, 2, 2, 3, plain.mat({}));
    expectSameModel(mirrored, plain);
}

TEST(SculptChain, SegmentsAreLimbsInOrder)
{
    const Sculpt::ChainPoint two[] = { { 4, 4, 0, 2 }, { 14, 10, 1, 3 } };
    Sculpt chained(20, 20);
    chained.chain(two, chained.mat({}));
    Sculpt limb(20, 20);
    limb.limb(4, 4, 0, 14, 10, 1, 2, 3, limb.mat({}));
    expectSameModel(chained, limb);

    Sculpt single(20, 20);
    // One point makes no segment, so nothing is drawn, unlike a limb whose two ends coincide.
    single.chain(std::span(two, 1), single.mat({}));
    EXPECT_EQ(filledCount(single), 0);
}

TEST(SculptChain, TaperingTrunkIsClippedAtTheLastRow)
{
    const Sculpt::ChainPoint trunk[] = { { 28, 74, 0, 4.5 }, { 27, 58, 0, 3.8 }, { 29, 44, 0, 3.2 }, { 26, 32, 0, 2.6 } };
    Sculpt model(56, 76);
    model.chain(trunk, model.mat({}));
    std::vector<int> rows = filledRows(model);
    // The top end reaches up to 32 - 2.6 = 29.4, just above row 29's centre at 29.5. The bottom
    // end would reach 78.5 but the picture stops at row 75. 47 rows from 29 to 75 mean that no gap
    // opens between segments.
    EXPECT_EQ(rows.front(), 29);
    EXPECT_EQ(rows.back(), 75);
    EXPECT_EQ(rows.size(), 47u);
    EXPECT_EQ(rowSpan(model, 29), std::make_pair(25, 26));
    EXPECT_EQ(rowSpan(model, 75), std::make_pair(24, 31));
}

TEST(SculptPoly, EvenOddFillAtPixelCentres)
{
    using P = Sculpt::Point;
    struct Case {
        std::vector<P> points;
        int count;
        std::vector<std::pair<int, std::pair<int, int>>> rows;
    };
    // An edge through pixel centres counts on the left and top but not on the right and bottom, so
    // the square from 2.5 to 5.5 fills 3 x 3 pixels. The triangle is only 0.57 wide at row 6's
    // centre and slips between two pixel centres. A count of -1 skips the count check.
    const Case cases[] = {
        { { { 2, 2 }, { 6, 2 }, { 6, 6 }, { 2, 6 } }, 16, { { 2, { 2, 5 } }, { 5, { 2, 5 } }, { 6, { -1, -1 } } } },
        { { { 2.5, 2.5 }, { 5.5, 2.5 }, { 5.5, 5.5 }, { 2.5, 5.5 } }, 9, { { 2, { 2, 4 } }, { 4, { 2, 4 } }, { 5, { -1, -1 } } } },
        { { { 20, 6 }, { 3, 36 }, { 37, 36 } }, -1,
            { { 6, { -1, -1 } }, { 7, { 19, 20 } }, { 35, { 3, 36 } }, { 36, { -1, -1 } } } },
        { {}, 0, {} },
        { { { 3, 3 } }, 0, {} },
    };
    for (const Case& c : cases) {
        Sculpt model(40, 40);
        model.poly(c.points, 0, 0, 0, 1, model.mat({}));
        if (c.count >= 0) {
            EXPECT_EQ(filledCount(model), c.count);
        }
        for (auto [row, span] : c.rows)
            EXPECT_EQ(rowSpan(model, row), span) << row;
    }
}

TEST(SculptPoly, HeightChangesPerRowFromTheTop)
{
    const Sculpt::Point square[] = { { 2, 2 }, { 6, 2 }, { 6, 6 }, { 2, 6 } };
    Sculpt model(10, 10);
    model.poly(square, 0, 0, 0, 1, model.mat({}), 1);
    // The last argument adds height per row below the polygon's top at 2, measured at the pixel
    // centre: 2.5 - 2 = 0.5 for row 2 and 3.5 for row 5.
    EXPECT_EQ(height(model, 3, 2), 0.5);
    EXPECT_EQ(height(model, 3, 5), 3.5);
}

TEST(SculptPoly, NormalsAreUnitAndMirrored)
{
    const Sculpt::Point square[] = { { 2, 2 }, { 6, 2 }, { 6, 6 }, { 2, 6 } };
    Sculpt zero(10, 10);
    zero.poly(square, 0, 0, 0, 0, zero.mat({}));
    // A normal of length zero cannot be scaled to a unit, so it becomes (0, 0, 1).
    EXPECT_EQ(normal(zero, 3, 3), (Vec3 { 0, 0, 1 }));

    Sculpt mirrored(10, 10);
    mirrored.mirror = true;
    mirrored.poly(square, 0, 0.7, -0.4, 0.7, mirrored.mat({}));
    double length = std::sqrt(0.7 * 0.7 + 0.4 * 0.4 + 0.7 * 0.7);
    Vec3 n = normal(mirrored, 5, 3);
    // Mirroring flips only the sign of x; y and z are just divided by the length.
    EXPECT_NEAR(n.x, -0.7 / length, 1e-12);
    EXPECT_NEAR(n.y, -0.4 / length, 1e-12);
    EXPECT_NEAR(n.z, 0.7 / length, 1e-12);
    EXPECT_EQ(rowSpan(mirrored, 3), std::make_pair(4, 7));
}

TEST(SculptPoly, NearerPolygonWinsWhicheverComesFirst)
{
    const Sculpt::Point square[] = { { 2, 2 }, { 6, 2 }, { 6, 6 }, { 2, 6 } };
    // Both drawing orders must give the same picture; order matters only for equal heights, as the
    // tie below shows.
    for (bool nearFirst : { false, true }) {
        Sculpt model(10, 10);
        int farMat = model.mat({});
        int nearMat = model.mat({});
        if (nearFirst)
            model.poly(square, 3, 0, 0, 1, nearMat);
        model.poly(square, 2, 0, 0, 1, farMat);
        if (!nearFirst)
            model.poly(square, 3, 0, 0, 1, nearMat);
        EXPECT_EQ(material(model, 3, 3), nearMat);
    }
    Sculpt tie(10, 10);
    int first = tie.mat({});
    tie.poly(square, 2, 0, 0, 1, first);
    tie.poly(square, 2, 0, 0, 1, tie.mat({}));
    EXPECT_EQ(material(tie, 3, 3), first);
}

}
}
