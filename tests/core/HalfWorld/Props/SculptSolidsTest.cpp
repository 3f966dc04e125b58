/*
 * Draws boxes, cylinders and balls into small models and checks the pixels they leave behind. A
 * test registers materials with mat, calls a primitive and reads coverage, heights, materials and
 * normals back through the SculptProbe helpers. A row span is the first and last filled column,
 * both included, and (-1, -1) stands for an empty row. Where shapes overlap, the larger height
 * decides the material.
 */
#include "SculptProbe.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using namespace SculptProbe;

void expectNormal(Vec3 actual, Vec3 expected, const char* where)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << where;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << where;
    EXPECT_NEAR(actual.z, expected.z, 1e-5) << where;
}

TEST(SculptBox, FrontAndRecedingTop)
{
    Sculpt model(36, 40);
    int front = model.mat({});
    int lid = model.mat({});
    // The measures round to whole rows: 12.8 gives the 13 front rows 22 to 34, and 6.4 gives the 6
    // lid rows 16 to 21.
    model.box(3, 22, 16, 12.8, 6.4, 0, front, lid);

    for (int y = 22; y <= 34; ++y) {
        EXPECT_EQ(rowSpan(model, y), std::make_pair(3, 18)) << y;
        EXPECT_EQ(material(model, 10, y), front);
        EXPECT_EQ(height(model, 10, y), 0);
    }
    EXPECT_FALSE(filled(model, 3, 35));
    // The expected normals are slopes scaled to unit length: (-0.6, 0.2, 1) has length 1.18322,
    // which gives -0.50709, 0.16903 and 0.84515. The right edge follows from (0.7, 0.2, 1), the
    // inside from (0, 0.2, 1).
    expectNormal(normal(model, 3, 22), { -0.50709, 0.16903, 0.84515 }, "left edge");
    expectNormal(normal(model, 18, 22), { 0.56592, 0.16169, 0.80845 }, "right edge");
    expectNormal(normal(model, 10, 22), { 0, 0.19612, 0.98058 }, "inside");
    for (int y = 16; y <= 21; ++y) {
        EXPECT_EQ(material(model, 3, y), lid);
        EXPECT_EQ(height(model, 3, y), -0.5 * (22 - y)) << y;
    }
    EXPECT_FALSE(filled(model, 3, 15));
    EXPECT_EQ(normal(model, 7, 16), (Vec3 { 0, -0.876215908676647, 0.48191874977215593 }));
}

TEST(SculptBox, MirrorIsAppliedBeforeRounding)
{
    struct Case {
        double x;
        bool mirror;
        std::pair<int, int> columns;
    };
    // The reflected left edge is 36 - x - 16. For 2.5 that is 17.5, which rounds to column 18;
    // rounding 2.5 to 3 first would give 17. Halves round away from zero, so -2.5 starts at column
    // -3 and loses three columns at the picture's edge.
    const Case cases[] = {
        { 3, true, { 17, 32 } },
        { 2.5, true, { 18, 33 } },
        { 2.5, false, { 3, 18 } },
        { -2.5, false, { 0, 12 } },
    };
    for (const Case& c : cases) {
        Sculpt model(36, 40);
        model.mirror = c.mirror;
        model.box(c.x, 22, 16, 12.8, 6.4, 0, model.mat({}));
        EXPECT_EQ(rowSpan(model, 30), c.columns) << c.x;
        // The left-edge normal stays on the picture's left.
        if (c.x > 0) {
            EXPECT_LT(normal(model, c.columns.first, 30).x, 0) << c.x;
        } else {
            // The box's left edge is cut off here, so column 0 is an inner column without sideways
            // tilt.
            EXPECT_EQ(normal(model, 0, 30).x, 0) << c.x;
        }
    }
}

