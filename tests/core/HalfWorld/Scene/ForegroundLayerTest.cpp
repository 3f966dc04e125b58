/*
 * Checks the strip of scenery that hangs on the camera: its size for a given view, where its two
 * copies stand as the camera moves, and the nodes built from both. Sizing and placement are tested
 * as plain numbers first; the last test then builds a layer on a camera node and expects the same
 * numbers from it.
 */
#include "core/HalfWorld/Scene/ForegroundLayer.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(ForegroundLayer, StripSizeIsTheViewPlus96ByAFifthAtLeast28)
{
    // Fractions are dropped, not rounded: 144 / 5 = 28.8 gives 28, and 1440.5 + 96 = 1536.5 gives
    // 1536.
    EXPECT_EQ(ForegroundLayer::stripSize({ 400, 144 }), (Size { 496, 28 }));
    EXPECT_EQ(ForegroundLayer::stripSize({ 400, 145 }), (Size { 496, 29 }));
    EXPECT_EQ(ForegroundLayer::stripSize({ 1440.5, 900 }), (Size { 1536, 180 }));
}

TEST(ForegroundLayer, CopiesMoveAtThreeTenthsAndRepeatWithoutASeam)
{
    const Size view { 400, 200 };
    const double period = 496, mapHeight = 1000;
    // Places are relative to the camera, so x -200 is the left edge of a 400 wide view. At camera
    // x 1700 the strip has moved by 510, one period of 496 plus 14, and the first copy starts at
    // -214.
    struct Case {
        Point camera;
        double firstX, y;
    } cases[] = {
        { { 0, 500 }, -200, -102 }, // off 0
        { { 100, 500 }, -230, -102 }, // 0.3 of the camera's 100
        { { 1700, 500 }, std::round(-(510 % 496) - 200.0), -102 },
        { { -100, 500 }, std::round(30 - 496 - 200.0), -102 }, // left of the origin: off stays in (-P, 0]
        { { 0, 550 }, -200, -99 }, // (550 - 500) x 0.06 = 3
        { { 0, 5000 }, -200, -94 }, // capped at 8
        { { 0, -5000 }, -200, -110 },
    };
    for (const Case& c : cases) {
        auto places = ForegroundLayer::placement(c.camera, view, mapHeight, period);
        EXPECT_EQ(places[0].x, c.firstX) << c.camera.x << ", " << c.camera.y;
        EXPECT_EQ(places[0].y, c.y) << c.camera.y;
        EXPECT_EQ(places[1].x - places[0].x, period);
        EXPECT_EQ(places[1].y, places[0].y);
        // Together the copies cover the view's width.
        EXPECT_LE(places[0].x, -view.width / 2);
        // At camera x -100 the copies start at -666 and -170, and the second ends at 326, past the
        // view's edge at 200.
        EXPECT_GE(places[1].x + period, view.width / 2);
    }
}

TEST(ForegroundLayer, TwoCopiesOfOneStripOnTheCamera)
{
    auto camera = std::make_shared<Node>();
    WorldSpec spec = WorldSpec::village();
    spec.layout = WorldSpec::Layout::generated;
    ForegroundLayer layer(spec, WorldPaintContext::of(spec), { 400, 200 }, *camera);
    ASSERT_EQ(camera->children().size(), 2u);
    EXPECT_EQ(layer.copies()[0]->texture(), layer.copies()[1]->texture());
    EXPECT_EQ(layer.copies()[0]->texture()->size(), (Size { 496, 40 }));
    EXPECT_EQ(layer.copies()[0]->zPosition(), ForegroundLayer::z);
    EXPECT_EQ(layer.copies()[0]->contentLayer(), "props");
    layer.update({ 100, 0 }, { 400, 200 }, 0);
    EXPECT_EQ(layer.copies()[0]->position().x, -230);
}

}
}
