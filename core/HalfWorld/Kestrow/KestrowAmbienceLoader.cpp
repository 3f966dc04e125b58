/*
 * Produces the ambience data on a worker pool, from a baked world already in memory or from a
 * folder it locates. A request finds the folder first, then hands a job to the pool that loads the
 * world if needed and analyses it; a null result means there was nothing to analyse.
 */
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"

#include "core/HalfWorld/Baked/BakedWorlds.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/runloop/WorkerPool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace dioravel {

namespace fs = std::filesystem;

namespace {

// The picture, depth and walk inputs are spans, so the world must stay alive until the analysis
// returns; the result owns its vectors. Without a folder there are no building rectangles and
// hence no windows.
KestrowAmbienceLoader::Data analysed(const LoadedBakedWorld& world, const std::optional<fs::path>& folder)
{
    KestrowAmbienceData::Inputs inputs;
    inputs.width = world.width();
    inputs.height = world.height();
    inputs.pixels = world.image().pixels;
    inputs.depth = world.depth();
    inputs.walk = world.walk();
    for (const MapPoint& crown : world.crowns())
        inputs.crowns.push_back({ crown.x, crown.y });
    auto buildings = folder ? KestrowAmbienceData::readBuildings(*folder) : std::map<std::string, Rect> {};
    return std::make_shared<const KestrowAmbienceData>(KestrowAmbienceData::analyse(inputs, std::move(buildings)));
}

}

KestrowAmbienceLoader::KestrowAmbienceLoader(WorkerPool& pool, Locate locate)
    : m_pool(pool)
    , m_locate(std::move(locate))
{
}

KestrowAmbienceLoader& KestrowAmbienceLoader::shared()
{
    static KestrowAmbienceLoader loader(WorkerPool::shared(), [] { return BakedWorlds::shared().locate(); });
    return loader;
}

KestrowAmbienceLoader::Data KestrowAmbienceLoader::readFolder(const fs::path& folder)
{
    std::shared_ptr<const LoadedBakedWorld> world = LoadedBakedWorld::load(folder);
    return world ? analysed(*world, folder) : nullptr;
}

void KestrowAmbienceLoader::load(std::shared_ptr<const LoadedBakedWorld> baked, Callback callback)
{
    // With data at hand the callback runs at once, before load returns, and the baked argument is
    // ignored.
    if (data()) {
        callback(data());
        return;
    }
    std::optional<fs::path> folder = baked ? std::optional(baked->folder()) : m_locate();
    // Capturing the shared pointer by value keeps the world alive until the job has run. The
    // locator has already been called by then, on the caller's thread.
    auto job = [baked, folder]() -> Data {
        const auto started = std::chrono::steady_clock::now();
        Data result = baked ? analysed(*baked, folder) : folder ? readFolder(*folder)
                                                                : nullptr;
        if (RunConfig::current().timing) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            char text[64];
            std::snprintf(text, sizeof text, "kestrow ambience data: %.0f ms", ms);
            Log::line(text);
        }
        return result;
    };
    m_once.request(m_pool, std::move(job), std::move(callback),
        [] { Log::topic("Kestrow ambience", "no campus data; staying still."); });
}

}