TEST(SculptBox, RoundedMeasuresOfZeroDropFaces)
{
    struct Case {
        double width, frontRows, topRows;
        std::vector<int> rows;
    };
    // 0.4 rounds to 0: without front rows only the lid above row 10 remains, without lid rows only
    // the front, and without width nothing.
    const Case cases[] = {
        { 4, 0.4, 2, { 8, 9 } },
        { 4, 2, 0.4, { 10, 11 } },
        { 0.4, 2, 2, {} },
    };
    for (const Case& c : cases) {
        Sculpt model(12, 16);
        model.box(2, 10, c.width, c.frontRows, c.topRows, 0, model.mat({}));
        EXPECT_EQ(filledRows(model), c.rows);
    }
}

TEST(SculptBox, FirstOfTwoEqualBoxesStays)
{
    Sculpt model(12, 16);
    int first = model.mat({});
    int second = model.mat({});
    model.box(2, 4, 4, 4, 0, 1, first);
    model.box(2, 4, 4, 4, 0, 1, second);
    EXPECT_EQ(material(model, 3, 5), first);
}

TEST(SculptCylinder, BodyAndCap)
{
    Sculpt model(24, 32);
    int body = model.mat({});
    int lid = model.mat({});
    model.cyl(11, 14, 24.48, 6, 0, body, lid, 0.42, true);

    // The cap is an ellipse around (11, 14) with half axes 6 and 6 * 0.42 = 2.52. Row 11 has its
    // centre 2.5 above the middle, where the half width is about 0.75, so only the centres 10.5
    // and 11.5 fit.
    const std::pair<int, int> capSpans[] = { { 10, 11 }, { 6, 15 }, { 5, 16 }, { 5, 16 }, { 6, 15 }, { 10, 11 } };
    for (int y = 11; y <= 16; ++y) {
        auto [first, last] = capSpans[y - 11];
        for (int x = 0; x < model.w; ++x) {
            bool inCap = x >= first && x <= last;
            // Below row 13 the body fills the columns beside the cap.
            int expected = inCap ? lid : (y >= 14 && x >= 5 && x <= 16) ? body
                                                                        : -1;
            EXPECT_EQ(material(model, x, y), expected) << x << "," << y;
            if (inCap) {
                // The body stays below its radius of 6, so a cap at 7 covers it in rows 14 to 16.
                EXPECT_EQ(height(model, x, y), 7) << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(filled(model, 11, 10));
    for (int y = 17; y <= 25; ++y)
        EXPECT_EQ(rowSpan(model, y), std::make_pair(5, 16)) << y;
    // The lower edge follows the same ellipse, rounded to a row: 3.5 from the axis it ends at
    // 24.48 + 2.05 = 26.53, so row 27; 4.5 away at 26.15, so row 26.
    EXPECT_EQ(rowSpan(model, 26), std::make_pair(6, 15));
    EXPECT_EQ(rowSpan(model, 27), std::make_pair(7, 14));
    EXPECT_EQ(rowSpan(model, 28), std::make_pair(-1, -1));
    // Heights follow the circle: sqrt(36 - 0.5 * 0.5) = 5.979 beside the axis and sqrt(36 - 5.5 *
    // 5.5) = 2.398 at the edge.
    EXPECT_NEAR(height(model, 10, 20), 5.979, 1e-3);
    EXPECT_NEAR(height(model, 11, 20), 5.979, 1e-3);
    EXPECT_NEAR(height(model, 5, 20), 2.398, 1e-3);
    EXPECT_EQ(material(model, 10, 20), body);
}

TEST(SculptCylinder, WithoutCapTheBodyStartsAtItsTopRow)
{
    Sculpt model(24, 32);
    int body = model.mat({});
    model.cyl(11, 14, 24.48, 6, 0, body, std::nullopt, 0.42, false);
    EXPECT_EQ(filledRows(model).front(), 14);
    EXPECT_EQ(material(model, 5, 14), body);

    Sculpt flat(24, 32);
    flat.cyl(11, 14, 24.48, 0, 0, flat.mat({}), std::nullopt, 0.42, true);
    EXPECT_EQ(filledCount(flat), 0);
}

TEST(SculptBall, EllipsoidCoverageAndHeights)
{
    Sculpt model(30, 50);
    model.ball(15, 40, 9, 3.4, 1.8, 2, model.mat({}));
    EXPECT_EQ(rowSpan(model, 38), std::make_pair(13, 16));
    EXPECT_EQ(rowSpan(model, 39), std::make_pair(12, 17));
    EXPECT_EQ(rowSpan(model, 40), std::make_pair(12, 17));
    EXPECT_EQ(rowSpan(model, 41), std::make_pair(13, 16));
    EXPECT_EQ(rowSpan(model, 42), std::make_pair(-1, -1));
    EXPECT_NEAR(height(model, 14, 39), 10.899, 1e-3);
    EXPECT_NEAR(height(model, 15, 39), 10.899, 1e-3);
    EXPECT_NEAR(height(model, 12, 39), 10.236, 1e-3);
    EXPECT_NEAR(height(model, 13, 38), 9.666, 1e-3);
}

TEST(SculptBall, RowCutsKeepTheWholeEllipsoidsValues)
{
    Sculpt whole(30, 50);
    whole.ball(15, 40, 9, 3.4, 1.8, 2, whole.mat({}));
    Sculpt upper(30, 50);
    // The cuts compare with row numbers, not pixel centres: an upper limit of 40 keeps row 40
    // although its centre is 40.5, and a lower limit of 40.5 drops it.
    upper.ball(15, 40, 9, 3.4, 1.8, 2, upper.mat({}), -1e9, 40);
    EXPECT_EQ(filledRows(upper), (std::vector<int> { 38, 39, 40 }));
    EXPECT_EQ(height(upper, 14, 39), height(whole, 14, 39));
    Sculpt lower(30, 50);
    lower.ball(15, 40, 9, 3.4, 1.8, 2, lower.mat({}), 40.5);
    EXPECT_EQ(filledRows(lower), (std::vector<int> { 41 }));
}

TEST(SculptBall, DefaultDepthAndDegenerateRadii)
{
    Sculpt model(20, 20);
    model.ball(10, 10, 0, 4, 2, std::nullopt, model.mat({}));
    double highest = -1e9;
    for (double z : model.z())
        highest = std::max(highest, z);
    // Without a given depth the ball comes out 2 deep, like its smaller radius; the pixels nearest
    // the middle reach about 1.92.
    EXPECT_LT(highest, 2);
    EXPECT_GT(highest, 1.9);

    for (auto [rx, ry] : { std::pair { 0.0, 2.0 }, { 2.0, -1.0 } }) {
        Sculpt none(20, 20);
        none.ball(10, 10, 0, rx, ry, std::nullopt, none.mat({}));
        EXPECT_EQ(filledCount(none), 0);
    }
}

TEST(SculptBall, MirroredBallIsTheReflection)
{
    Sculpt mirrored(30, 20);
    mirrored.mirror = true;
    mirrored.ball(8, 10, 0, 3.3, 2.6, std::nullopt, mirrored.mat({}));
    Sculpt plain(30, 20);
    // The reflection of 8 in a picture 30 wide is 22, and the results must match exactly, not just
    // closely.
    plain.ball(22, 10, 0, 3.3, 2.6, std::nullopt, plain.mat({}));
    for (std::size_t i = 0; i < plain.m().size(); ++i) {
        EXPECT_EQ(mirrored.m()[i], plain.m()[i]);
        EXPECT_EQ(mirrored.z()[i], plain.z()[i]);
        EXPECT_EQ(mirrored.n()[i], plain.n()[i]);
    }
    Sculpt unmirrored(30, 20);
    unmirrored.ball(8, 10, 0, 3.3, 2.6, std::nullopt, unmirrored.mat({}));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            EXPECT_EQ(filled(unmirrored, x, y), filled(plain, 29 - x, y));
            if (filled(plain, 29 - x, y)) {
                EXPECT_NEAR(normal(unmirrored, x, y).x, -normal(plain, 29 - x, y).x, 1e-12);
            }
        }
    }
}

}
}
