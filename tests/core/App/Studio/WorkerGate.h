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
    // Whether the worker waits at the gate's last hold: every job submitted before that hold has
    // run and posted its result, and a step now lets through only the jobs submitted since.
    bool holding() const { return m_state->arrived == m_holds; }

private:
    struct State {
        std::counting_semaphore<2000> permits { 0 };
        std::atomic<bool> open { false };
        std::atomic<int> arrived { 0 };
    };
    void hold()
    {
        ++m_holds;
        m_workers.submit([state = m_state] {
            ++state->arrived;
            if (!state->open)
                state->permits.acquire();
        });
    }
    WorkerPool& m_workers;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    int m_holds = 0;
};

}
