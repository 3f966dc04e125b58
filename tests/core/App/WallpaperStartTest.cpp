/*
 * Starts the wallpaper on the test's queue, once plain and once in debug mode, and checks that an
 * interrupt ends it with status 0 and stops the sync.
 */
#include "core/App/WallpaperStart.h"
#include "tests/core/App/WallpaperFixture.h"

#include <csignal>

namespace dioravel::testing {
namespace {

using WallpaperStartRun = WallpaperTest;

TEST_F(WallpaperStartRun, RunsTheWallpaperUntilInterruptedAndEndsWithZero)
{
    for (bool debug : { false, true }) {
        log.lines.clear();
        options.flags.debugMode = debug;
        bool stopped = false;
        DelegateServices parts;
        parts.stopWallpaperSync = [&] { stopped = true; };
        // Posted rather than raised here: the signal has to arrive while the queue runs inside
        // `run`.
        queue.post([] { raise(SIGINT); });
        EXPECT_EQ(WallpaperStart::run(queue, display, defaults, options, plainScenes({}), parts), 0);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(log.lines.back(), debug ? "Dioravel running (debug). Ctrl+C to stop." : "Dioravel running. Ctrl+C to stop.");
    }
}

}
}
