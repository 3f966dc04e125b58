#pragma once

#include <functional>

namespace dioravel {

class WorkerPool;

// Runs work over [0, count) in bands of `band` items, on the calling thread and on whichever of
// the pool's threads are free, and returns when every band has run. Bands are claimed one at a
// time, so a pool busy with other jobs only means the caller does more of the work itself.
void parallelRows(WorkerPool& pool, int count, int band, const std::function<void(int begin, int end)>& work);

}
