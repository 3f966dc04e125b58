/*
 * Tests coroutine tasks on a main queue with a virtual clock, so that timed waits end when a test
 * advances the queue and not by real time. A task is made, detached onto the queue with an
 * optional completion, and starts on a later turn. The tests then drain or advance the queue and
 * look at the log, the completion's value and the number of live frames. They cover sleeps,
 * callbacks, worker results and frame notices, and what cancelling does to a task, its child and
 * its parent.
 */
#include "platform/runloop/Task.h"
#include "platform/runloop/AwaitCallback.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Counts live coroutine frames through a local that each task holds.
int liveFrames = 0;
// As a local of a coroutine body it counts from the body's first step until the frame's locals are
// destroyed, whether the body reached its end or was cancelled while suspended. A task that never
// starts is not counted.
struct FrameCounter {
    FrameCounter() { ++liveFrames; }
    ~FrameCounter() { --liveFrames; }
};

struct Tasks : ::testing::Test {
    VirtualClock clock;
    // Built from the clock, so the clock must be declared first.
    MainQueue queue { clock };
    std::vector<std::string> log;

    // Runs while the queue member still exists, so a frame that only the queue's destructor would
    // free counts as left behind.
    void TearDown() override { EXPECT_EQ(liveFrames, 0); }

    Task<int> wait(double seconds, int value)
    {
        FrameCounter counter;
        co_await sleep(seconds);
        log.push_back("waited " + std::to_string(value));
        co_return value;
    }

    Task<> sequence()
    {
        FrameCounter counter;
        log.push_back("start");
        // The awaited value is optional because a child can be cancelled; it is then empty and
        // adds 0 to the sum.
        std::optional<int> a = co_await wait(0.5, 1);
        std::optional<int> b = co_await wait(0.25, 2);
        log.push_back("sum " + std::to_string(a.value_or(0) + b.value_or(0)));
    }
};

}

TEST_F(Tasks, RunOnTheVirtualClockAndReturnValues)
{
    std::optional<bool> finished;
    sequence().detach(queue, [&](bool done) { finished = done; });
    EXPECT_TRUE(log.empty()) << "a detached task starts on the queue's next turn";
    queue.drain();
    EXPECT_EQ(log, std::vector<std::string> { "start" });
    queue.advance(0.5);
    EXPECT_EQ(log.back(), "waited 1");
    // The second wait began at 0.5 and is due at 0.75, so at 0.7 the sequence is still suspended.
    queue.advance(0.2);
    EXPECT_FALSE(finished);
    queue.advance(0.05);
    EXPECT_EQ(log, (std::vector<std::string> { "start", "waited 1", "waited 2", "sum 3" }));
    EXPECT_EQ(finished, true);
}

TEST_F(Tasks, DetachedValuesReachTheCompletion)
{
    std::optional<int> result;
    wait(1, 42).detach(queue, [&](std::optional<int> value) { result = value; });
    queue.advance(1);
    EXPECT_EQ(result, 42);
}

// Tasks that finish without suspending hand straight back to their caller, so a long run of
// them neither waits for the queue nor grows the stack.
TEST_F(Tasks, TasksThatNeverSuspendRunInline)
{
    auto immediate = [](int value) -> Task<int> { co_return value; };
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that outlives the task, not a temporary.
    auto sum = [&]() -> Task<long> {
        FrameCounter counter;
        long total = 0;
        for (int i = 0; i < 200000; ++i)
            total += *co_await immediate(i);
        co_return total;
    };
    std::optional<long> result;
    sum().detach(queue, [&](std::optional<long> value) { result = value; });
    // One turn covers the whole run: the detached start is queued, and none of the 200000 awaits
    // goes through the queue.
    EXPECT_EQ(queue.drain(), 1u);
    // The sum 0 + 1 + ... + 199999 is 200000 * 199999 / 2 = 19999900000, which does not fit in 32
    // bits.
    EXPECT_EQ(result, 19999900000L);
}

