/*
 * Workers take jobs from one queue under m_lock and run them with it released. submit signals
 * m_jobReady; a worker that ends a job with nothing queued or running signals m_idle for waitIdle.
 * The destructor sets m_stopping, which outranks queued jobs, and joins the threads.
 */
#include "platform/runloop/WorkerPool.h"

#include <algorithm>

#include <pthread.h>
#include <signal.h>

namespace dioravel {

WorkerPool& WorkerPool::shared()
{
    // hardware_concurrency may return 0 when the count is unknown; 0, 1 and 2 all give one thread,
    // 8 gives seven.
    static WorkerPool pool(MainQueue::shared(), std::max(2u, std::thread::hardware_concurrency()) - 1, "worker");
    return pool;
}

WorkerPool::WorkerPool(MainQueue& queue, unsigned threads, std::string name)
    : m_queue(queue)
{
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this, name] { work(name); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    m_jobReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerPool::submit(std::function<void()> job)
{
    if (m_threads.empty()) {
        job();
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_jobReady.notify_one();
}

void WorkerPool::waitIdle()
{
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [this] { return m_jobs.empty() && m_running == 0; });
}

void WorkerPool::work(const std::string& name)
{
    // Signals belong to the main queue's signal sources, never to a worker.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    // Linux refuses thread names longer than 15 characters, so a longer one is cut.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());

    std::unique_lock guard(m_lock);
    for (;;) {
        m_jobReady.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_running;
        guard.unlock();
        job();
        // Destroys the job's captures while unlocked and before the job stops counting as running.
        job = nullptr;
        guard.lock();
        --m_running;
        if (m_jobs.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

}
