#pragma once

#include "platform/runloop/MainQueue.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dioravel {

// Runs CPU-heavy jobs on its own threads and posts each result to a main queue. Jobs start in
// the order submitted; with one thread they also run one at a time in that order, which makes
// a serial queue. With no threads, submit runs the job at once on the caller's thread and
// posts its result, which lets tests run everything synchronously.
class WorkerPool {
public:
    // Threads: one less than the machine's cores, at least one.
    static WorkerPool& shared();

    WorkerPool(MainQueue& queue, unsigned threads, std::string name = "worker");
    // Lets running jobs finish and drops the ones not started; their results are not posted.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // From any thread.
    void submit(std::function<void()> job);

    // The job's result reaches onResult on the main queue.
    template<typename Job, typename OnResult>
    void submit(Job job, OnResult onResult)
    {
        MainQueue& queue = m_queue;
        submit([&queue, job = std::move(job), onResult = std::move(onResult)]() mutable {
            // std::function wants copyable captures; the result is shared rather than copied.
            auto result = std::make_shared<decltype(job())>(job());
            queue.post([onResult, result]() mutable { onResult(std::move(*result)); });
        });
    }

    // Blocks until every job submitted so far has run (and posted its result); no sleeping.
    void waitIdle();

    unsigned threadCount() const { return unsigned(m_threads.size()); }

private:
    void work(const std::string& name);

    MainQueue& m_queue;
    std::mutex m_lock;
    std::condition_variable m_jobReady;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}