// A completion handler racing a timer, as when an answer may come late or never.
TEST_F(Tasks, AwaitCallbackTakesTheFirstAnswer)
{
    std::function<void(std::string)> completion;
    auto fetch = [&](double timeout) -> Task<std::string> {
        FrameCounter counter;
        // The outer completion and the timer hold copies of the same resume; whichever calls first
        // decides the result and the later call changes nothing. Each new fetch overwrites
        // completion, so the calls below answer the latest one.
        co_return co_await awaitCallback<std::string>([&, timeout](std::function<void(std::string)> resume) {
            completion = resume;
            queue.after(timeout, [resume] { resume("timed out"); });
        });
    };
    std::vector<std::string> results;
    auto record = [&](std::optional<std::string> value) { results.push_back(value.value_or("cancelled")); };

    fetch(0.3).detach(queue, record);
    queue.advance(0.1);
    completion("answer");
    queue.advance(1);

    fetch(0.3).detach(queue, record);
    queue.advance(1);
    completion("too late");

    // Cancelling at 0.1 hands the completion an empty optional, recorded as "cancelled". The late
    // answer and the timer due at 0.3 then both call a resume whose task is over, and neither may
    // add a second result.
    TaskHandle cancelled = fetch(0.3).detach(queue, record);
    queue.advance(0.1);
    cancelled.cancel();
    queue.drain();
    completion("after cancelling");
    queue.advance(1);

    // Here resume is called while the starting callable is still running, so the answer exists
    // before anyone waits for it and must still be delivered.
    auto immediate = [&]() -> Task<std::string> {
        co_return co_await awaitCallback<std::string>([](std::function<void(std::string)> resume) { resume("at once"); });
    };
    immediate().detach(queue, record);
    queue.drain();

    EXPECT_EQ(results, (std::vector<std::string> { "answer", "timed out", "cancelled", "at once" }));
}

// GCC 12 destroys a temporary of a co_await expression twice: a callable that owns anything must
// be named before the co_await, and then each of its copies is destroyed exactly once.
TEST_F(Tasks, AwaitCallbackDestroysEachCopyOfTheCallableOnce)
{
    // Both constructors add to made and the destructor adds to destroyed, so a leaked copy or a
    // double destruction makes the totals differ. The declared copy constructor suppresses the
    // implicit move, so moves are counted as copies too.
    struct Counted {
        int* made;
        int* destroyed;
        Counted(int* made, int* destroyed)
            : made(made)
            , destroyed(destroyed)
        {
            ++*made;
        }
        Counted(const Counted& other)
            : made(other.made)
            , destroyed(other.destroyed)
        {
            ++*made;
        }
        ~Counted() { ++*destroyed; }
    };
    int made = 0;
    int destroyed = 0;
    std::function<void(int)> completion;
    auto wait = [&]() -> Task<int> {
        auto start = [&completion, counted = Counted(&made, &destroyed)](std::function<void(int)> resume) { completion = resume; };
        co_return co_await awaitCallback<int>(start);
    };
    using Owning = decltype([counted = Counted(nullptr, nullptr)](std::function<void(int)>) {});
    using Borrowing = decltype([&made](std::function<void(int)>) { (void)made; });
    // Both lambdas stand only inside decltype, so no Counted is ever built with the null pointers.
    // The owning type is refused as a temporary but accepted as an lvalue reference, and a lambda
    // that captures only a reference is accepted either way.
    static_assert(!SafeInCoAwait<Owning>, "a temporary that owns something is refused");
    static_assert(SafeInCoAwait<Owning&> && SafeInCoAwait<Borrowing>);

    std::optional<int> result;
    wait().detach(queue, [&](std::optional<int> value) { result = value; });
    queue.drain();
    completion(5);
    queue.drain();
    EXPECT_EQ(result, 5);
    // Keeps the equality below from passing with zero on both sides.
    EXPECT_GT(made, 0);
    EXPECT_EQ(destroyed, made);
}

TEST_F(Tasks, WorkerResultsResumeTasksOnTheMainQueue)
{
    WorkerPool pool(queue, 2);
    // The job waits for the gate, so the first drain surely ends before the job does.
    std::promise<void> gate;
    // A plain future cannot be copied; the shared one can, so the starting lambda and the job each
    // hold their own.
    std::shared_future<void> opened = gate.get_future().share();
    auto build = [&](int size) -> Task<std::vector<int>> {
        FrameCounter counter;
        auto start = [&pool, size, opened](std::function<void(std::vector<int>)> resume) {
            pool.submit([size, opened] { opened.wait(); return std::vector<int>(std::size_t(size), 7); }, resume);
        };
        co_return co_await awaitCallback<std::vector<int>>(start);
    };
    std::optional<std::vector<int>> built;
    build(3).detach(queue, [&](std::optional<std::vector<int>> value) { built = std::move(value); });
    queue.drain();
    EXPECT_FALSE(built);
    gate.set_value();
    pool.waitIdle();
    EXPECT_FALSE(built) << "the result waits for the main queue";
    queue.drain();
    EXPECT_EQ(built, (std::vector<int> { 7, 7, 7 }));
}

TEST_F(Tasks, NextFrameResumesOnEachFrame)
{
    int frames = 0;
    auto animate = [&]() -> Task<> {
        FrameCounter counter;
        for (int i = 0; i < 3; ++i) {
            co_await nextFrame();
            ++frames;
        }
    };
    animate().detach(queue);
    queue.drain();
    // The drain brings the task to its first nextFrame. Each notification resumes one round
    // without another drain, and the third round, which gets no notification, is resumed by the
    // fallback interval.
    queue.notifyFrame();
    queue.notifyFrame();
    EXPECT_EQ(frames, 2);
    queue.advance(MainQueue::fallbackFrameInterval);
    EXPECT_EQ(frames, 3) << "without a view, frames come every 1/30 s";
}

