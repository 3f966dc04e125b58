/*
 * Keeps one painted canvas per process behind a lock: the first request paints it with the
 * registered painter, and later ones share it whatever map they pass.
 */
#include "core/HalfWorld/Ground/VillageGround.h"

#include "core/HalfWorld/MapGen/WorldMap.h"

#include <mutex>

namespace dioravel::VillageGround {

namespace {

// Previews may paint on a worker while the scene paints on the main thread.
struct Memo {
    std::mutex lock;
    Painter painter;
    std::shared_ptr<const Canvas> ground;
};

Memo& memo()
{
    static Memo shared;
    return shared;
}

}

void setPainter(Painter painter)
{
    std::lock_guard guard(memo().lock);
    memo().painter = std::move(painter);
    memo().ground.reset();
}

Result<std::shared_ptr<const Canvas>> ground(const WorldMap& map)
{
    // Held while the painter runs, so a second thread waits for the finished canvas and the
    // painter must not call back into this namespace.
    std::lock_guard guard(memo().lock);
    if (memo().ground)
        return memo().ground;
    if (!memo().painter)
        return Error { "village ground: its painter is not there yet" };
    memo().ground = std::make_shared<const Canvas>(memo().painter(map, WorldMap::villageTile));
    return memo().ground;
}

}
