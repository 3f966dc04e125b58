#pragma once

#include "platform/runloop/MainQueue.h"

#include <chrono>
#include <optional>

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

// As runUntil, and moves the queue's virtual clock on by `step` each turn: for deadlines that must
// pass while another thread keeps the exchange busy (a server trickling bytes). The virtual
// seconds that passed, or nothing when 20 s of real time pass first.
template<typename Condition>
std::optional<double> runAdvancing(MainQueue& queue, double step, Condition condition)
{
    const double start = queue.now();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        queue.runOnce(0.02);
        queue.advance(step);
    }
    return queue.now() - start;
}

}
