#include "platform/runloop/ParallelRows.h"

#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace dioravel {

namespace {

// Shared with the helpers, which may start after the caller has returned: they then find no band
// left and touch nothing but this.
struct Bands {
    int count = 0;
    int band = 1;
    std::function<void(int, int)> work;
    std::atomic<int> next { 0 };
    std::mutex lock;
    std::condition_variable finished;
    int done = 0;

    void run()
    {
        for (;;) {
            int begin = next.fetch_add(band);
            if (begin >= count)
                return;
            int end = std::min(count, begin + band);
            work(begin, end);
            std::lock_guard guard(lock);
            done += end - begin;
            if (done == count)
                finished.notify_all();
        }
    }
};

}

void parallelRows(WorkerPool& pool, int count, int band, const std::function<void(int begin, int end)>& work)
{
    if (count <= 0)
        return;
    band = std::max(1, band);
    int bands = (count + band - 1) / band;
    int helpers = std::min<int>(int(pool.threadCount()), bands - 1);
    if (helpers <= 0) {
        work(0, count);
        return;
    }
    auto shared = std::make_shared<Bands>();
    shared->count = count;
    shared->band = band;
    // The helpers call the caller's function only while the caller waits below.
    shared->work = [&work](int begin, int end) { work(begin, end); };
    for (int i = 0; i < helpers; ++i)
        pool.submit([shared] { shared->run(); });
    shared->run();
    std::unique_lock guard(shared->lock);
    shared->finished.wait(guard, [&] { return shared->done == shared->count; });
}

}
