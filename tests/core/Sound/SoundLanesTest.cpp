#include "core/Sound/SoundLanes.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// Any lane alone set makes a mask true, whichever width: four lanes join their halves first.
template<int N>
void expectAnyLaneSeesEachLane()
{
    EXPECT_FALSE(anyLane<N>(LaneMask<N> {})) << N;
    for (int lane = 0; lane < N; ++lane) {
        LaneMask<N> m {};
        m[lane] = -1;
        EXPECT_TRUE(anyLane<N>(m)) << "lane " << lane << " of " << N;
    }
}

TEST(SoundLanes, AnyLaneSeesEachLaneAlone)
{
    expectAnyLaneSeesEachLane<1>();
    expectAnyLaneSeesEachLane<2>();
    expectAnyLaneSeesEachLane<4>();
}

}
}
