#pragma once

#include "platform/runloop/Clock.h"
#include "platform/runloop/SignalDescriptor.h"
#include "platform/runloop/SourceHandle.h"

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace dioravel {

namespace detail {
using TimerKey = std::pair<double, std::uint64_t>; // due time, then order of making
}

// The main thread's event loop: posted tasks, one-shot and repeating timers, readable file
// descriptors, signals, and frame ticks. Everything but post() and quit() is called on the
// thread that made the queue. The loop sleeps in epoll until the next timer is due or an event
// arrives; it never polls.
class MainQueue {
public:
    // The process's queue, on the real clock, made on first use, which must be on the main thread.
    static MainQueue& shared();

    // Tests give their own queue a VirtualClock.
    explicit MainQueue(Clock& clock);
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    const Clock& clock() const { return m_clock; }
    double now() const { return m_clock.now(); }

    // From any thread; tasks run in the order they were posted.
    void post(std::function<void()> task);

    // Timers due at the same time fire in the order they were made. A negative or
    // not-a-number delay counts as 0.
    SourceHandle after(double seconds, std::function<void()> action);
    // Fires every interval from now on, without drift; firings missed while the loop was busy
    // are skipped, not bunched. Intervals below a millisecond count as one.
    SourceHandle every(double seconds, std::function<void()> action);

    // Calls onReadable each time the descriptor is readable (or closed, or failed) until
    // cancelled; the caller keeps owning the descriptor and must cancel before closing it.
    SourceHandle watchFd(int fd, std::function<void()> onReadable);
    // Blocks the signal for this thread and delivers it here instead. Threads made later
    // inherit the block; the worker pools block every signal. Cancelling the last handler of a
    // signal unblocks it again; destroying the queue leaves it blocked, so that a signal that
    // arrives during exit cannot end the process with its default action.
    SourceHandle onSignal(int signo, std::function<void()> handler);

    // Runs the check before every wait for events, until cancelled: for a connection library
    // that may read events off its socket into a queue of its own during other calls, where a
    // readable-descriptor watch would never see them. Not counted as work done.
    SourceHandle beforeWait(std::function<void()> check);

    // Frames: a view calls notifyFrame after each frame it shows; whoever waits for the next
    // frame runs then. With no view notifying, waits end 1/30 s after they began.
    static constexpr double fallbackFrameInterval = 1.0 / 30.0;
    void notifyFrame();
    SourceHandle onNextFrame(std::function<void()> action);

    // Detached coroutines live until they end or the queue goes; see Task.h.
    void adopt(std::coroutine_handle<> root);
    void release(std::coroutine_handle<> root);

    // Runs until quit(); quit may come from any thread, before or during the run. On a
    // VirtualClock time stands still here: its timers come due only through advance().
    void run();
    void quit();

    // One turn: waits up to waitSeconds (0: not at all; negative: as long as it takes) for
    // something to do, then runs what is ready. Returns how many tasks, timers and handlers ran.
    std::size_t runOnce(double waitSeconds);
    // Runs everything ready now, again and again until nothing is left; never waits.
    std::size_t drain();
    // On a VirtualClock: moves time forward, firing each due timer at its own time, in order.
    void advance(double seconds);

private:
    friend class SourceHandle;

    SourceHandle schedule(double seconds, double interval, std::function<void()> action);
    void cancel(detail::Source& source);
    void deliverFrame();
    void runBeforeWait();
    std::size_t runPosted();
    std::size_t fireDueTimers();
    std::size_t dispatchEvents(int timeoutMilliseconds);
    std::size_t dispatchSignals();
    int millisecondsUntilNextTimer(double waitSeconds);
    void wake();
    void assertOnOwnThread() const;

    Clock& m_clock;
    std::thread::id m_thread; // the one that made the queue, which alone may use it beyond post and quit
    int m_epoll = -1;
    int m_wakeFd = -1;
    std::uint64_t m_nextId = 2; // 0 and 1 tag the wake and signal descriptors in epoll

    std::mutex m_postedLock;
    std::deque<std::function<void()>> m_posted;
    std::atomic<bool> m_quit { false };

    std::map<detail::TimerKey, std::shared_ptr<detail::Source>> m_timers;
    std::map<std::uint64_t, std::shared_ptr<detail::Source>> m_fds;
    std::multimap<int, std::shared_ptr<detail::Source>> m_signals;
    SignalDescriptor m_signalDescriptor;
    std::map<std::uint64_t, std::shared_ptr<detail::Source>> m_frameWaiters;
    SourceHandle m_frameFallback;
    std::map<std::uint64_t, std::shared_ptr<detail::Source>> m_beforeWait;
    std::set<void*> m_roots;
    bool m_destroying = false;
};

}
