/*
 * Runs a table of prop names through the water check, each with a flag saying whether its slot
 * lies on water.
 */
#include "core/HalfWorld/Placement/WaterDecor.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(WaterDecorTest, BoatsCoralShellsAndLiliesBelongToWaterWhereverPlaced)
{
    struct Case {
        const char* name;
        bool onWater;
        bool belongs;
    };
    // A duck belongs to water only when its slot is on water, and the unknown word "zorblax" must
    // give false.
    const Case cases[] = {
        { "rowboat", false, true },
        { "coral", false, true },
        { "shell", false, true },
        { "lily pads", false, true },
        { "lotus", false, true },
        { "duck", true, true }, // on a water slot
        { "duck", false, false },
        { "reeds", false, false },
        { "campfire", false, false },
        { "zorblax", false, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaterDecor::belongsToWater(c.name, c.onWater), c.belongs) << c.name << (c.onWater ? " on water" : "");
}

}
}
