/*
 * Runs jobs on worker pools and checks where and when their results arrive: the jobs run on other
 * threads, while their callbacks wait until the test drains the main queue. The tests therefore
 * call waitIdle first and drain second. A serial queue and a pool without threads share one check
 * of job order.
 */
#include "platform/runloop/WorkerPool.h"
#include "platform/runloop/SerialQueue.h"
#include "platform/runloop/VirtualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

using namespace dioravel;

TEST(WorkerPool, ResultsArePostedBackToTheMainQueue)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 4);
    std::thread::id mainThread = std::this_thread::get_id();
    // Four workers may add to it at once, so it is atomic; results needs no lock, as its callbacks
    // run on the draining thread.
    std::atomic<int> onWorkers { 0 };
    std::vector<int> results;
    for (int i = 0; i < 50; ++i) {
        pool.submit(
            [&, i] {
                onWorkers += std::this_thread::get_id() != mainThread;
                return i * i;
            },
            [&](int square) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                results.push_back(square);
            });
    }
    pool.waitIdle();
    EXPECT_TRUE(results.empty()) << "results wait for the main queue";
    queue.drain();
    EXPECT_EQ(onWorkers.load(), 50);
    // Workers may finish in any order. Squares of 0 to 49 rise with i, so after sorting index i
    // holds i * i.
    std::sort(results.begin(), results.end());
    ASSERT_EQ(results.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(results[std::size_t(i)], i * i);
}

TEST(WorkerPool, SerialQueueRunsJobsInOrderAndNoThreadsRunsThemAtOnce)
{
    VirtualClock clock;
    MainQueue queue(clock);
    struct Case {
        std::unique_ptr<WorkerPool> pool;
        // True where submit runs the job itself. In the other case the size before waitIdle
        // depends on timing and is not checked.
        bool ranBeforeWaiting;
    };
    Case cases[] = { { std::make_unique<SerialQueue>(queue, "library"), false }, { std::make_unique<WorkerPool>(queue, 0), true } };
    for (Case& test : cases) {
        WorkerPool& pool = *test.pool;
        std::vector<int> order;
        std::mutex lock;
        for (int i = 0; i < 20; ++i) {
            pool.submit([&, i] {
                std::lock_guard guard(lock);
                order.push_back(i);
            });
        }
        if (test.ranBeforeWaiting) {
            EXPECT_EQ(order.size(), 20u);
        }
        pool.waitIdle();
        std::vector<int> expected(20);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(order, expected);
    }
}

TEST(WorkerPool, MoveOnlyResultsArriveWhole)
{
    VirtualClock clock;
    MainQueue queue(clock);
    WorkerPool pool(queue, 2);
    std::unique_ptr<std::string> received;
    // A unique_ptr cannot be copied, so the pool has to move the result all the way from the job
    // to the callback.
    pool.submit([] { return std::make_unique<std::string>("built"); },
        [&](std::unique_ptr<std::string> value) { received = std::move(value); });
    pool.waitIdle();
    queue.drain();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, "built");
}
