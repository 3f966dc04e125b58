#include "platform/base/CpuFeatures.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// The plain runs of the tests take the plain paths only if the variable turns AVX2 off.
TEST(CpuFeatures, TheRunCanTurnAvx2Off)
{
    test::ScopedEnv plain("HAVRELLE_NO_AVX2", "1");
    EXPECT_FALSE(CpuFeatures::detectAvx2());
}

}
}
