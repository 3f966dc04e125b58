/*
 * Exercises the main loop: posted work, one-shot and repeating timers, frame waits, watched
 * descriptors, checks before waiting, and signals. Most tests use a virtual clock that moves when
 * told to, so firing times can be compared exactly without sleeping. Callbacks append to an event
 * list that is compared after the queue is advanced or drained. The last two tests use the real
 * clock to check waking from another thread and the length of a wait.
 */
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RealClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace dioravel;

namespace {

struct VirtualQueue : ::testing::Test {
    // Starts at 100 rather than 0, so a delay mistaken for an absolute time would show.
    VirtualClock clock { 100 };
    MainQueue queue { clock };
    std::vector<std::string> events;

    std::function<void()> note(std::string name)
    {
        // Records the time since the start with two decimals. to_string rounds to six places
        // first, so 100.1 - 100, slightly under 0.1 in binary, gives 0.100000 and is cut to 0.10.
        return [this, name] { events.push_back(name + "@" + std::to_string(clock.now() - 100).substr(0, 4)); };
    }
};

}

TEST_F(VirtualQueue, TimersFireByDueTimeThenByOrderOfMaking)
{
    queue.after(0.2, note("b"));
    queue.after(0.1, note("a"));
    queue.after(0.2, note("c"));
    // A negative delay means due at once. It still runs after the posted work, although that was
    // added later.
    queue.after(-5, note("now"));
    queue.post(note("posted"));
    queue.advance(0.15);
    EXPECT_EQ(events, (std::vector<std::string> { "posted@0.00", "now@0.00", "a@0.10" }));
    queue.advance(1);
    EXPECT_EQ(events, (std::vector<std::string> { "posted@0.00", "now@0.00", "a@0.10", "b@0.20", "c@0.20" }));
    EXPECT_EQ(clock.now(), 101.15);
}

TEST_F(VirtualQueue, OddDelaysAreMadeSafe)
{
    // Not a number compares false with everything and would upset an ordering by due time; it
    // counts as no delay.
    queue.after(std::nan(""), note("not a number"));
    int ticks = 0;
    queue.every(0, [&] { ++ticks; });
    // Ten one-millisecond ticks fit. The extra half keeps the tenth clear of rounding at the edge.
    queue.advance(0.0105);
    EXPECT_EQ(events, std::vector<std::string> { "not a number@0.00" });
    EXPECT_EQ(ticks, 10) << "intervals below a millisecond count as one";
}

TEST_F(VirtualQueue, TimersMadeByTimersAndCancelledTimers)
{
    SourceHandle later = queue.after(0.5, note("cancelled"));
    // Runs at 0.1: the zero delay fires within the same advance at 0.1, the next at 0.2, and the
    // timer due at 0.5 is cancelled before its time.
    queue.after(0.1, [&] {
        note("first")();
        queue.after(0, note("chained"));
        queue.after(0.1, note("second"));
        later.cancel();
    });
    EXPECT_TRUE(later.active());
    queue.advance(1);
    EXPECT_FALSE(later.active());
    EXPECT_EQ(events, (std::vector<std::string> { "first@0.10", "chained@0.10", "second@0.20" }));
}

