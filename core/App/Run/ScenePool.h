#pragma once

#include "core/App/Run/ScenePreparer.h"
#include "platform/runloop/WorkerPool.h"

namespace dioravel {

class MainQueue;

// Prepares scenes on a worker thread of its own.
class ScenePool final : public ScenePreparer {
public:
    // `queue` must outlive the pool.
    explicit ScenePool(MainQueue& queue);

    void prepare(std::function<void()> work, std::function<void()> ready) override;

private:
    WorkerPool m_pool;
};

}
