/*
 * Hands each job to a one-thread pool, with an empty monostate as the result that leads to ready.
 */
#include "core/App/Run/ScenePool.h"

#include <variant>

namespace dioravel {

ScenePool::ScenePool(MainQueue& queue)
    : m_pool(queue, 1, "scene")
{
}

void ScenePool::prepare(std::function<void()> work, std::function<void()> ready)
{
    m_pool.submit([work = std::move(work)] {
        work();
        return std::monostate {}; }, [ready = std::move(ready)](std::monostate) { ready(); });
}

}
