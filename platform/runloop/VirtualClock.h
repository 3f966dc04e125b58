#pragma once

#include "platform/runloop/Clock.h"

#include <cassert>

namespace dioravel {

// Time that moves only when told. A main queue on this clock runs its timers as
// MainQueue::advance moves it, so tests never wait.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 0)
        : m_now(start)
    {
    }
    double now() const override { return m_now; }
    // Time never goes back.
    void set(double seconds)
    {
        assert(seconds >= m_now);
        m_now = seconds;
    }

private:
    double m_now;
};

}