TEST_F(Tasks, CancellingStopsTheWholeChainAndTellsTheDetacher)
{
    std::optional<bool> finished;
    TaskHandle handle = sequence().detach(queue, [&](bool done) { finished = done; });
    // At 0.6 the first wait has ended, at 0.5, and the second is asleep until 0.75.
    queue.advance(0.6);
    EXPECT_EQ(liveFrames, 2) << "sequence and its second wait";
    handle.cancel();
    EXPECT_TRUE(handle.cancelRequested());
    queue.drain();
    EXPECT_EQ(finished, false);
    EXPECT_EQ(liveFrames, 0);
    EXPECT_FALSE(handle.alive());
    // Goes past the second sleep's end at 0.75: its timer must not resume the destroyed frame, so
    // "waited 2" never appears.
    queue.advance(5);
    EXPECT_EQ(log, (std::vector<std::string> { "start", "waited 1" }));
}

TEST_F(Tasks, ACancelledChildLeavesItsParentRunning)
{
    auto parent = [&]() -> Task<> {
        FrameCounter counter;
        // Named rather than awaited at once, so that its handle can be taken first. The timer
        // cancels it at 0.5, halfway through its sleep, and the parent's own sleep then ends at
        // 1.5.
        Task<int> child = wait(1, 7);
        TaskHandle childHandle = child.handle();
        queue.after(0.5, [childHandle]() mutable { childHandle.cancel(); });
        std::optional<int> value = co_await child;
        log.push_back(value ? "got a value" : "child cancelled");
        co_await sleep(1.0);
        log.push_back("parent goes on");
    };
    std::optional<bool> finished;
    parent().detach(queue, [&](bool done) { finished = done; });
    queue.advance(3);
    EXPECT_EQ(log, (std::vector<std::string> { "child cancelled", "parent goes on" }));
    EXPECT_EQ(finished, true);
}

TEST_F(Tasks, CancelledTasksStopAtTheirNextSuspensionPoint)
{
    // Filled in before the detach; the body runs only on a queue turn, so it finds its own handle
    // here.
    TaskHandle self;
    auto task = [&]() -> Task<> {
        FrameCounter counter;
        self.cancel();
        log.push_back("runs on to its next suspension point");
        // Even a sleep of zero is a suspension point, so the cancelled task ends here and the push
        // below is not reached.
        co_await sleep(0.0);
        log.push_back("never");
    };
    Task<> made = task();
    self = made.handle();
    std::move(made).detach(queue);
    queue.advance(1);
    EXPECT_EQ(log, std::vector<std::string> { "runs on to its next suspension point" });
}

TEST_F(Tasks, CancelledBeforeStartingNeverRuns)
{
    std::optional<bool> finished;
    TaskHandle handle = sequence().detach(queue, [&](bool done) { finished = done; });
    handle.cancel();
    queue.drain();
    EXPECT_TRUE(log.empty());
    // The body never ran, yet the completion is still told that the task did not finish.
    EXPECT_EQ(finished, false);

    auto parent = [&]() -> Task<> {
        FrameCounter counter;
        Task<int> child = wait(1, 1);
        // The child is cancelled before it has started: its body logs nothing, and awaiting it
        // gives an empty optional.
        child.handle().cancel();
        log.push_back((co_await child) ? "value" : "no value");
    };
    parent().detach(queue);
    queue.advance(2);
    EXPECT_EQ(log, std::vector<std::string> { "no value" });
}

TEST_F(Tasks, ManyTasksLeaveNothingBehind)
{
    std::vector<TaskHandle> handles;
    int finished = 0;
    for (int i = 0; i < 2000; ++i)
        handles.push_back(wait(0.001 * (i % 50), i).detach(queue, [&](std::optional<int> value) { finished += value.has_value(); }));
    // The queue has not turned yet, so the tasks with even numbers are cancelled before they
    // start, and the other 1000 of the 2000 finish within 49 ms.
    for (std::size_t i = 0; i < handles.size(); i += 2)
        handles[i].cancel();
    queue.advance(1);
    EXPECT_EQ(finished, 1000);
    EXPECT_EQ(liveFrames, 0);
}

TEST(TaskLifetime, QueueDestroysTasksStillRunning)
{
    {
        VirtualClock clock;
        MainQueue queue(clock);
        // Captures nothing, which matters because it is destroyed before the queue that still
        // holds its two tasks. The queue's destructor must then destroy their sleeping frames,
        // which brings the count back to 0.
        auto forever = []() -> Task<> {
            FrameCounter counter;
            for (;;)
                co_await sleep(1.0);
        };
        forever().detach(queue);
        forever().detach(queue);
        queue.advance(3);
        EXPECT_EQ(liveFrames, 2);
    }
    EXPECT_EQ(liveFrames, 0);
}
