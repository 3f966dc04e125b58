/*
 * Runs an event loop on one thread: epoll wakes it for watched descriptors, signals and tasks
 * posted elsewhere, and the earliest timer limits how long it sleeps. A turn runs the before-wait
 * checks, waits for events and handles them, then runs the posted tasks and last the due timers.
 * The queue's maps own the sources and a SourceHandle reaches them through a weak pointer.
 * Callbacks may add or cancel sources while they run, so the passes below work on copies or look
 * entries up afresh. Other threads may use post and quit; the methods that register or cancel
 * sources assert the queue's own thread.
 */
#include "platform/runloop/MainQueue.h"

#include "platform/base/Log.h"
#include "platform/runloop/RealClock.h"
#include "platform/runloop/VirtualClock.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace dioravel {

namespace detail {

// One registered callback; kind tells which map holds it and which of the later fields count. live
// goes from true to false once, on cancelling, on a failed watch or when a one-shot timer or frame
// wait fires, and is not set again.
struct Source {
    enum class Kind { timer,
        fd,
        signal,
        frame,
        beforeWait };
    Kind kind;
    MainQueue* queue;
    std::function<void()> action;
    bool live = true;
    std::uint64_t id = 0; // fd watches, frame waits and before-wait checks
    TimerKey key {}; // timers
    double interval = 0; // repeating timers; 0 for one-shot
    int fd = -1;
    int signo = 0;
};

}

namespace {

// These two tags share epoll's data field with the ids of watched descriptors, so m_nextId must
// never hand out 0 or 1 to a watch.
constexpr std::uint64_t wakeTag = 0;
constexpr std::uint64_t signalTag = 1;
// Repeating timers need an interval above 0, since 0 marks a one-shot timer and fireDueTimers
// divides by the interval.
constexpr double minimumInterval = 0.001;

[[noreturn]] void fail(const char* what)
{
    Log::topic("main queue", std::string(what) + " failed: " + std::strerror(errno));
    std::abort();
}

// NaN becomes 0 as well, because it fails the comparison; as a timer key it would upset the order
// of the map.
double sanitisedDelay(double seconds) { return seconds > 0 ? seconds : 0; }

std::shared_ptr<detail::Source> makeSource(detail::Source::Kind kind, MainQueue* queue, std::function<void()> action)
{
    return std::make_shared<detail::Source>(detail::Source { kind, queue, std::move(action) });
}

}

void SourceHandle::cancel()
{
    // The locked pointer keeps the source alive through the cancel, which erases the map's own
    // pointer to it. A source already gone needs nothing.
    if (auto source = m_source.lock())
        source->queue->cancel(*source);
}

bool SourceHandle::active() const
{
    auto source = m_source.lock();
    return source && source->live;
}

MainQueue& MainQueue::shared()
{
    // The clock is made before the queue and so destroyed after it, as the queue keeps a reference
    // to it. The thread of the first call becomes the queue's own.
    static RealClock clock;
    static MainQueue queue(clock);
    return queue;
}

MainQueue::MainQueue(Clock& clock)
    : m_clock(clock)
    , m_thread(std::this_thread::get_id())
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        fail("epoll_create1");
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        fail("eventfd");
    for (auto [fd, tag] : { std::pair { m_wakeFd, wakeTag }, std::pair { m_signalDescriptor.fd(), signalTag } }) {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = tag;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
            fail("epoll_ctl");
    }
}

MainQueue::~MainQueue()
{
    // Destroying a coroutine can lead to release, which would erase from m_roots while this loop
    // walks it; the flag turns release into a no-op.
    m_destroying = true;
    for (void* root : m_roots)
        std::coroutine_handle<>::from_address(root).destroy();
    m_roots.clear();
    ::close(m_wakeFd);
    ::close(m_epoll);
}

void MainQueue::adopt(std::coroutine_handle<> root) { m_roots.insert(root.address()); }

void MainQueue::release(std::coroutine_handle<> root)
{
    if (!m_destroying)
        m_roots.erase(root.address());
}

