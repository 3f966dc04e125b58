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

// Painters read the judgement of the world being built while a switch holds it; switches nest
// and restore what they found; without one they read the current theme's.
TEST(WorldJudgement, PaintersReadTheSwitchedJudgementElseTheCurrentTheme)
{
    ThemeSwitch drawing(world("a town at night"));
    EXPECT_EQ(WorldJudgement::current().light, LightKind::night);
    const WorldJudgement desert = WorldJudgement::of(world("a desert town").spec, 0);
    const WorldJudgement pagodas = WorldJudgement::of(world("a pagoda temple at dawn").spec, 0);
    {
        JudgementSwitch outer(desert);
        EXPECT_EQ(WorldJudgement::current(), desert);
        {
            JudgementSwitch inner(pagodas);
            EXPECT_EQ(WorldJudgement::current().culture, Houses::Culture::asian);
            EXPECT_EQ(WorldJudgement::current().light, LightKind::dawn);
        }
        EXPECT_EQ(WorldJudgement::current().culture, Houses::Culture::desert);
    }
    EXPECT_EQ(WorldJudgement::current().light, LightKind::night);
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
