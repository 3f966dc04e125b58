#pragma once

#include "platform/runloop/Clock.h"

namespace dioravel {

// The system's monotonic clock, which does not jump when the wall clock is set.
class RealClock final : public Clock {
public:
    double now() const override;
};

}
