#pragma once

#include "platform/runloop/MainQueue.h"
#include "platform/runloop/SourceHandle.h"
#include "platform/runloop/TaskHandle.h"
#include "platform/runloop/TaskPromise.h"

#include <coroutine>
#include <functional>
#include <utility>

// Coroutines on a main queue: a Task<T> starts when it is awaited or detached, suspends at
// co_await sleep(s), co_await nextFrame() and co_await anotherTask, and can be cancelled through
// a TaskHandle. A cancelled task stops at its next suspension point (at once, when it is
// suspended already): its frame is destroyed, and so are the frames of the tasks it awaits,
// without running any more of their code. The task that awaited it resumes with no value, or
// the detached task's completion hears of it. Exceptions are not used.
namespace dioravel {

namespace detail {

// Suspends the awaiting task in a queue wait (a timer or a frame) that cancellation can cut short.
template<typename Wait>
struct QueueWaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    template<typename Promise>
    void await_suspend(std::coroutine_handle<Promise> handle)
    {
        PromiseBase& promise = handle.promise();
        if (promise.cancelRequested()) {
            promise.stopAtSuspension();
            return;
        }
        SourceHandle source = wait(*promise.queue, [handle, &promise] {
            promise.cancelWait = {};
            handle.resume();
        });
        promise.cancelWait = [source]() mutable { source.cancel(); };
    }
    void await_resume() const noexcept { }
};

struct SleepWait {
    double seconds;
    SourceHandle operator()(MainQueue& queue, std::function<void()> resume) const { return queue.after(seconds, std::move(resume)); }
};

struct FrameWait {
    SourceHandle operator()(MainQueue& queue, std::function<void()> resume) const { return queue.onNextFrame(std::move(resume)); }
};

}

template<typename T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseBase, detail::ResultSlot<T> {
        std::function<void(TaskResult<T>)> onDone;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }

        struct FinalAwaiter {
            promise_type& promise;
            // A detached task reports and, not suspending, is destroyed at once. An awaited one
            // returns to the awaiting task's await_suspend when it ran to its end from there,
            // else hands over to the awaiting task; that task destroys it.
            bool await_ready() noexcept
            {
                if (!promise.detached)
                    return false;
                promise.reportToDetacher();
                promise.queue->release(promise.self);
                return true;
            }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type>) noexcept
            {
                if (promise.runningInline) {
                    promise.finishedInline = true;
                    return std::noop_coroutine();
                }
                return promise.awaitedBy->self;
            }
            void await_resume() noexcept { }
        };
        FinalAwaiter final_suspend() noexcept { return { *this }; }

        void reportToDetacher() override
        {
            if (onDone)
                onDone(this->take(cancelled));
        }
    };

    Task(Task&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    ~Task() { destroy(); }

    TaskHandle handle() const { return TaskHandle(m_handle.promise().cancelState); }

    struct Awaiter {
        std::coroutine_handle<promise_type> child;
        bool await_ready() const noexcept { return false; }
        // Runs the child here rather than by symmetric transfer, which is only free of stack
        // growth where the compiler makes tail calls: a child that finishes without
        // suspending lets the awaiting task go on without suspending either.
        template<typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> parentHandle)
        {
            detail::PromiseBase& parent = parentHandle.promise();
            promise_type& promise = child.promise();
            promise.queue = parent.queue;
            promise.awaitedBy = &parent;
            parent.awaiting = &promise;
            if (promise.cancelRequested()) {
                promise.stopAtSuspension();
                return true;
            }
            promise.runningInline = true;
            child.resume();
            promise.runningInline = false;
            return !promise.finishedInline;
        }
        TaskResult<T> await_resume()
        {
            promise_type& promise = child.promise();
            promise.awaitedBy->awaiting = nullptr;
            return promise.take(promise.cancelled);
        }
    };
    Awaiter operator co_await() && { return Awaiter { m_handle }; }
    Awaiter operator co_await() & { return Awaiter { m_handle }; }

    // Hands the task to the queue, which starts it on its next turn and owns it until it ends;
    // onDone hears its result, or of its cancellation. A queue destroyed first destroys the
    // task without calling onDone.
    TaskHandle detach(MainQueue& queue, std::function<void(TaskResult<T>)> onDone = {}) &&
    {
        promise_type& promise = m_handle.promise();
        promise.queue = &queue;
        promise.detached = true;
        promise.onDone = std::move(onDone);
        queue.adopt(m_handle);
        TaskHandle handle(promise.cancelState);
        queue.post([state = promise.cancelState] {
            if (state->owner)
                state->owner->start();
        });
        m_handle = {};
        return handle;
    }

private:
    explicit Task(std::coroutine_handle<promise_type> handle)
        : m_handle(handle)
    {
        m_handle.promise().self = handle;
    }
    void destroy()
    {
        if (m_handle)
            std::exchange(m_handle, {}).destroy();
    }

    std::coroutine_handle<promise_type> m_handle;
};

// co_await sleep(0.3): resumes after that many seconds of the queue's clock.
inline detail::QueueWaitAwaiter<detail::SleepWait> sleep(double seconds) { return { { seconds } }; }
// co_await nextFrame(): resumes at the next frame the queue is told of (MainQueue::notifyFrame).
inline detail::QueueWaitAwaiter<detail::FrameWait> nextFrame() { return { {} }; }

}
