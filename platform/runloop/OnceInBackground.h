#pragma once

#include "platform/runloop/WorkerPool.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dioravel {

// A value worked out on a worker pool at most one job at a time, and kept once made. Whoever asks
// while the job runs waits in a list; all are called back on the main queue, in the order in
// which they asked. A job that gives nothing leaves nothing kept: the waiting callers are dropped
// without a call, and the next request starts a new job. Main thread only, but for the job.
template<typename T>
class OnceInBackground {
public:
    using Value = std::shared_ptr<const T>;
    using Callback = std::function<void(const Value&)>;
    using Job = std::function<Value()>;

    // Calls back at once when the value is kept; otherwise waits, starting the job when none
    // runs. `failed` runs on the main queue when the job gives nothing.
    void request(WorkerPool& pool, Job job, Callback callback, std::function<void()> failed = {})
    {
        if (m_state->value) {
            callback(m_state->value);
            return;
        }
        m_state->waiting.push_back(std::move(callback));
        if (m_state->waiting.size() > 1)
            return;
        pool.submit(std::move(job), [state = m_state, failed = std::move(failed)](Value value) {
            std::vector<Callback> waiting = std::exchange(state->waiting, {});
            if (!value) {
                if (failed)
                    failed();
                return;
            }
            state->value = value;
            for (Callback& waiter : waiting)
                waiter(value);
        });
    }

    const Value& value() const { return m_state->value; }
    bool running() const { return !m_state->waiting.empty(); }

private:
    // Shared with a running job's delivery, which may outlive the holder.
    struct State {
        Value value;
        std::vector<Callback> waiting;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}