void MainQueue::post(std::function<void()> task)
{
    bool wasEmpty;
    {
        std::lock_guard guard(m_postedLock);
        // Only the first task in an empty queue needs a wake, since runPosted takes all the
        // waiting tasks at once.
        wasEmpty = m_posted.empty();
        m_posted.push_back(std::move(task));
    }
    if (wasEmpty)
        wake();
}

void MainQueue::assertOnOwnThread() const
{
    assert(std::this_thread::get_id() == m_thread && "main queue used off its own thread");
}

void MainQueue::wake()
{
    std::uint64_t one = 1;
    // A full counter (impossible in practice) still leaves the descriptor readable.
    [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

SourceHandle MainQueue::after(double seconds, std::function<void()> action)
{
    return schedule(sanitisedDelay(seconds), 0, std::move(action));
}

SourceHandle MainQueue::every(double seconds, std::function<void()> action)
{
    double interval = seconds > minimumInterval ? seconds : minimumInterval;
    return schedule(interval, interval, std::move(action));
}

SourceHandle MainQueue::schedule(double seconds, double interval, std::function<void()> action)
{
    assertOnOwnThread();
    auto source = makeSource(detail::Source::Kind::timer, this, std::move(action));
    source->interval = interval;
    // The id keeps two timers due at the same moment apart in the map.
    source->key = { now() + seconds, m_nextId++ };
    m_timers.emplace(source->key, source);
    return SourceHandle(source);
}

SourceHandle MainQueue::watchFd(int fd, std::function<void()> onReadable)
{
    assertOnOwnThread();
    auto source = makeSource(detail::Source::Kind::fd, this, std::move(onReadable));
    source->id = m_nextId++;
    source->fd = fd;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.u64 = source->id;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        Log::topic("main queue", "cannot watch descriptor " + std::to_string(fd) + ": " + std::strerror(errno));
        // The source enters no map, so it ends with this call and the handle reads as inactive.
        source->live = false;
        return SourceHandle(source);
    }
    m_fds.emplace(source->id, source);
    return SourceHandle(source);
}

SourceHandle MainQueue::onSignal(int signo, std::function<void()> handler)
{
    assertOnOwnThread();
    auto source = makeSource(detail::Source::Kind::signal, this, std::move(handler));
    source->signo = signo;
    // The descriptor watches a signal once, however many handlers it has; cancel ends that with
    // the last handler.
    if (m_signals.find(signo) == m_signals.end())
        m_signalDescriptor.watch(signo);
    m_signals.emplace(signo, source);
    return SourceHandle(source);
}

void MainQueue::cancel(detail::Source& source)
{
    assertOnOwnThread();
    if (!source.live)
        return;
    // Cleared first, so that a pass holding its own pointer to this source skips it even when the
    // map no longer has it.
    source.live = false;
    using Kind = detail::Source::Kind;
    switch (source.kind) {
    case Kind::timer:
        // A repeating timer gets its new key before its action runs, so it can cancel itself from
        // there.
        m_timers.erase(source.key);
        break;
    case Kind::fd:
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, source.fd, nullptr);
        m_fds.erase(source.id);
        break;
    case Kind::frame:
        // During a delivery the waiters have left this map; the erase then finds nothing and the
        // cleared flag alone stops the action.
        m_frameWaiters.erase(source.id);
        break;
    case Kind::beforeWait:
        m_beforeWait.erase(source.id);
        break;
    case Kind::signal: {
        int signo = source.signo;
        auto [first, last] = m_signals.equal_range(signo);
        for (auto it = first; it != last; ++it) {
            if (it->second.get() == &source) {
                m_signals.erase(it);
                break;
            }
        }
        if (m_signals.find(signo) == m_signals.end())
            m_signalDescriptor.unwatch(signo);
        break;
    }
    }
}

void MainQueue::notifyFrame()
{
    assertOnOwnThread();
    deliverFrame();
}

