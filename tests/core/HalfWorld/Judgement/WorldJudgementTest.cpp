#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/HalfWorld/Foundation/Theme.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

Theme world(const char* prompt)
{
    WorldSpec spec;
    spec.id = prompt;
    spec.prompt = prompt;
    spec.layout = WorldSpec::Layout::generated;
    return Theme { spec };
}

// The look follows the one mood and liquid of the record: lava colours when the liquid is lava.
TEST(WorldJudgement, TheLookFollowsTheJudgedMoodAndLiquid)
{
    WorldSpec lava = world("a quiet town").spec;
    lava.liquid = "lava";
    const WorldJudgement judged = WorldJudgement::of(lava, 0);
    EXPECT_EQ(judged.liquid, Liquids::Kind::lava);
    EXPECT_EQ(judged.look, Light::look(lava, judged.light, true));
    EXPECT_NE(judged.look, Light::look(lava, judged.light, false));
}

}
