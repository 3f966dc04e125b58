/*
 * Guards and carries out file moves on the Desktop. Callers take jobs from jobs() and pass them to
 * move(), which asks mayMove() again before touching a file. The outcome of a move updates the
 * set-aside list, which jobs() consults the next time, so a file that failed is held back for as
 * long as that list says it waits.
 */
#include "core/Errands/DesktopMover.h"

#include "core/Errands/DesktopSortSettings.h"
#include "platform/desktop/SafeMove.h"
#include "platform/runloop/AwaitCallback.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

namespace dioravel {

namespace {

constexpr std::string_view notAllowed = "the avatar may not move files on your Desktop: switch on \"Let the avatar move "
                                        "files on my Desktop\" in the studio's Errands card";

}

// The log is copied into m_log before being moved into m_sort, and m_services is set before m_sort
// reads its host; both rest on the order in which the members are declared.
DesktopMover::DesktopMover(MainQueue& queue, std::filesystem::path desktop, ErrandLog log,
    const DesktopSortSettings& consent, std::unique_ptr<DesktopMoverLock> lock, Services services)
    : m_queue(queue)
    , m_log(log)
    , m_consent(consent)
    , m_lock(std::move(lock))
    , m_services(std::move(services))
    , m_sort(std::move(desktop), std::move(log), m_services.host)
{
}

DesktopMover::~DesktopMover() = default;

Result<void> DesktopMover::mayMove()
{
    // Consent comes before the lock, so the lock is not taken while the user has moves switched
    // off.
    Result<void> allowed;
    if (!m_consent.errandsAllowed())
        allowed = Error { std::string(notAllowed) };
    else if (!m_lock)
        allowed = Error { "this copy has no lock for the Desktop" };
    else
        allowed = m_lock->take();
    if (allowed) {
        // The exchange clears the remembered refusal, so the resumption is logged once, worded by
        // what had stopped the moves.
        if (std::optional<std::string> was = std::exchange(m_refused, std::nullopt))
            m_log(std::string("sort: moving files again: ")
                + (*was == notAllowed ? "the avatar may move files on your Desktop"
                                      : "this copy holds the Desktop's lock now"));
        return {};
    }
    // Compared by text: repeated refusals for one reason log a single line, and a change of reason
    // logs another.
    if (m_refused != allowed.error().message) {
        m_refused = allowed.error().message;
        m_log("sort: not moving any file: " + *m_refused);
    }
    return allowed;
}

std::vector<SortJob> DesktopMover::jobs()
{
    std::vector<SortJob> found = m_sort.jobs();
    const double now = m_queue.now();
    std::erase_if(found, [&](const SortJob& job) { return m_setAside.waiting(job.file, now); });
    return found;
}

Task<Result<std::filesystem::path>> DesktopMover::move(std::filesystem::path file, std::filesystem::path folder)
{
    // A refusal returns before the set-aside list is touched, so it does not count against the
    // file.
    if (Result<void> allowed = mayMove(); !allowed)
        co_return allowed.error();
    MoveSteps& steps = m_services.steps ? *m_services.steps : MoveSteps::system();
    WorkerPool* pool = m_services.pool;
    // File and folder are copied into the job, as it may run on another thread; steps is held by
    // reference and must last until the move ends.
    auto start = [file, folder, &steps, pool](std::function<void(Result<std::filesystem::path>)> done) {
        auto job = [file, folder, &steps] { return SafeMove::move(file, folder, steps); };
        if (pool)
            pool->submit(job, done);
        else
            done(job());
    };
    Result<std::filesystem::path> placed = co_await awaitCallback<Result<std::filesystem::path>>(start);
    if (placed)
        m_setAside.forget(file);
    else
        m_setAside.failed(file, m_queue.now());
    co_return placed;
}

}
