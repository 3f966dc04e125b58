#include "core/Errands/DesktopMover.h"

#include "platform/desktop/SafeMove.h"
#include "platform/runloop/AwaitCallback.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

namespace dioravel {

DesktopMover::DesktopMover(MainQueue& queue, std::filesystem::path desktop, ErrandLog log, Services services)
    : m_queue(queue)
    , m_log(log)
    , m_services(std::move(services))
    , m_sort(std::move(desktop), std::move(log), m_services.host)
{
}

DesktopMover::~DesktopMover() = default;

Result<void> DesktopMover::mayMove()
{
    DesktopMoverLock* lock = m_services.lock.get();
    if (!lock || lock->held())
        return {};
    Result<void> taken = lock->take();
    if (taken) {
        if (std::exchange(m_refused, std::nullopt))
            m_log("sort: moving files again: this copy holds the Desktop's lock now");
        return {};
    }
    if (m_refused != taken.error().message) {
        m_refused = taken.error().message;
        m_log("sort: not moving any file: " + *m_refused);
    }
    return taken;
}

std::vector<SortJob> DesktopMover::jobs()
{
    std::vector<SortJob> found = m_sort.jobs();
    const double now = m_queue.now();
    std::erase_if(found, [&](const SortJob& job) { return m_setAside.waiting(job.file, now); });
    return found;
}

Task<MoveOutcome> DesktopMover::move(std::filesystem::path file, std::filesystem::path folder)
{
    if (Result<void> allowed = mayMove(); !allowed)
        co_return MoveOutcome { allowed.error() };
    MoveSteps& steps = m_services.steps ? *m_services.steps : MoveSteps::system();
    WorkerPool* pool = m_services.pool;
    auto start = [file, folder, &steps, pool](std::function<void(Result<std::filesystem::path>)> done) {
        auto job = [file, folder, &steps] { return SafeMove::move(file, folder, steps); };
        if (pool)
            pool->submit(job, done);
        else
            done(job());
    };
    Result<std::filesystem::path> placed = co_await awaitCallback<Result<std::filesystem::path>>(start);
    if (placed) {
        m_setAside.forget(file);
        co_return MoveOutcome { std::move(placed) };
    }
    const bool news = m_setAside.failed(file, placed.error().message, m_queue.now());
    co_return MoveOutcome { std::move(placed), !news };
}

}