SourceHandle MainQueue::onNextFrame(std::function<void()> action)
{
    assertOnOwnThread();
    auto source = makeSource(detail::Source::Kind::frame, this, std::move(action));
    source->id = m_nextId++;
    m_frameWaiters.emplace(source->id, source);
    // The first wait starts one timer that delivers the frame if notifyFrame does not come in
    // time; later waits share it.
    if (!m_frameFallback.active())
        m_frameFallback = after(fallbackFrameInterval, [this] { deliverFrame(); });
    return SourceHandle(source);
}

SourceHandle MainQueue::beforeWait(std::function<void()> check)
{
    assertOnOwnThread();
    auto source = makeSource(detail::Source::Kind::beforeWait, this, std::move(check));
    source->id = m_nextId++;
    m_beforeWait.emplace(source->id, source);
    return SourceHandle(source);
}

void MainQueue::runBeforeWait()
{
    // A copy, so a check may cancel itself or others.
    auto checks = m_beforeWait;
    for (auto& [id, source] : checks) {
        // An earlier check may have cancelled this one. A check added during the pass first runs
        // on the next turn.
        if (source->live)
            source->action();
    }
}

// Runs the waits that began before this frame; waits begun by them are for the next one.
void MainQueue::deliverFrame()
{
    // Cancelled before the actions run, so that a wait begun by one of them starts a fresh
    // fallback for the next frame.
    m_frameFallback.cancel();
    auto waiters = std::exchange(m_frameWaiters, {});
    for (auto& [id, source] : waiters) {
        if (!source->live)
            continue;
        source->live = false;
        source->action();
    }
}

void MainQueue::run()
{
    while (!m_quit.load())
        runOnce(-1);
    // Cleared on the way out so that run can be called again. A quit that comes before run makes
    // it return without a turn.
    m_quit.store(false);
}

void MainQueue::quit()
{
    m_quit.store(true);
    // Without the wake, a loop asleep in epoll_wait would not see the flag until something else
    // happened.
    wake();
}

std::size_t MainQueue::runOnce(double waitSeconds)
{
    assertOnOwnThread();
    // The checks come before the timeout is worked out, so a task they post or a timer they start
    // shortens the wait. They are not part of the count returned.
    runBeforeWait();
    std::size_t ran = dispatchEvents(millisecondsUntilNextTimer(waitSeconds));
    ran += runPosted();
    ran += fireDueTimers();
    return ran;
}

std::size_t MainQueue::drain()
{
    std::size_t total = 0;
    // Stops at the first turn that ran nothing, so a task that keeps posting another keeps this
    // from returning.
    while (std::size_t ran = runOnce(0))
        total += ran;
    return total;
}

void MainQueue::advance(double seconds)
{
    auto* clock = dynamic_cast<VirtualClock*>(&m_clock);
    assert(clock && "advance needs a queue on a VirtualClock");
    double target = clock->now() + sanitisedDelay(seconds);
    drain();
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        // With the clock at 0 and one-shot timers due at 1 and 2.5, advance(3) stops at 1, at 2.5
        // and at 3, so each action sees its own due time as now. The max keeps an overdue timer
        // from turning the clock back.
        clock->set(std::max(clock->now(), m_timers.begin()->first.first));
        drain();
    }
    clock->set(target);
    drain();
}

int MainQueue::millisecondsUntilNextTimer(double waitSeconds)
{
    if (waitSeconds == 0 || m_quit.load())
        return 0;
    {
        // A task posted just after this look finds the queue empty and writes to the wake
        // descriptor, so the wait still ends at once.
        std::lock_guard guard(m_postedLock);
        if (!m_posted.empty())
            return 0;
    }
    // A negative wait has no limit of its own: with a timer 12.3 ms away it becomes 13 ms, and
    // with no timer it stays -1.
    double wait = waitSeconds;
    if (!m_timers.empty()) {
        double untilTimer = std::max(0.0, m_timers.begin()->first.first - now());
        wait = wait < 0 ? untilTimer : std::min(wait, untilTimer);
    }
    if (wait < 0)
        return -1;
    // Rounded up, so that the loop never wakes just before a timer and spins.
    return int(std::min(std::ceil(wait * 1000), double(INT_MAX)));
}

