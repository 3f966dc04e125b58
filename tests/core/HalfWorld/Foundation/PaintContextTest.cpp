/*
 * Paints a fixed set of props for two worlds, first one world after the other and then on two
 * threads at once, and expects equal pixels. The sequential canvases are the references that each
 * threaded round is compared with, so state leaking between two paint contexts would show as a
 * difference.
 */
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Foundation/Theme.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

using namespace dioravel;

namespace {

// A prop set whose pixels depend on the palette and the snow flag of the world.
std::vector<Canvas> paintProps(const Theme& theme)
{
    const PaintContext paint = PaintContext::of(theme.spec);
    std::vector<Canvas> painted;
    for (std::int64_t seed = 1; seed <= 3; ++seed) {
        painted.push_back(*Props::tree(seed, 1, paint).canvas);
        painted.push_back(*Props::pine(seed, 1, paint).canvas);
        painted.push_back(*Props::berryBush(seed, paint).canvas);
        painted.push_back(*Props::rock(seed % 2 == 0, paint).canvas);
        painted.push_back(*Props::barrel(paint).canvas);
        painted.push_back(*Props::signpost(paint).canvas);
    }
    return painted;
}

}

TEST(PaintContext, TwoThreadsPaintTheSamePixelsAsOneAfterTheOther)
{
    const std::vector<Canvas> village = paintProps(Theme::village());
    const std::vector<Canvas> arctic = paintProps(Theme::arctic());
    ASSERT_NE(village, arctic) << "the two palettes must give different pixels for the test to mean anything";

    constexpr int rounds = 8;
    // The latch holds back whichever thread arrives first, so that the two really paint side by
    // side. Its count must match the number of painters.
    std::latch start(2);
    auto painter = [&start](const Theme& theme, std::vector<std::vector<Canvas>>& out) {
        start.arrive_and_wait();
        for (int round = 0; round < rounds; ++round)
            out.push_back(paintProps(theme));
    };
    std::vector<std::vector<Canvas>> villageRuns, arcticRuns;
    // std::thread copies its arguments, hence the reference wrappers. Each thread fills its own
    // vector, and the joins come before the first read, so no lock is needed.
    std::thread first(painter, std::cref(Theme::village()), std::ref(villageRuns));
    std::thread second(painter, std::cref(Theme::arctic()), std::ref(arcticRuns));
    first.join();
    second.join();

    for (int round = 0; round < rounds; ++round) {
        EXPECT_EQ(villageRuns[std::size_t(round)], village) << "round " << round;
        EXPECT_EQ(arcticRuns[std::size_t(round)], arctic) << "round " << round;
    }
}
