#pragma once

#include "core/HalfWorld/Kestrow/KestrowAmbienceData.h"
#include "platform/runloop/OnceInBackground.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace dioravel {

class LoadedBakedWorld;
class WorkerPool;

// The run's analysed campus, shared by every campus life: worked out once, on a worker, from a
// loaded baked world or else from the campus folder; whoever asks meanwhile waits. A failed load
// says so and keeps nothing, so the next request tries again. Main thread only.
class KestrowAmbienceLoader {
public:
    using Data = std::shared_ptr<const KestrowAmbienceData>;
    using Callback = std::function<void(const Data&)>;
    using Locate = std::function<std::optional<std::filesystem::path>()>;

    // `pool` must outlive the loader; `locate` finds the campus folder, anew at each load.
    KestrowAmbienceLoader(WorkerPool& pool, Locate locate);
    // On the shared worker pool, with the shared catalog's search.
    static KestrowAmbienceLoader& shared();

    // Calls back on the main queue with the data once there; never when the load fails.
    void load(std::shared_ptr<const LoadedBakedWorld> baked, Callback callback);
    const Data& data() const { return m_once.value(); }

    // The folder's layers read and analysed; none when they are missing or do not match.
    static Data readFolder(const std::filesystem::path& folder);

private:
    WorkerPool& m_pool;
    Locate m_locate;
    OnceInBackground<KestrowAmbienceData> m_once;
};

}