std::size_t MainQueue::runPosted()
{
    std::unique_lock guard(m_postedLock);
    // Most turns find none: a queue made for them would be allocated and freed on every turn.
    if (m_posted.empty())
        return 0;
    std::deque<std::function<void()>> tasks;
    // Taken in one swap and run without the lock, so a task may post again; what it posts runs in
    // a later turn.
    tasks.swap(m_posted);
    guard.unlock();
    for (auto& task : tasks)
        task();
    return tasks.size();
}

// Fires the timers due now that existed when the pass began, so that a timer rescheduling
// itself for now cannot hold the loop.
std::size_t MainQueue::fireDueTimers()
{
    double current = now();
    std::uint64_t madeBefore = m_nextId;
    std::size_t fired = 0;
    auto next = m_timers.begin();
    while (next != m_timers.end() && next->first.first <= current) {
        // Timers made during this pass, and repeating ones that have already fired in it, carry an
        // id from madeBefore upwards and wait for the next pass.
        if (next->first.second >= madeBefore) {
            ++next;
            continue;
        }
        // Taken out whole, so that a repeating timer goes back in without a new entry.
        auto entry = m_timers.extract(next);
        // Keeps the source alive during its action, even when that action cancels the timer and so
        // erases the map's entry.
        std::shared_ptr<detail::Source> timer = entry.mapped();
        if (timer->interval > 0) {
            // The next firing after now on the timer's own grid.
            double due = timer->key.first + timer->interval;
            // Missed firings are dropped, not made up: with key 10, interval 1 and now 13.5, due
            // starts at 11 and gains floor(2.5 + 1) = 3, which gives 14.
            if (due <= current)
                due += std::floor((current - due) / timer->interval + 1) * timer->interval;
            timer->key = { due, m_nextId++ };
            entry.key() = timer->key;
            m_timers.insert(std::move(entry));
        } else {
            timer->live = false;
        }
        timer->action();
        ++fired;
        // The action may have added or erased timers, so the search starts again from the front.
        next = m_timers.begin();
    }
    return fired;
}

std::size_t MainQueue::dispatchEvents(int timeoutMilliseconds)
{
    epoll_event events[32];
    int count = ::epoll_wait(m_epoll, events, 32, timeoutMilliseconds);
    if (count < 0) {
        // An interrupted wait counts as one without events; the turn still goes on to posted tasks
        // and timers.
        if (errno == EINTR)
            return 0;
        fail("epoll_wait");
    }
    std::size_t ran = 0;
    std::vector<std::uint64_t> ready;
    for (int i = 0; i < count; ++i) {
        std::uint64_t tag = events[i].data.u64;
        if (tag == wakeTag) {
            // The read sets the counter back to 0; otherwise the descriptor would stay readable
            // and no later wait would sleep.
            std::uint64_t counter;
            [[maybe_unused]] ssize_t got = ::read(m_wakeFd, &counter, sizeof counter);
        } else if (tag == signalTag) {
            ran += dispatchSignals();
        } else {
            ready.push_back(tag);
        }
    }
    // A handler may cancel a watch whose event is still in this batch.
    for (std::uint64_t id : ready) {
        // The lookup goes by id, not by descriptor number, so an event of a cancelled watch cannot
        // reach a new watch on a reused number.
        auto found = m_fds.find(id);
        if (found == m_fds.end())
            continue;
        std::shared_ptr<detail::Source> source = found->second;
        source->action();
        ++ran;
    }
    return ran;
}

std::size_t MainQueue::dispatchSignals()
{
    std::size_t ran = 0;
    m_signalDescriptor.readPending([&](int signo) {
        // Copied because a handler may add or cancel others for the same signal while the list is
        // walked.
        std::vector<std::shared_ptr<detail::Source>> handlers;
        auto [first, last] = m_signals.equal_range(signo);
        for (auto it = first; it != last; ++it)
            handlers.push_back(it->second);
        for (auto& handler : handlers) {
            if (!handler->live)
                continue;
            handler->action();
            ++ran;
        }
    });
    return ran;
}

}
