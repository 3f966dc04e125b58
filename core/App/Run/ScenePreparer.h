#pragma once

#include <functional>

namespace dioravel {

// Prepares the top-down scene of a change of world off the main thread. Main thread only.
class ScenePreparer {
public:
    virtual ~ScenePreparer() = default;

    // Runs `work` off the main thread, then `ready` on the main queue.
    virtual void prepare(std::function<void()> work, std::function<void()> ready) = 0;
};

}
