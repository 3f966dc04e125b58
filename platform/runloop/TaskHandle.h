#pragma once

#include "platform/runloop/TaskPromise.h"

#include <memory>
#include <utility>

namespace dioravel {

template<typename>
class Task;

// Cancels a task from outside or inside it. Copies name the same task.
class TaskHandle {
public:
    TaskHandle() = default;
    void cancel();
    bool cancelRequested() const { return m_state && m_state->cancelled; }
    // Its frame exists: not yet ended, finished or unwound.
    bool alive() const { return m_state && m_state->owner; }

private:
    template<typename>
    friend class Task;
    explicit TaskHandle(std::shared_ptr<detail::CancelState> state)
        : m_state(std::move(state))
    {
    }
    std::shared_ptr<detail::CancelState> m_state;
};

}
