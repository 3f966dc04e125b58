#include "platform/runloop/TaskHandle.h"

#include <utility>

namespace dioravel {

void TaskHandle::cancel()
{
    if (!m_state || m_state->cancelled)
        return;
    m_state->cancelled = true;
    detail::PromiseBase* innermost = m_state->owner;
    if (!innermost)
        return;
    while (innermost->awaiting)
        innermost = innermost->awaiting;
    // Suspended in a wait: cut it short. Otherwise the task is running, or not yet started,
    // and stops when it next suspends or starts.
    if (innermost->cancelWait) {
        std::exchange(innermost->cancelWait, {})();
        innermost->stopAtSuspension();
    }
}

}
