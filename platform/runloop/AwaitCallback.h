#pragma once

#include "platform/runloop/TaskPromise.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace dioravel {

namespace detail {

template<typename T>
struct CallbackState {
    std::optional<T> value;
    std::coroutine_handle<> suspended;
    PromiseBase* promise = nullptr;
    bool over = false; // resumed, or its task is gone
};

template<typename T>
struct CallbackAwaiter {
    std::function<void(std::function<void(T)>)> start;
    std::shared_ptr<CallbackState<T>> state = std::make_shared<CallbackState<T>>();

    bool await_ready() const noexcept { return false; }

    template<typename Promise>
    bool await_suspend(std::coroutine_handle<Promise> handle)
    {
        PromiseBase& promise = handle.promise();
        if (promise.cancelRequested()) {
            promise.stopAtSuspension();
            return true;
        }
        start([state = state](T value) {
            if (state->over)
                return;
            state->over = true;
            state->value.emplace(std::move(value));
            if (auto suspended = std::exchange(state->suspended, {})) {
                state->promise->cancelWait = {};
                suspended.resume();
            }
        });
        // Answered at once: go on without suspending.
        if (state->value)
            return false;
        state->suspended = handle;
        state->promise = &promise;
        promise.cancelWait = [state = state] { state->over = true; };
        return true;
    }

    T await_resume() { return std::move(*state->value); }
};

}

// co_await awaitCallback<T>(start): calls start with a resume function and suspends the task
// until resume is called, then gives the value passed to it. The first call counts; later ones,
// and calls after the task was cancelled, do nothing. resume is called on the main queue's
// thread, at once or later. For completion handlers, and for races between one and a timer.
//
// GCC 12 destroys a temporary of a co_await expression twice, so a callable that owns anything
// (captures with destructors) must be a named object: `auto start = [...] { ... };
// co_await awaitCallback<T>(start);`. A temporary is accepted only when destroying it does nothing.
template<typename Start>
concept SafeInCoAwait = std::is_lvalue_reference_v<Start> || std::is_trivially_destructible_v<std::remove_cvref_t<Start>>;

template<typename T, typename Start>
requires SafeInCoAwait<Start>
    detail::CallbackAwaiter<T> awaitCallback(Start&& start)
{
    return { std::function<void(std::function<void(T)>)>(std::forward<Start>(start)) };
}

}