TEST_F(VirtualQueue, RepeatingTimersKeepTheirGridAndSkipMissedFirings)
{
    SourceHandle ticker = queue.every(0.25, note("tick"));
    queue.advance(0.6);
    EXPECT_EQ(events, (std::vector<std::string> { "tick@0.25", "tick@0.50" }));
    events.clear();

    // A long stall (the clock jumps without the loop running): one firing, then back on the grid.
    clock.set(clock.now() + 2);
    // The clock went from 0.6 to 2.6, past the eight grid points from 0.75 to 2.5. They collapse
    // into one firing at 2.60, and the next comes at 2.75, not 0.25 after the late one.
    queue.drain();
    queue.advance(0.2);
    EXPECT_EQ(events, (std::vector<std::string> { "tick@2.60", "tick@2.75" }));

    ticker.cancel();
    queue.advance(1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(ticker.active());
}

TEST_F(VirtualQueue, RepeatingTimerCanCancelItself)
{
    int count = 0;
    // Declared before the timer is made, so the callback can reach its own handle by reference.
    SourceHandle ticker;
    ticker = queue.every(0.1, [&] {
        if (++count == 3)
            ticker.cancel();
    });
    queue.advance(5);
    EXPECT_EQ(count, 3);
}

TEST_F(VirtualQueue, FramesReachWaitersOnNotifyOrAfterTheFallbackInterval)
{
    queue.onNextFrame(note("first"));
    SourceHandle dropped = queue.onNextFrame(note("dropped"));
    dropped.cancel();
    queue.notifyFrame();
    EXPECT_EQ(events, (std::vector<std::string> { "first@0.00" }));

    // A wait made during a frame is for the next frame.
    queue.onNextFrame([&] {
        note("second")();
        queue.onNextFrame(note("third"));
    });
    // No frame is announced from here on. The fallback has not run out at 0.02 but has by 0.04,
    // which is where second gets its 0.03.
    queue.advance(0.02);
    EXPECT_EQ(events.size(), 1u);
    queue.advance(0.02);
    EXPECT_EQ(events, (std::vector<std::string> { "first@0.00", "second@0.03" }));
    // An announced frame runs the waiter at once, without the fallback.
    queue.notifyFrame();
    EXPECT_EQ(events.back(), "third@0.04");
    queue.advance(1);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(VirtualQueue, WatchedDescriptorsAreReadUntilCancelled)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::string received;
    SourceHandle watch = queue.watchFd(pipeEnds[0], [&] {
        char buffer[16];
        ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        // A failed read returns -1, which would become a huge length as size_t, so it is clamped
        // to 0.
        received.append(buffer, std::size_t(std::max<ssize_t>(count, 0)));
    });
    EXPECT_EQ(queue.drain(), 0u);
    ASSERT_EQ(::write(pipeEnds[1], "hello", 5), 5);
    queue.drain();
    EXPECT_EQ(received, "hello");

    watch.cancel();
    // The bytes stay unread in the pipe: the descriptor is readable, but nobody watches it any
    // more.
    ASSERT_EQ(::write(pipeEnds[1], "more", 4), 4);
    EXPECT_EQ(queue.drain(), 0u);
    EXPECT_EQ(received, "hello");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST_F(VirtualQueue, BeforeWaitChecksRunEveryTurnUntilCancelled)
{
    int checks = 0;
    SourceHandle check = queue.beforeWait([&] { ++checks; });
    EXPECT_EQ(queue.runOnce(0), 0u) << "a check is not work done, so drain ends";
    EXPECT_EQ(checks, 1);
    queue.after(0.5, [] {});
    queue.advance(1);
    // A lower bound, since how many turns the loop takes to advance is not fixed.
    EXPECT_GE(checks, 3);
    int seen = checks;
    check.cancel();
    EXPECT_FALSE(check.active());
    queue.drain();
    EXPECT_EQ(checks, seen);
}

TEST_F(VirtualQueue, WatchingABadDescriptorIsLoggedAndInactive)
{
    test::CapturedLog log;
    SourceHandle watch = queue.watchFd(-1, [] {});
    EXPECT_FALSE(watch.active());
    EXPECT_EQ(log.lines, std::vector<std::string> { "main queue: cannot watch descriptor -1: Bad file descriptor" });
}

TEST_F(VirtualQueue, SignalsArriveOnTheQueue)
{
    int first = 0;
    int second = 0;
    SourceHandle one = queue.onSignal(SIGUSR1, [&] { ++first; });
    SourceHandle two = queue.onSignal(SIGUSR1, [&] { ++second; });
    std::raise(SIGUSR1);
    EXPECT_EQ(first + second, 0) << "delivered by the loop, not in a handler";
    queue.drain();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    // Cancelling one watcher must leave the signal caught for the other; by default SIGUSR1 ends
    // the process.
    one.cancel();
    std::raise(SIGUSR1);
    queue.drain();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    two.cancel();
}

TEST(MainQueue, RunSleepsUntilWorkArrivesFromOtherThreads)
{
    RealClock clock;
    MainQueue queue(clock);
    // Needs no lock: the posted callbacks that fill it run on this thread, inside run, and it is
    // read after that.
    std::vector<int> order;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&order, i] { order.push_back(i); });
        // Posted last, so work run in order of posting has added all 100 numbers before the loop
        // ends.
        queue.post([&] { queue.quit(); });
    });
    queue.run();
    poster.join();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);

    // A quit asked before the run ends it at once; the next run needs a new quit.
    queue.quit();
    queue.run();
    // The quit above was used up by the run before, so this run ends through the timer.
    queue.after(0, [&] { queue.quit(); });
    queue.run();
}

TEST(MainQueue, RunOnceWaitsNoLongerThanAsked)
{
    RealClock clock;
    MainQueue queue(clock);
    EXPECT_EQ(queue.runOnce(0), 0u);
    queue.post([] {});
    // Up to ten seconds are allowed, but the posted work is run straight away and counted.
    EXPECT_EQ(queue.runOnce(10), 1u) << "work ready: no wait";
}
