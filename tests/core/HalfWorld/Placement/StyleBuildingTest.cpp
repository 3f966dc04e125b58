/*
 * Asks for a building in a named style and setting, and checks that it comes back as a house-sized
 * prop at cell 0,0 with count 0.
 */
#include "core/HalfWorld/Placement/StyleBuilding.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

TEST(StyleBuilding, IsAHouseDesignAtTheOriginWithACountOfNone)
{
    LayoutPlan::CustomProp prop = WorldBuild::styleBuilding("Tudor", "a village by a river");
    EXPECT_EQ(prop.name, "Tudor house");
    EXPECT_EQ(prop.description, "a typical Tudor house as it would stand in a village by a river");
    EXPECT_EQ(prop.c, 0);
    EXPECT_EQ(prop.r, 0);
    EXPECT_EQ(prop.size, "house");
    EXPECT_EQ(prop.count, 0);
}

}
}
