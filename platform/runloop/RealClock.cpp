/*
 * Monotonic time as fractional seconds: 2 s plus 500000000 ns gives 2.5.
 */
#include "platform/runloop/RealClock.h"

#include <time.h>

namespace dioravel {

double RealClock::now() const
{
    timespec time {};
    ::clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

}
