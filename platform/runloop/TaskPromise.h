#pragma once

#include "platform/runloop/MainQueue.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The state every Task coroutine shares, whatever it returns: its place in the chain of tasks
// awaiting one another, its wait, its cancellation. See Task.h.
namespace dioravel {

// What awaiting a Task<T> gives: the value, or nothing when it was cancelled; for Task<void>,
// whether it finished.
template<typename T>
using TaskResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

namespace detail {

struct PromiseBase;

struct CancelState {
    bool cancelled = false;
    PromiseBase* owner = nullptr; // null once the task's frame is gone
};

struct PromiseBase {
    PromiseBase();
    virtual ~PromiseBase();
    PromiseBase(const PromiseBase&) = delete;
    PromiseBase& operator=(const PromiseBase&) = delete;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { std::terminate(); }

    // Cancelled itself, or through any task awaiting it.
    bool cancelRequested() const;
    // Called while suspended and cancelled: unwinds from the queue, outside any coroutine.
    void stopAtSuspension();
    // For a detached task: runs it, or unwinds it when cancelled before it began.
    void start();

    virtual void reportToDetacher() = 0;

    MainQueue* queue = nullptr;
    PromiseBase* awaitedBy = nullptr;
    PromiseBase* awaiting = nullptr;
    std::coroutine_handle<> self;
    std::shared_ptr<CancelState> cancelState;
    // Set while the task is suspended in a wait that cancellation can cut short (a sleep, a
    // frame, a callback): ends that wait without resuming the task.
    std::function<void()> cancelWait;
    bool detached = false;
    bool cancelled = false; // ended by cancellation
    bool stopping = false;
    bool runningInline = false; // started from the awaiting task's await_suspend, not yet suspended
    bool finishedInline = false;

private:
    void unwind();
};

template<typename T>
struct ResultSlot {
    std::optional<T> value;
    void return_value(T result) { value.emplace(std::move(result)); }
    TaskResult<T> take(bool cancelled) { return cancelled ? std::nullopt : std::move(value); }
};

template<>
struct ResultSlot<void> {
    void return_void() { }
    bool take(bool cancelled) { return !cancelled; }
};

}

}
