#pragma once

#include "platform/runloop/WorkerPool.h"

namespace dioravel {

// One background thread that runs its jobs one at a time, in the order submitted, and posts
// their results to the main queue: the place for work that must not overlap, such as scanning
// one library folder.
class SerialQueue final : public WorkerPool {
public:
    SerialQueue(MainQueue& queue, std::string name)
        : WorkerPool(queue, 1, std::move(name))
    {
    }
};

}
