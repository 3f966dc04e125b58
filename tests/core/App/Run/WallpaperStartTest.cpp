/*
 * Drives WallpaperStart::run with real signals raised in the test's own process, and checks that
 * the run shuts down its parts and returns zero. run blocks until a signal arrives, so each test
 * posts the raise to the queue beforehand and it fires once the queue is turning. The check for a
 * place to draw is tested separately through environment variables.
 */
#include "core/App/Run/WallpaperStart.h"
#include "tests/core/App/Run/RecordedParts.h"
#include "tests/core/App/Run/WallpaperFixture.h"
#include "tests/support/ScopedEnv.h"

#include <csignal>

namespace dioravel::testing {
namespace {

using WallpaperStartRun = WallpaperTest;

TEST_F(WallpaperStartRun, RunsTheWallpaperUntilInterruptedOrTerminatedAndEndsInOrderWithZero)
{
    for (int signo : WallpaperStart::endingSignals) {
        for (bool debug : { false, true }) {
            SCOPED_TRACE(signo);
            log.lines.clear();
            options.flags.debugMode = debug;
            Calls calls;
            RecordedSync sync(calls);
            DelegateServices parts;
            parts.sync = &sync;
            // Raised directly before run, the signal would meet whatever handling was in force
            // then, by default the end of the process.
            queue.post([signo] { raise(signo); });
            EXPECT_EQ(WallpaperStart::run(queue, display, defaults, options, plainScenes({}), parts), 0);
            // The sync's last recorded call must be its stop, so nothing may use it after
            // shutdown.
            EXPECT_EQ(calls.back(), "stop");
            EXPECT_EQ(log.lines.back(), debug ? "Dioravel running (debug). Ctrl+C to stop." : "Dioravel running. Ctrl+C to stop.");
        }
    }
    // Handling set up for the run outlasts it, so the defaults are put back for later tests in
    // this process.
    for (int signo : WallpaperStart::endingSignals)
        std::signal(signo, SIG_DFL);
}

TEST(WallpaperStart, WithoutADisplayOrOffScreenScreensThereIsNowhereToDraw)
{
    // All three start unset, then each is set alone: any one of them is enough for nothing to be
    // missing.
    test::ScopedEnv display("DISPLAY", std::nullopt);
    test::ScopedEnv compositor("WAYLAND_DISPLAY", std::nullopt);
    test::ScopedEnv screens("HAVRELLE_SCREENS", std::nullopt);
    EXPECT_EQ(WallpaperStart::missingScreens(),
        "No display was found: neither WAYLAND_DISPLAY nor DISPLAY is set. To draw off screen, name the screens in HAVRELLE_SCREENS, for "
        "example HAVRELLE_SCREENS=1440x900@2.");
    screens.set("800x600@1");
    EXPECT_EQ(WallpaperStart::missingScreens(), std::nullopt);
    screens.set(std::nullopt);
    display.set(":0");
    EXPECT_EQ(WallpaperStart::missingScreens(), std::nullopt);
    display.set(std::nullopt);
    compositor.set("wayland-0");
    EXPECT_EQ(WallpaperStart::missingScreens(), std::nullopt);
}

// A sync whose stop is interrupted by a second Ctrl+C.
class InterruptedSync final : public WallpaperSyncControl {
public:
    void start(bool, std::weak_ptr<const ShownWindows>) override { }
    void writeAll(std::string_view) override { }
    void stop() override
    {
        // Counted before raising, so the test can tell whether the second signal led to another
        // stop.
        ++stops;
        raise(SIGINT);
    }

    int stops = 0;
};

// Two Ctrl+C a few milliseconds apart: the second arrives while the first is being handled.
TEST_F(WallpaperStartRun, ASecondInterruptDuringShutdownStillEndsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child process, because an unhandled SIGINT would end the test program itself. The
    // child exits with run's status if stop was called exactly once and with 3 otherwise, so a
    // repeated shutdown fails too.
    EXPECT_EXIT(
        {
            InterruptedSync sync;
            DelegateServices parts;
            parts.sync = &sync;
            queue.post([] { raise(SIGINT); });
            int status = WallpaperStart::run(queue, display, defaults, options, plainScenes({}), parts);
            raise(SIGINT); // after the queue returned, during the teardown
            std::exit(sync.stops == 1 ? status : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}
}
