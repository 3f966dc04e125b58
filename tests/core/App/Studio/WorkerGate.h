#pragma once

#include "platform/runloop/WorkerPool.h"

#include <atomic>
#include <memory>
#include <semaphore>

namespace dioravel::testing {

// Holds the fixture's worker thread, so that a build's pictures are drawn one at a time when the
// test says: each step lets one more job through.
class WorkerGate {
public:
    explicit WorkerGate(WorkerPool& workers)
        : m_workers(workers)
    {
        hold();
    }
    ~WorkerGate() { open(); }
    void step()
    {
        hold();
        m_state->permits.release();
    }
    void open()
    {
        m_state->open = true;
        m_state->permits.release(1000);
    }

private:
    struct State {
        std::counting_semaphore<2000> permits { 0 };
        std::atomic<bool> open { false };
    };
    void hold()
    {
        m_workers.submit([state = m_state] {
            if (!state->open)
                state->permits.acquire();
        });
    }
    WorkerPool& m_workers;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}
