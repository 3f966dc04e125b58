#include "core/App/WallpaperStart.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/core/App/CapturedLog.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace dioravel;
using dioravel::testing::CapturedLog;

TEST(WallpaperStart, RunsUntilInterruptedAndEndsWithZero)
{
    for (bool debug : { false, true }) {
        CapturedLog log;
        VirtualClock clock;
        MainQueue queue(clock);
        queue.post([] { raise(SIGINT); });
        EXPECT_EQ(WallpaperStart::run(queue, debug), 0);
        EXPECT_EQ(log.lines, std::vector<std::string> { debug ? "Dioravel running (debug). Ctrl+C to stop."
                                                               : "Dioravel running. Ctrl+C to stop." });
    }
}
