#pragma once

#include "platform/runloop/MainQueue.h"

#include <chrono>

namespace dioravel::test {

// Runs the queue, waiting for events (real waiting; a virtual clock stands still), until the
// condition holds; false when 20 s pass first. For work that other threads post, such as network
// replies.
template<typename Condition>
bool runUntil(MainQueue& queue, Condition condition)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        queue.runOnce(0.02);
    }
    return true;
}

}
