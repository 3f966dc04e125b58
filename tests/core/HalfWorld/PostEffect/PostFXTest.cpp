/*
 * Checks that the post effects apply to a world with the generated layout but not to the village,
 * and no longer once an environment variable is set.
 */
#include "core/HalfWorld/PostEffect/PostFX.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

using namespace dioravel;

namespace {

TEST(PostFX, AppliesToGeneratedWorldsUnlessTurnedOff)
{
    WorldSpec generated;
    generated.layout = WorldSpec::Layout::generated;
    test::ScopedEnv off("HAVRELLE_NO_POSTFX", nullptr);
    EXPECT_TRUE(PostFX::applies(generated));
    EXPECT_FALSE(PostFX::applies(WorldSpec::village()));
    off.set(std::string());
    EXPECT_FALSE(PostFX::applies(generated));
}

}
